#include "comm/Execfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

QString TExecFile::siblingProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

bool TExecFile::Execute()
{
    processId = 0;
    // A relative name would be looked up along PATH: only a program we name exactly starts.
    if (QDir::isAbsolutePath(CommandLine)) {
        QProcess process;
        process.setProgram(CommandLine);
        process.setArguments(Parameters);
        if (process.startDetached(&processId))
            return true;
        processId = 0;
    }
    if (OnFail)
        OnFail(*this);
    return false;
}
