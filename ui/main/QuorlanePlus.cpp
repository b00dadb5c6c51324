// The program body: one instance per log-on session, the single objects, the main window
// and the event loop.  Exit codes: 0 after a normal end, 1 when the start had to be
// ended after fatal start-up errors, 2 when another instance is already running (which
// then comes to the front, while this one says so in a box).
#include "platform/HeapSettings.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramFolder.h"
#include "ui/main/FontSubstitutions.h"
#include "ui/main/MainScreenWindow.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/ProgramStyleClass.h"
#include "ui/main/QtMessageBoxesClass.h"
#include "ui/main/QtTranslations.h"
#include "ui/main/RunningInstanceClass.h"

#include <QApplication>
#include <QPointer>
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
    installQtTranslations();
    installFontSubstitutions();
    TProgramStyle::install();
    TQtMessageBoxes boxes;
    installMessageBoxes(&boxes);

    QPointer<TWndMainScreen> mainWindow;
    TRunningInstance instance(QStringLiteral("quorlane-plus"));
    if (!instance.tryAcquire([&mainWindow] {
            if (mainWindow)
                mainWindow->bringToFront();
        })) {
        instance.askRunningInstanceToShow();
        const QString alreadyRunning =
            QStringLiteral("Quorlane Plus läuft bereits; ein zweites Programm wird nicht gestartet.");
        QTextStream(stderr) << alreadyRunning << '\n';
        showInformation(alreadyRunning);
        return alreadyRunningExitCode;
    }

    createProgramObjects(TProgramFolder::ofRunningProgram());

    TWndMainScreen mainScreen;
    mainWindow = &mainScreen;
    QObject::connect(&mainScreen, &TWndMainScreen::bootFailed, &app,
                     [] { QCoreApplication::exit(fatalStartExitCode); });
    mainScreen.show();
    return QApplication::exec();
}
