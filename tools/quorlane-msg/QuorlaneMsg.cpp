// Sends and listens to the messages that the programs exchange: for tests, and for a look
// into a running system. Texts are Windows-1252 bytes; "\xNN" stands for any byte.
#include "comm/Brdcast.h"
#include "platform/ChildProcess.h"
#include "platform/HexDigits.h"
#include "platform/Windows1252.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

const char* const usage =
    "usage: quorlane-msg handles\n"
    "       quorlane-msg send [--repeat N] TARGET KEY [TEXT [NUMBER]]\n"
    "       quorlane-msg listen [--greet TARGET:KEY] [--reply KEY:ANSWERKEY:TEXT]... [--until KEY]\n"
    "                           [--timeout MS]\n"
    "TARGET 0 sends to every messenger. In texts, \\xNN is the byte NN and \\\\ a backslash.\n"
    "send and listen first print their own handle; listen prints a line per message:\n"
    "key, sender, number and text. Exit code 3: messaging is refused.\n";

constexpr int exitUsage = 2;
// No messenger could be opened (the runtime folder is not ours, or no socket can be made).
constexpr int exitRefused = 3;

// Prints the message and the whole usage text to stderr and gives the usage exit code, so each
// caller can return its result directly.
int fail(const QString& message)
{
    std::fprintf(stderr, "quorlane-msg: %s\n%s", qPrintable(message), usage);
    return exitUsage;
}

// Writes the bytes unchanged, not as converted text, and flushes at once so that a program reading
// the pipe sees each line as soon as it is printed.
void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int hexValue(QChar c)
{
    // Characters outside ASCII count as no digit without reaching hexDigitValue.
    return c.unicode() < 0x80 ? hexDigitValue(char(c.unicode())) : -1;
}

// Turns a command-line text into bytes: a doubled backslash gives one backslash, and a backslash,
// x and two hex digits give that byte; for example "\x41" gives the byte 0x41. Any other
// character, including a lone backslash or a "\x" without two hex digits after it, is converted to
// Windows-1252 as it stands.
QByteArray unescaped(const QString& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"\\\\")) {
            bytes += '\\';
            // Together with the loop's own step, this skips both backslashes; the "\xNN" branch
            // likewise skips all four characters.
            i += 1;
        } else if (rest.startsWith(u"\\x") && rest.size() >= 4 && hexValue(rest[2]) >= 0 &&
                   hexValue(rest[3]) >= 0) {
            bytes += char(hexValue(rest[2]) * 16 + hexValue(rest[3]));
            i += 3;
        } else {
            bytes += toWindows1252(rest.left(1).toString());
        }
    }
    return bytes;
}

// Does the reverse of unescaped for printing: printable ASCII stays, a backslash is doubled, and
// every other byte becomes "\x" with two uppercase hex digits, so 0x0A prints as \x0A.
QByteArray escaped(const QByteArray& bytes)
{
    QByteArray text;
    for (const char c : bytes) {
        if (c == '\\')
            text += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            text += c;
        else
            text += "\\x" + QByteArray::number(quint8(c), 16).toUpper().rightJustified(2, '0');
    }
    return text;
}

bool parseNumber(const QString& text, quint32& value)
{
    bool ok = false;
    // Decimal only; an empty or negative text fails.
    value = text.toUInt(&ok, 10);
    return ok;
}

// Without a messenger nothing can be sent or received: said once, instead of a handle 0.
bool refused(const TBroadcast& transmitter)
{
    if (transmitter.OwnHandle() != 0)
        return false;
    std::fprintf(stderr, "quorlane-msg: messaging refused: the messenger folder is not a private folder "
                         "of this user, or no socket can be opened in it\n");
    return true;
}

void printHandle(const TBroadcast& transmitter)
{
    printLine("handle " + QByteArray::number(transmitter.OwnHandle()));
}

int listHandles()
{
    for (const MessageHandle handle : messengerHandles())
        printLine(QByteArray::number(handle));
    return 0;
}

// The arguments still begin with the program name, which QCommandLineParser::parse expects. All
// checks on the arguments run before messaging is tried, so usage errors give exit code 2 even
// where messaging is refused.
int sendMessages(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("repeat"), QString(), QStringLiteral("N"), QStringLiteral("1")});
    parser.addPositionalArgument(QStringLiteral("TARGET"), QString());
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    const QStringList values = parser.positionalArguments();
    quint32 target = 0;
    quint32 key = 0;
    // Filled from --repeat, which defaults to 1; a repeat of 0 sends nothing and still exits with
    // 0.
    quint32 repeat = 0;
    if (values.size() < 2 || values.size() > 4 || !parseNumber(values[0], target) ||
        !parseNumber(values[1], key) || !parseNumber(parser.value(QStringLiteral("repeat")), repeat))
        return fail(QStringLiteral("send needs TARGET and KEY as numbers"));
    // Stays true when no NUMBER is given, so a missing number is not an error and 0 is sent.
    bool isNumber = true;
    TBroadcast transmitter;
    transmitter.TargetHandle = target;
    transmitter.Key = key;
    transmitter.OutText = values.size() > 2 ? unescaped(values[2]) : QByteArray();
    transmitter.OutData = values.size() > 3 ? values[3].toDouble(&isNumber) : 0;
    if (!isNumber)
        return fail(QStringLiteral("NUMBER is not a number"));
    if (refused(transmitter))
        return exitRefused;
    printHandle(transmitter);
    bool allTaken = true;
    for (quint32 i = 0; i < repeat; ++i)
        allTaken = transmitter.Send() > 0 && allTaken;
    return allTaken ? 0 : 1;
}

