// Runs the database refuses while another connection holds its lock, as a person at the
// desktop meets them with the real programs: the warning that says so stands in front of
// run management without taking its keyboard and names the run, and the end of the
// program that would lose a run keeps running when Enter answers its question.  What the
// windows say is read as a screen reader reads it; pictures of the screen go to the build
// tree.
#include "tests/e2e/windows/VelocorRunFixture.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/ScreenPictures.h"

#include <QFile>
#include <memory>

namespace {

// Logged on, a run keyed in at a Velocor and its store refused after the lock's 5 s, on two
// loaded cores; the rest is for inputs given again.
constexpr int warningBudgetMs = 420000;
const QString warningTitle = QStringLiteral("Warning");

class RunStorageWarning : public TVelocorRunFixture
{
protected:
    RunStorageWarning() : TVelocorRunFixture(warningBudgetMs) {}

    // Logged on, communication started and a run turning at the first Velocor.
    void startARun()
    {
        startAndLogOn();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(startCommunicationAndWaitForItsStart());
        const std::vector<TVelocorWindow> velocors = velocorWindows(xServer());
        ASSERT_FALSE(velocors.empty());
        velocor = velocors.front();
        ASSERT_NO_FATAL_FAILURE(keyInARunAndStartIt(velocor));
    }

    void holdTheDatabaseLock()
    {
        lock = std::make_unique<THeldDatabaseLock>(databaseFile());
        ASSERT_TRUE(lock->isHeld());
    }

    QString warningText() const { return labels(showingIn(warningTitle)).join(u'\n'); }

    // Whether the window manager stacks these windows in this order, the last one on top,
    // once it does.
    ::testing::AssertionResult stackedInOrder(const QStringList& bottomToTop) const
    {
        const auto inOrder = [&] {
            const QStringList stacked = stackingOrder();
            qsizetype below = -1;
            for (const QString& title : bottomToTop) {
                const qsizetype at = stacked.indexOf(title);
                if (at <= below)
                    return false;
                below = at;
            }
            return below == stacked.size() - 1;
        };
        if (waitUntil(atMostEvery(200, inOrder), effectMs, 100))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "stacked from the bottom: " << stackingOrder().join(u',').toStdString();
    }

    // The box of that title that shows next, and what it says.
    QString nextBox(const QString& title, QString& says) const
    {
        const QString box = windowWithin(title, 3 * effectMs);
        says = box.isEmpty() ? QString() : labels(showingIn(title)).join(u'\n');
        return box;
    }

    TVelocorWindow velocor;
    std::unique_ptr<THeldDatabaseLock> lock;
};

// Run management is open when a run ends whose store the lock refuses: the warning comes up
// as the top window, names the run, and leaves the keyboard with run management.  A box
// opened later comes first until it is answered, and once run management is closed the
// warning stands in front of the main window.
TEST_F(RunStorageWarning, StandsInFrontOfRunManagementAndNamesTheRefusedRun)
{
    ASSERT_NO_FATAL_FAILURE(startARun());
    ASSERT_NO_FATAL_FAILURE(quickStop(velocor));
    ASSERT_NO_FATAL_FAILURE(holdTheDatabaseLock());
    ASSERT_NO_FATAL_FAILURE(chooseMenuItem(QStringLiteral("Auswertung"),
                                           QStringLiteral("Zentrifugationsdaten"), runManagementTitle));
    // The lid is opened at the Velocor, and the person goes back to run management, whose
    // keyboard the warning then leaves where it is: the store waits 5 s for the lock first.
    ASSERT_NO_FATAL_FAILURE(openLid(velocor));
    giveKeyboard(waitForWindow(runManagementTitle));
    ASSERT_TRUE(keyboardComesTo(runManagementTitle))
        << "the keyboard is with " << keyboardWindow().toStdString();

    ASSERT_FALSE(windowWithin(warningTitle, 3 * effectMs).isEmpty()) << "no warning";
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return !warningText().isEmpty(); }), effectMs, 100));
    EXPECT_TRUE(stackedInOrder({runManagementTitle, warningTitle}));
    saveScreenPicture(xServer(), QStringLiteral("over-run-management"));
    EXPECT_EQ(keyboardWindow().toStdString(), runManagementTitle.toStdString())
        << "the warning took the keyboard";
    EXPECT_TRUE(warningText().contains(QStringLiteral("Fehler bei der Speicherung von Laufdaten!")))
        << warningText().toStdString();
    EXPECT_TRUE(warningText().contains(QStringLiteral("Busadresse 1 (Prozessstart ")))
        << warningText().toStdString();

    // A box that run management opens afterwards comes up in front with the keyboard, and
    // once the box is answered the warning is the top window again.
    ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Suchen"), toolButton,
                                       [&] { return !xServer().windowsNamed(informationTitle).isEmpty(); }));
    EXPECT_TRUE(keyboardComesTo(informationTitle))
        << "the keyboard is with " << keyboardWindow().toStdString();
    EXPECT_TRUE(stackedInOrder({runManagementTitle, informationTitle}));
    saveScreenPicture(xServer(), QStringLiteral("box"));
    ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(informationTitle), QStringLiteral("Return")));
    EXPECT_TRUE(stackedInOrder({runManagementTitle, warningTitle}));
    ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Schließen"), toolButton,
                                       [&] { return xServer().windowsNamed(runManagementTitle).isEmpty(); }));
    ASSERT_TRUE(keyboardComesTo(mainTitle)) << "the keyboard is with " << keyboardWindow().toStdString();
    EXPECT_TRUE(stackedInOrder({mainTitle, warningTitle}));
    saveScreenPicture(xServer(), QStringLiteral("over-the-main-window"));
}

