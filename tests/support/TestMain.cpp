// The main of every test program: a Qt application (offscreen unless told otherwise)
// with the program's fonts and style, and private XDG folders, so no test touches the
// user's files or another test's.
#include "tests/support/PrivateAccount.h"
#include "ui/main/FontSubstitutions.h"
#include "ui/main/ProgramStyleClass.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The sanitizers read their options before main; these defaults travel with every test
// program however it is started (ctest, a debugger, by hand).
extern "C" const char* __asan_default_options()
{
    // A value made at start-up from another unit's start-up value is right or wrong by
    // the order the linker gave the units; the strict check fails it whatever the order.
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QUORLANE_LSAN_SUPPRESSIONS;
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv)
{
    // Window titles, typed texts and file names hold umlauts, and the tools and programs the
    // tests start (xdotool, the programs under test) read them by the locale; an empty
    // environment would leave them at plain ASCII.  One locale for every machine keeps the
    // tests' results the same everywhere; a test of the program under another locale sets its
    // child's environment itself.
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorlane-test-XXXXXX"));
    makeXdgFolders(home.path(), [](const char* variable, const QString& folder) {
        qputenv(variable, folder.toLocal8Bit());
    });
    QApplication app(argc, argv);
    installFontSubstitutions();
    TProgramStyle::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
