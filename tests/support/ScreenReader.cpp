/*
 * Reads other programs' accessibility trees over AT-SPI. The constructor joins the private session
 * bus, switches accessibility on, asks for the accessibility bus address, and joins that bus; both
 * connections go under names of their own. Each query after that looks up the accessibility
 * connection by name and makes a blocking call with a time-out. firstAnswer turns every failure
 * into an empty QVariant, so an object that has vanished reads as empty strings, false flags or an
 * empty rectangle rather than an error. read costs four calls per object, and children and
 * showingBelow call it for every object they return.
 */
#include "tests/support/ScreenReader.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <atomic>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// A program that does not answer is not one that tells its windows.
constexpr int answerMs = 5000;
// The first question to the session bus starts the accessibility bus and its launcher, which
// on two busy processors takes seconds.
constexpr int busStartMs = 60000;
// The state bits of an object that has the keyboard, one that takes input and one that
// shows on the screen.
constexpr quint32 focusedState = 1u << 12;
constexpr quint32 sensitiveState = 1u << 24;
constexpr quint32 showingState = 1u << 25;

// Qt keeps named connections per process, so a shared counter keeps every reader's names apart.
// Member order makes the first reader's session connection "screen-reader-session-1" and its
// accessibility connection "screen-reader-accessibility-2".
QString uniqueConnectionName(const char* kind)
{
    static std::atomic<int> made{0};
    return QStringLiteral("screen-reader-%1-%2").arg(QLatin1String(kind)).arg(++made);
}

QDBusMessage callOn(const QDBusConnection& bus, const QString& service, const QString& path,
                    const QString& interface, const QString& method, const QVariantList& arguments = {},
                    int withinMs = answerMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // QDBus::Block waits without running the event loop; an error or time-out comes back as an
    // ErrorMessage.
    return bus.call(message, QDBus::Block, withinMs);
}

// An error reply, or a reply without arguments, gives a null QVariant, so callers get empty
// strings from toString and false from canConvert.
QVariant firstAnswer(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().front()
               : QVariant();
}

} // namespace

TScreenReader::TScreenReader(const QString& sessionBusAddress)
    : sessionName(uniqueConnectionName("session")), busName(uniqueConnectionName("accessibility"))
{
    const QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, sessionName);
    if (!session.isConnected())
        return;
    const QString bus = QStringLiteral("org.a11y.Bus");
    const QString busPath = QStringLiteral("/org/a11y/bus");
    // Setting IsEnabled makes programs started afterwards put themselves on the accessibility bus.
    // Its reply is not checked; a GetAddress that fails below is what marks the bus as
    // unreachable.
    callOn(session, bus, busPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
           {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
            QVariant::fromValue(QDBusVariant(true))},
           busStartMs);
    const QString address = firstAnswer(callOn(session, bus, busPath, QStringLiteral("org.a11y.Bus"),
                                               QStringLiteral("GetAddress"), {}, busStartMs))
                                .toString();
    // connected stays false after any earlier failure. Later calls find this connection only by
    // busName.
    connected = !address.isEmpty() && QDBusConnection::connectToBus(address, busName).isConnected();
}

TScreenReader::~TScreenReader()
{
    QDBusConnection::disconnectFromBus(busName);
    QDBusConnection::disconnectFromBus(sessionName);
}

// Every program on the bus tells its name at its root; the bus itself and the registry
// tell none.
std::optional<TAccessibleObject> TScreenReader::application(const QString& name, qint64 process) const
{
    const QDBusConnection bus(busName);
    const auto askBus = [&](const QString& method, const QVariantList& arguments = {}) {
        return firstAnswer(callOn(bus, QStringLiteral("org.freedesktop.DBus"),
                                  QStringLiteral("/org/freedesktop/DBus"),
                                  QStringLiteral("org.freedesktop.DBus"), method, arguments));
    };
    const QStringList services = askBus(QStringLiteral("ListNames")).toStringList();
    for (const QString& service : services) {
        // Only unique names (":1.42") stand for connections; well-known names would bring the same
        // program twice.
        if (!service.startsWith(u':'))
            continue;
        // process 0 skips this check. A failed PID call gives 0, which matches no non-zero
        // process.
        if (process != 0 &&
            askBus(QStringLiteral("GetConnectionUnixProcessID"), {service}).toLongLong() != process)
            continue;
        const TAccessibleObject root = read(service, rootPath);
        if (root.name == name)
            return root;
    }
    return std::nullopt;
}

