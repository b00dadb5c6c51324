// The virtual fieldbus interface: started by the main program with its messenger handle.
#include "platform/ChildProcess.h"
#include "virtual/bridgmar/MainUnit.h"
#include "virtual/bridgmar/ProgramShell.h"

#include <QApplication>

int main(int argc, char** argv)
{
    endWithStartingProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bridgmar"));
    Bridgmar::TQtProgramShell shell;
    Bridgmar::TWndMain WndMain(QApplication::arguments().mid(1), shell);
    WndMain.show();
    QMetaObject::invokeMethod(&WndMain, &Bridgmar::TWndMain::FormShow, Qt::QueuedConnection);
    return QApplication::exec();
}