// An automatic answer: a message with `key` is answered with `answerKey` and `text`.
struct Reply
{
    quint32 key = 0;
    quint32 answerKey = 0;
    QByteArray text;
};

// Only the first two colons separate fields, so "5:6:a:b" answers key 5 with key 6 and the text
// "a:b". An empty text after the second colon is accepted.
bool parseReply(const QString& option, Reply& reply)
{
    const QStringList parts = option.split(u':');
    if (parts.size() < 3 || !parseNumber(parts[0], reply.key) || !parseNumber(parts[1], reply.answerKey))
        return false;
    reply.text = unescaped(parts.mid(2).join(u':'));
    return true;
}

struct ListenOptions
{
    quint32 greetTarget = 0;
    quint32 greetKey = 0;
    QList<Reply> replies;
    bool hasUntil = false;
    quint32 untilKey = 0;
    quint32 timeoutMs = 0;
};

bool parseListenOptions(const QCommandLineParser& parser, ListenOptions& options)
{
    if (parser.isSet(QStringLiteral("greet"))) {
        const QStringList parts = parser.value(QStringLiteral("greet")).split(u':');
        // Exactly one colon is allowed here.
        if (parts.size() != 2 || !parseNumber(parts[0], options.greetTarget) ||
            !parseNumber(parts[1], options.greetKey))
            return false;
    }
    for (const QString& option : parser.values(QStringLiteral("reply"))) {
        Reply reply;
        if (!parseReply(option, reply))
            return false;
        options.replies.append(reply);
    }
    options.hasUntil = parser.isSet(QStringLiteral("until"));
    // An option that is not given leaves its default, so no --timeout means a timeout of 0, which
    // is no timeout.
    return (!options.hasUntil || parseNumber(parser.value(QStringLiteral("until")), options.untilKey)) &&
           (!parser.isSet(QStringLiteral("timeout")) ||
            parseNumber(parser.value(QStringLiteral("timeout")), options.timeoutMs));
}

// Reuses the listening messenger, overwriting its target, key, text and number. Every reply whose
// key matches is sent back to the sender, so several replies may share a key.
void answer(TBroadcast& transmitter, const ListenOptions& options, int key, MessageHandle sender)
{
    for (const Reply& reply : options.replies) {
        if (reply.key != quint32(key))
            continue;
        transmitter.TargetHandle = sender;
        transmitter.Key = reply.answerKey;
        transmitter.OutText = reply.text;
        transmitter.OutData = 0;
        transmitter.Send();
    }
}

int listen(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const char* name : {"greet", "reply", "until", "timeout"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    ListenOptions options;
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty() ||
        !parseListenOptions(parser, options))
        return fail(
            QStringLiteral("listen takes --greet TARGET:KEY, --reply KEY:ANSWERKEY:TEXT, --until KEY and "
                           "--timeout MS"));
    TBroadcast transmitter;
    if (refused(transmitter))
        return exitRefused;
    // The lambda holds transmitter and options by reference; both live until exec returns. Replies
    // go out before the --until check, so the message that ends listening is still answered.
    transmitter.OnBroadcastMsg = [&](const QByteArray& text, double number, int key, MessageHandle sender) {
        // The number is printed with QByteArray::number's default format for a double.
        printLine(QByteArray::number(key) + ' ' + QByteArray::number(sender) + ' ' +
                  QByteArray::number(number) + ' ' + escaped(text));
        answer(transmitter, options, key, sender);
        if (options.hasUntil && quint32(key) == options.untilKey)
            QCoreApplication::exit(0);
    };
    printHandle(transmitter);
    // A greet target of 0 means no greeting, so a greeting cannot go to every messenger. The
    // greeting text is the listener's own handle in decimal.
    if (options.greetTarget != 0) {
        transmitter.TargetHandle = options.greetTarget;
        transmitter.Key = options.greetKey;
        transmitter.OutText = QByteArray::number(transmitter.OwnHandle());
        transmitter.Send();
    }
    if (options.timeoutMs > 0)
        QTimer::singleShot(options.timeoutMs, [&] { QCoreApplication::exit(options.hasUntil ? 1 : 0); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Started by Bridgmar in place of a centrifuge, it ends with its starter as they do.
    endWithStartingProgram();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return fail(QStringLiteral("no command"));
    // Removing the command leaves the program name first, as the parsers in send and listen
    // expect.
    const QString command = arguments.takeAt(1);
    // "handles" takes no further arguments; with any, it is reported as an unknown command.
    if (command == u"handles" && arguments.size() == 1)
        return listHandles();
    if (command == u"send")
        return sendMessages(arguments);
    if (command == u"listen")
        return listen(arguments);
    return fail(QStringLiteral("unknown command ") + command);
}
