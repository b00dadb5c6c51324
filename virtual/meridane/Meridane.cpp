// The touch-screen mock-up of a network centrifuge: started by the main program's network
// road, one per network instrument, with "handle,instrument id,host".
#include "platform/ChildProcess.h"
#include "virtual/meridane/MainScreen.h"
#include "virtual/meridane/ProgramShell.h"

#include <QApplication>

int main(int argc, char** argv)
{
    endWithStartingProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meridane"));
    Meridane::TQtProgramShell shell;
    Meridane::TWndMainScreen WndMainScreen(QApplication::arguments().mid(1), shell,
                                           QApplication::applicationDirPath() +
                                               QStringLiteral("/MeridaneScreens"));
    WndMainScreen.FormShow();
    WndMainScreen.show();
    return QApplication::exec();
}
