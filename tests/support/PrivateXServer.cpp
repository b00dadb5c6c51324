#include "tests/support/PrivateXServer.h"

#include "platform/EventWait.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

QString TPrivateXServer::missingTool()
{
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    return QString();
}

// Xvfb picks a free display and writes its number to the given descriptor (stdout).
bool TPrivateXServer::start(const QDeadlineTimer& deadline)
{
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!server.waitForStarted(int(deadline.remainingTime())))
        return false;
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(int(deadline.remainingTime())))
        number += server.readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return false;
    displayName = u':' + QString::fromLatin1(number.trimmed());
    return true;
}

// A search walks every window, and one destroyed during the walk (another program's dialog
// closing) ends it with an X error and without the windows that stay shown: a window then
// seemed gone that was not.  A search changes nothing, so it is walked again; a command that
// acts (a key, a click) is never repeated.
QString TPrivateXServer::xdotool(const QStringList& arguments) const
{
    constexpr int walks = 20;
    TToolRun run = runTool(QStringLiteral("xdotool"), arguments);
    for (int walk = 1; walk < walks && run.xError && arguments.value(0) == QStringLiteral("search"); ++walk)
        run = runTool(QStringLiteral("xdotool"), arguments);
    return run.output;
}

QString TPrivateXServer::xprop(const QStringList& arguments) const
{
    return runTool(QStringLiteral("xprop"), arguments).output;
}

TPrivateXServer::TToolRun TPrivateXServer::runTool(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    // The test's event loop keeps running meanwhile, as the programs it plays would. Only a
    // tool that hangs reaches the bound; the caller then sees no answer.
    constexpr int hungToolMs = 60000;
    if (!pumpEventsUntil([&] { return tool.state() == QProcess::NotRunning; }, QDeadlineTimer(hungToolMs))) {
        stopProcess(tool);
        return {};
    }
    return {QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed(),
            tool.readAllStandardError().contains("X Error of failed request")};
}

QStringList TPrivateXServer::windowsNamed(const QString& title) const
{
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 u'^' + QRegularExpression::escape(title) + u'$'});
    return found.split(u'\n', Qt::SkipEmptyParts);
}

QStringList TPrivateXServer::visibleWindowTitles() const
{
    QStringList titles;
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral(".")});
    for (const QString& window : found.split(u'\n', Qt::SkipEmptyParts))
        titles << xdotool({QStringLiteral("getwindowname"), window});
    return titles;
}

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool TPrivateXServer::requestClose(const QString& windowId) const
{
    xcb_connection_t* connection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    bool sent = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = windowId.toUInt();
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Without an event mask the event goes to the client that made the window.
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        sent = xcb_flush(connection) > 0;
    }
    xcb_disconnect(connection);
    return sent;
}

QImage TPrivateXServer::screenImage() const
{
    xcb_connection_t* connection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const int width = screen->width_in_pixels;
        const int height = screen->height_in_pixels;
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                              quint16(width), quint16(height), ~0u),
                                nullptr);
        // The test's X server has a depth of 24 in 32-bit pixels.
        if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) == width * height * 4)
            image = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}
