#include "tests/support/PrivateXServer.h"

#include "platform/EventWait.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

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

QString TPrivateXServer::xdotool(const QStringList& arguments) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    // The test's event loop keeps running meanwhile, as the programs it plays would. Only a
    // tool that hangs reaches the bound; the caller then sees no answer.
    constexpr int hungToolMs = 60000;
    if (!pumpEventsUntil([&] { return tool.state() == QProcess::NotRunning; }, QDeadlineTimer(hungToolMs))) {
        stopProcess(tool);
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QStringList TPrivateXServer::windowsNamed(const QString& title) const
{
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 u'^' + QRegularExpression::escape(title) + u'$'});
    return found.split(u'\n', Qt::SkipEmptyParts);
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