// Two runs end while the lock is held: the warning lists both, oldest first, and once the
// lock is lifted it says of each that it was stored after all.
TEST_F(RunStorageWarning, ListsBothRefusedRunsAndSaysWhenEachIsStored)
{
    ASSERT_NO_FATAL_FAILURE(startARun());
    ASSERT_NO_FATAL_FAILURE(quickStop(velocor));
    const std::vector<TVelocorWindow> velocors = velocorWindows(xServer());
    ASSERT_EQ(velocors.size(), 2u);
    const TVelocorWindow& second = velocors.back();
    ASSERT_NO_FATAL_FAILURE(keyInARunAndStartIt(second, QStringLiteral("41220015")));
    ASSERT_NO_FATAL_FAILURE(quickStop(second));
    ASSERT_NO_FATAL_FAILURE(holdTheDatabaseLock());

    ASSERT_NO_FATAL_FAILURE(openLid(velocor));
    ASSERT_FALSE(windowWithin(warningTitle, 3 * effectMs).isEmpty()) << "no warning";
    const auto lists = [&](const QString& text, int times) {
        return waitUntil(atMostEvery(500, [&] { return warningText().count(text) == times; }), 3 * effectMs,
                         100);
    };
    EXPECT_TRUE(lists(QStringLiteral("Busadresse 1 (Prozessstart "), 1)) << warningText().toStdString();
    ASSERT_NO_FATAL_FAILURE(openLid(second));
    EXPECT_TRUE(lists(QStringLiteral("Busadresse 2 (Prozessstart "), 1)) << warningText().toStdString();
    saveScreenPicture(xServer(), QStringLiteral("two-runs"));
    const QString both = warningText();
    EXPECT_EQ(both.count(QStringLiteral("konnte nicht gespeichert werden")), 2) << both.toStdString();
    EXPECT_LT(both.indexOf(QStringLiteral("Busadresse 1 (")), both.indexOf(QStringLiteral("Busadresse 2 (")))
        << both.toStdString();

    lock.reset();
    EXPECT_TRUE(lists(QStringLiteral("doch gespeichert"), 2)) << warningText().toStdString();
    saveScreenPicture(xServer(), QStringLiteral("stored"));
    EXPECT_EQ(warningText().count(QStringLiteral("konnte nicht gespeichert werden")), 0)
        << warningText().toStdString();
}

// A run that could be kept neither in the database nor in its file beside it is lost at the
// end.  The end asks for the logged-on user first, then for that run, and Enter at that
// question keeps the program running.
TEST_F(RunStorageWarning, EnterAtTheQuestionThatWouldLoseRunsKeepsTheProgramRunning)
{
    // A file where the folder of kept runs belongs.
    QFile blocker(dataFolder() + QStringLiteral("KeptRuns"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_NO_FATAL_FAILURE(startARun());
    ASSERT_NO_FATAL_FAILURE(holdTheDatabaseLock());
    // The stop ends the run being recorded; its store is refused.
    const QString main = waitForWindow(mainTitle);
    QString says;
    ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+h")); },
                            [&] { return !xServer().windowsNamed(questionTitle).isEmpty(); },
                            desktop.deadline(), 4000));
    ASSERT_TRUE(desktop.pressUntilGone(nextBox(questionTitle, says), QStringLiteral("j")));
    ASSERT_FALSE(windowWithin(warningTitle, 3 * effectMs).isEmpty()) << "no warning";
    EXPECT_TRUE(warningText().contains(QStringLiteral("bei Programmende geht er verloren")))
        << warningText().toStdString();

    const auto askToEnd = [&] {
        return repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+x")); },
                           [&] { return !xServer().windowsNamed(questionTitle).isEmpty(); },
                           desktop.deadline(), 4000);
    };
    ASSERT_TRUE(askToEnd()) << "no question at the end";
    QString user = nextBox(questionTitle, says);
    EXPECT_TRUE(says.contains(QStringLiteral("Es ist noch ein Anwender angemeldet."))) << says.toStdString();
    ASSERT_TRUE(desktop.pressUntilGone(user, QStringLiteral("j")));
    const QString runs = nextBox(questionTitle, says);
    ASSERT_FALSE(runs.isEmpty()) << "no question for the run";
    saveScreenPicture(xServer(), QStringLiteral("question"));
    EXPECT_TRUE(
        says.contains(QStringLiteral("Wird das Programm jetzt beendet, gehen diese Laufdaten verloren.")))
        << says.toStdString();
    ASSERT_TRUE(desktop.pressUntilGone(runs, QStringLiteral("Return")));

    // Running on, the program asks again at the next end.
    ASSERT_TRUE(askToEnd()) << "the program did not run on";
    EXPECT_EQ(programs.back()->state(), QProcess::Running);
    user = nextBox(questionTitle, says);
    EXPECT_TRUE(says.contains(QStringLiteral("Es ist noch ein Anwender angemeldet."))) << says.toStdString();
    ASSERT_TRUE(desktop.pressUntilGone(user, QStringLiteral("n")));
}

} // namespace