TAccessibleObject TScreenReader::read(const QString& service, const QString& path) const
{
    const QDBusConnection bus(busName);
    const auto property = [&](const char* name) {
        return firstAnswer(callOn(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {accessibleInterface, QLatin1String(name)}))
            .value<QDBusVariant>()
            .variant()
            .toString();
    };
    // Name and Description come through Properties.Get, whose answer is a variant inside a
    // variant; a failure leaves them empty. The role and the three flags start empty or false.
    TAccessibleObject object{service, path, property("Name"), property("Description"), {}, false,
                             false,   false};
    object.role = firstAnswer(callOn(bus, service, path, accessibleInterface, QStringLiteral("GetRoleName")))
                      .toString();
    const QVariant states =
        firstAnswer(callOn(bus, service, path, accessibleInterface, QStringLiteral("GetState")));
    // GetState answers an array of 32-bit words. Bits 12, 24 and 25 all lie in the first word, so
    // only that one is read. An empty or unreadable answer leaves every flag false.
    if (states.canConvert<QDBusArgument>()) {
        const QList<uint> bits = qdbus_cast<QList<uint>>(states.value<QDBusArgument>());
        const quint32 first = bits.isEmpty() ? 0 : bits.front();
        object.showing = (first & showingState) != 0;
        object.enabled = (first & sensitiveState) != 0;
        object.focused = (first & focusedState) != 0;
    }
    return object;
}

std::vector<TAccessibleObject> TScreenReader::children(const TAccessibleObject& parent) const
{
    std::vector<TAccessibleObject> found;
    const QVariant answer = firstAnswer(callOn(QDBusConnection(busName), parent.service, parent.path,
                                               accessibleInterface, QStringLiteral("GetChildren")));
    if (!answer.canConvert<QDBusArgument>())
        return found;
    const QDBusArgument list = answer.value<QDBusArgument>();
    // Each child comes as a pair of bus name and object path, and the child may live on a
    // different service than its parent.
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.push_back(read(service, path.path()));
    }
    list.endArray();
    return found;
}

std::vector<TAccessibleObject> TScreenReader::showingBelow(const TAccessibleObject& parent) const
{
    std::vector<TAccessibleObject> found;
    collectShowing(parent, found);
    return found;
}

void TScreenReader::collectShowing(const TAccessibleObject& parent,
                                   std::vector<TAccessibleObject>& found) const
{
    for (const TAccessibleObject& child : children(parent)) {
        // A child that does not show is passed over together with its whole subtree. The result is
        // in depth-first preorder.
        if (!child.showing)
            continue;
        found.push_back(child);
        collectShowing(child, found);
    }
}

QRect TScreenReader::extents(const TAccessibleObject& object) const
{
    // 0 asks for coordinates on the screen rather than within the window.
    constexpr uint screenCoordinates = 0;
    const QVariant answer = firstAnswer(callOn(QDBusConnection(busName), object.service, object.path,
                                               QStringLiteral("org.a11y.atspi.Component"),
                                               QStringLiteral("GetExtents"), {screenCoordinates}));
    // On failure the result is a null QRect (0,0 0x0), which the caller can tell apart.
    if (!answer.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument box = answer.value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

QString TScreenReader::text(const TAccessibleObject& object) const
{
    // An end offset of -1 reads through the end of the text.
    constexpr int wholeText = -1;
    return firstAnswer(callOn(QDBusConnection(busName), object.service, object.path, textInterface,
                              QStringLiteral("GetText"), {0, wholeText}))
        .toString();
}

QRect TScreenReader::characterExtents(const TAccessibleObject& object, int offset) const
{
    constexpr uint screenCoordinates = 0;
    const QDBusMessage reply = callOn(QDBusConnection(busName), object.service, object.path, textInterface,
                                      QStringLiteral("GetCharacterExtents"), {offset, screenCoordinates});
    const QVariantList box = reply.arguments();
    // GetCharacterExtents answers four separate integer arguments rather than one structure, so
    // the argument list is read directly. An error or any other count gives a null rectangle.
    if (reply.type() != QDBusMessage::ReplyMessage || box.size() != 4)
        return {};
    return {box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
}
