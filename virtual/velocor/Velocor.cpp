// The virtual centrifuge: started by Bridgmar with its messenger handle, one per bus address.
#include "platform/ChildProcess.h"
#include "virtual/velocor/ProgramShell.h"
#include "virtual/velocor/Zf_Select.h"
#include "virtual/velocor/Zf_main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    endWithStartingProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velocor"));
    Velocor::TQtProgramShell shell;
    Velocor::TWndMain WndMain(QApplication::arguments().mid(1), shell);
    Velocor::TWndSelect WndSelect;
    WndMain.show();
    QMetaObject::invokeMethod(&WndMain, &Velocor::TWndMain::FormShow, Qt::QueuedConnection);
    return QApplication::exec();
}
