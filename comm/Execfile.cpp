#include "comm/Execfile.h"

#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>

QString TExecFile::siblingProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

bool TExecFile::Execute()
{
    processId = 0;
    // A relative name would be looked up along PATH: only a program we name exactly starts.
    if (QDir::isAbsolutePath(CommandLine))
        processId = startChildProcess(CommandLine, Parameters, OnEnded);
    if (processId != 0)
        return true;
    if (OnFail)
        OnFail(*this);
    return false;
}
