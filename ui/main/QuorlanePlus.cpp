// The program body: one instance per log-on session, the single objects, the main window
// and the event loop.  Exit codes: 0 after a normal end, 1 when the start had to be
// ended after fatal start-up errors, 2 when another instance is already running.
#include "platform/HeapSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "ui/main/FontSubstitutions.h"
#include "ui/main/MainScreenWindow.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/QtMessageBoxesClass.h"

#include <QApplication>
#include <QTextStream>

namespace {

constexpr int fatalStartExitCode = 1;
constexpr int alreadyRunningExitCode = 2;

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemoryInProcess();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorlane"));

    TSingleInstance instance(QStringLiteral("quorlane-plus"));
    if (!instance.tryAcquire()) {
        QTextStream(stderr) << "Quorlane Plus läuft bereits; ein zweites Programm wird nicht gestartet.\n";
        return alreadyRunningExitCode;
    }

    TQtMessageBoxes boxes;
    installMessageBoxes(&boxes);
    installFontSubstitutions();
    createProgramObjects(TProgramFolder::ofRunningProgram());

    TWndMainScreen mainScreen;
    QObject::connect(&mainScreen, &TWndMainScreen::bootFailed, &app,
                     [] { QCoreApplication::exit(fatalStartExitCode); });
    mainScreen.show();
    return QApplication::exec();
}
