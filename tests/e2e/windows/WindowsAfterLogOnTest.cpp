// What a person meets once logged on, on a desktop with a window manager and the real helper
// programs, checked as the person sees it: the window that has the keyboard, what stands in
// front, the tool bar's hints, the configuration window's first header and a detail window
// on a centrifuge that no longer answers.  The texts are read as a screen reader reads them;
// pictures of the screen go to the build tree.
#include "tests/support/LoggedOnDesktopFixture.h"
#include "tests/support/ScreenPictures.h"
#include "tests/support/StoredUsers.h"
#include "tests/support/VelocorPanel.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr int windowsBudgetMs = 300000;
const QString countdownTitle = QStringLiteral("Systemmeldung");
const QString configurationTitle = QStringLiteral("Konfiguration Datenerfassung");

class WindowsAfterLogOn : public TLoggedOnDesktopFixture
{
protected:
    WindowsAfterLogOn() : TLoggedOnDesktopFixture(windowsBudgetMs) {}

    // Both centrifuges end, as if switched off at the mains.
    void endVelocors() const
    {
        const std::vector<TVelocorWindow> shown = velocorWindows(xServer());
        ASSERT_EQ(shown.size(), 2u);
        for (const TVelocorWindow& velocor : shown)
            killProgram(velocor.process, QStringLiteral("velocor"));
    }
};

TEST_F(WindowsAfterLogOn, TheMainWindowHasTheKeyboardSoThatItsShortcutsWork)
{
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(keyboardComesTo(mainTitle)) << "the keyboard is with " << keyboardWindow().toStdString();
    saveScreenPicture(xServer(), QStringLiteral("after-log-on"));
    // Strg+R, given to whichever window has the keyboard: Bridgmar starts a Velocor per
    // centrifuge on the bus.
    EXPECT_TRUE(repeatUntil([&] { key(QStringLiteral("ctrl+r")); },
                            [&] { return xServer().windowsNamed(velocorTitle).size() == 2; },
                            QDeadlineTimer(3 * effectMs), 8000))
        << "Strg+R started no communication";
    saveScreenPicture(xServer(), QStringLiteral("after-ctrl-r"));
}

TEST_F(WindowsAfterLogOn, TheLogOffWarningStandsInFrontOfTheUserWindowWithTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(shortenTheAutomaticLogOff());
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(
        chooseMenuItem(QStringLiteral("Verwaltung"), QStringLiteral("Anwender"), userWindowTitle));

    // 15 s before the log-off.
    ASSERT_FALSE(desktop.waitForWindow(countdownTitle).isEmpty()) << "no warning";
    saveScreenPicture(xServer(), QStringLiteral("warning"));
    const QStringList stacked = stackingOrder();
    EXPECT_GT(stacked.indexOf(countdownTitle), stacked.indexOf(userWindowTitle))
        << stacked.join(u',').toStdString();
    ASSERT_TRUE(keyboardComesTo(countdownTitle)) << "the keyboard is with " << keyboardWindow().toStdString();

    // Return cancels the log-off; the user goes on in the user window.
    ASSERT_TRUE(repeatUntil([&] { key(QStringLiteral("Return")); },
                            [&] { return xServer().windowsNamed(countdownTitle).isEmpty(); },
                            desktop.deadline(), 3000));
    EXPECT_TRUE(keyboardComesTo(userWindowTitle))
        << "the keyboard is with " << keyboardWindow().toStdString();

    // Left alone, the user is logged off: the user window closes and the keyboard is with the
    // main window.
    ASSERT_FALSE(desktop.waitForWindow(countdownTitle).isEmpty()) << "no second warning";
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return xServer().windowsNamed(userWindowTitle).isEmpty(); }),
                          2 * effectMs + 15000))
        << "nobody was logged off";
    EXPECT_TRUE(keyboardComesTo(mainTitle)) << "the keyboard is with " << keyboardWindow().toStdString();
    saveScreenPicture(xServer(), QStringLiteral("logged-off"));
}

TEST_F(WindowsAfterLogOn, TheToolBarTellsItsHintsAfterTheLogOnAndTheLogOff)
{
    const std::pair<const char*, const char*> hints[] = {
        {"Anmelden", "Anwender am System anmelden"},
        {"Abmelden", "Angemeldeten Anwender abmelden"},
        {"Konfiguration", "Aufrufen des Konfigurationsfensters"},
        {"Arbeitsbereich", "Einrichten eines Arbeitsbereichs"},
        {"Start", "Kommunikation mit den Zentrifugen starten"},
        {"Stopp", "Kommunikation anhalten"},
        {"Zentrifugenübersicht anzeigen", "Zentrifugenübersicht anzeigen"},
        {"Zentrifugendetails anzeigen", "Zentrifugendetails anzeigen"},
        {"Programminfo", "Programminformation anzeigen"},
        {"Inhalt", "Online Hilfe anzeigen"},
    };
    const auto expectHints = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::optional<TAccessibleObject> bar =
            waitForObject(mainTitle, QStringLiteral("TbMainToolBar"));
        ASSERT_TRUE(bar);
        std::map<QString, QString> shown;
        for (const TAccessibleObject& button : reader->children(*bar))
            shown[button.name] = button.description;
        for (const auto& [name, hint] : hints)
            EXPECT_EQ(shown[QString::fromUtf8(name)].toStdString(), hint) << name;
    };

    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    expectHints("logged on");
    // The hint as it shows beside the mouse, in the window the person works in.
    const QString main = waitForWindow(mainTitle);
    giveKeyboard(main);
    const std::optional<TAccessibleObject> button =
        waitForObject(mainTitle, QStringLiteral("Konfiguration"), toolButton);
    ASSERT_TRUE(button);
    std::optional<TAccessibleObject> tip;
    EXPECT_TRUE(repeatUntil(
        [&] {
            xServer().xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
            moveMouseTo(*button);
        },
        [&] {
            for (const TAccessibleObject& shown : reader->children(application())) {
                if (shown.showing && shown.role == QStringLiteral("tool tip"))
                    tip = shown;
            }
            return tip.has_value();
        },
        QDeadlineTimer(effectMs), 3000))
        << "no tool tip";
    saveScreenPicture(xServer(), QStringLiteral("tool-tip"));
    EXPECT_EQ(tip.value_or(TAccessibleObject{}).name.toStdString(), "Aufrufen des Konfigurationsfensters");

    // Strg+O logs off: the log-on command is offered again.
    ASSERT_NO_FATAL_FAILURE(logOffWithKeys(main));
    expectHints("logged off");
}

// The first opening chooses no category; a later one shows the category chosen last.
TEST_F(WindowsAfterLogOn, TheConfigurationWindowOpensWithoutAChosenCategory)
{
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    const QString main = waitForWindow(mainTitle);
    // What the window shows once its tree has the keyboard.
    const auto openedHeader = [&] {
        std::vector<TAccessibleObject> shown;
        EXPECT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+s")); },
                                [&] {
                                    shown = showingIn(configurationTitle);
                                    return std::any_of(shown.begin(), shown.end(),
                                                       [](const TAccessibleObject& o) { return o.focused; });
                                },
                                desktop.deadline(), 4000))
            << "the configuration window did not open";
        return shown;
    };
    const auto close = [&] {
        ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(configurationTitle), QStringLiteral("Escape")));
    };

    std::vector<TAccessibleObject> shown = openedHeader();
    saveScreenPicture(xServer(), QStringLiteral("first-opening"));
    EXPECT_TRUE(labels(shown).contains(QStringLiteral("Bitte eine Kategorie auswählen")))
        << labels(shown).join(u'|').toStdString();
    EXPECT_FALSE(labels(shown).contains(QStringLiteral("System"))) << "a category was chosen";
    const std::optional<TAccessibleObject> general =
        findShowing(configurationTitle, QStringLiteral("Allgemein"));
    ASSERT_TRUE(general);
    ASSERT_TRUE(repeatUntil(
        [&] { click(*general); },
        [&] { return findShowing(configurationTitle, QStringLiteral("System / Allgemein")).has_value(); },
        desktop.deadline(), 3000));
    ASSERT_NO_FATAL_FAILURE(close());

    shown = openedHeader();
    saveScreenPicture(xServer(), QStringLiteral("second-opening"));
    EXPECT_TRUE(labels(shown).contains(QStringLiteral("System / Allgemein")))
        << labels(shown).join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(close());
}

// The user window's question whether to delete the shown user is open when the time-out
// logs the user off: the question goes with the window, and the user stays as stored.
TEST_F(WindowsAfterLogOn, ADeleteQuestionOpenAtTheAutomaticLogOffIsGoneAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(shortenTheAutomaticLogOff());
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(
        chooseMenuItem(QStringLiteral("Verwaltung"), QStringLiteral("Anwender"), userWindowTitle));
    const QString usersBefore = usersTableState(databaseFile());
    ASSERT_NO_FATAL_FAILURE(clickUntil(userWindowTitle, QStringLiteral("Löschen"), toolButton,
                                       [&] { return !xServer().windowsNamed(questionTitle).isEmpty(); }));
    EXPECT_TRUE(labels(showingIn(questionTitle))
                    .join(u' ')
                    .contains(QStringLiteral("wirklich aus der Datenbank gelöscht")));
    saveScreenPicture(xServer(), QStringLiteral("question"));

    // Left alone, the user is logged off.
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return xServer().windowsNamed(userWindowTitle).isEmpty(); }),
                          2 * effectMs + 30000))
        << "nobody was logged off";
    EXPECT_TRUE(waitUntil(atMostEvery(200, [&] { return xServer().windowsNamed(questionTitle).isEmpty(); }),
                          effectMs))
        << "the question outlived the log-off";
    saveScreenPicture(xServer(), QStringLiteral("logged-off"));
    EXPECT_TRUE(keyboardComesTo(mainTitle)) << "the keyboard is with " << keyboardWindow().toStdString();
    EXPECT_EQ(usersTableState(databaseFile()), usersBefore);
}

// The save dialog of the access history shows when a file was last changed with a German
// month, on a machine without a locale as on one with C.UTF-8.
TEST_F(WindowsAfterLogOn, TheSaveDialogShowsGermanMonthsWhateverTheLocale)
{
    QFile list(dataFolder() + QStringLiteral("Altliste.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    ASSERT_TRUE(
        list.setFileTime(QDateTime(QDate(2025, 12, 16), QTime(10, 0)), QFileDevice::FileModificationTime));
    list.close();
    for (const auto& [machine, lang] : {std::pair{"LANG unset", ""}, std::pair{"C.UTF-8", "C.UTF-8"}}) {
        SCOPED_TRACE(machine);
        startAndLogOn(withLocale(QString::fromLatin1(lang)));
        ASSERT_FALSE(HasFatalFailure());
        const QString main = waitForWindow(mainTitle);
        ASSERT_NO_FATAL_FAILURE(openTheAccessHistorysSaveDialog());
        const std::optional<TAccessibleObject> date =
            waitForObject(saveDialogTitle, QStringLiteral("16. Dez 2025 10:00"));
        saveScreenPicture(xServer(), QStringLiteral("save-dialog-") +
                                         (lang[0] ? QString::fromLatin1(lang) : QStringLiteral("none")));
        QStringList shown;
        for (const TAccessibleObject& o : showingIn(saveDialogTitle))
            shown << o.name;
        EXPECT_TRUE(date) << shown.join(u'|').toStdString();
        ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(saveDialogTitle), QStringLiteral("Escape")));
        ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(accessHistoryTitle), QStringLiteral("Escape")));
        // Logged off first, the end asks nothing: without a locale the program's window
        // titles with umlauts are not found by their name.
        QProcess& program = *programs.back();
        ASSERT_NO_FATAL_FAILURE(logOffWithKeys(main));
        ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+x")); },
                                [&] { return program.state() == QProcess::NotRunning; }, desktop.deadline(),
                                4000));
    }
}

// Run management, opened again, opens where it was, the third time as the second and the
// first.
TEST_F(WindowsAfterLogOn, RunManagementOpensWhereItWasLast)
{
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    QStringList places;
    for (int opening = 1; opening <= 3; ++opening) {
        ASSERT_NO_FATAL_FAILURE(chooseMenuItem(QStringLiteral("Auswertung"),
                                               QStringLiteral("Zentrifugationsdaten"), runManagementTitle));
        // Placed by the window manager once its contents show.
        ASSERT_TRUE(waitForObject(runManagementTitle, QStringLiteral("Schließen"), toolButton));
        places << positionOf(waitForWindow(runManagementTitle));
        ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Schließen"), toolButton, [&] {
            return xServer().windowsNamed(runManagementTitle).isEmpty();
        }));
    }
    EXPECT_EQ(places.join(u' ').toStdString(), QStringList(3, places.front()).join(u' ').toStdString());
}

// The windows whose place the program keeps from one start to the next, each moved at the
// first start and closed there, open where they were closed at each of three starts after
// it, and are closed there again each time: the main window, the configuration window and
// the workspace window.
TEST_F(WindowsAfterLogOn, WindowsWithAKeptPlaceOpenWhereTheyWereClosedAtEveryStart)
{
    const struct
    {
        QString title;
        // Opens it from the main window; none for the main window itself, shown at the start.
        QString shortcut;
        // Where it is moved at the first start: a place the window manager would not choose.
        QPoint movedTo;
        // Closes it as a person does, and so that it keeps its place; none for the main
        // window, which the program's end closes.
        std::function<void()> close;
    } windows[] = {
        {mainTitle, {}, {140, 110}, {}},
        {configurationTitle,
         QStringLiteral("ctrl+s"),
         {330, 170},
         [this] {
             ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(configurationTitle), QStringLiteral("Escape")));
         }},
        {workspaceTitle,
         QStringLiteral("ctrl+w"),
         {520, 240},
         [this] {
             ASSERT_NO_FATAL_FAILURE(
                 clickUntil(workspaceTitle, QStringLiteral("Fenster schließen"), toolButton,
                            [&] { return xServer().windowsNamed(workspaceTitle).isEmpty(); }));
         }},
    };
    constexpr int starts = 4;
    std::vector<QStringList> places(std::size(windows));
    for (int start = 1; start <= starts; ++start) {
        SCOPED_TRACE(start);
        startAndLogOn();
        ASSERT_FALSE(HasFatalFailure());
        const QString main = waitForWindow(mainTitle);
        for (std::size_t at = 0; at < std::size(windows); ++at) {
            const auto& kept = windows[at];
            SCOPED_TRACE(kept.title.toStdString());
            if (!kept.shortcut.isEmpty()) {
                ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, kept.shortcut); },
                                        [&] { return !xServer().windowsNamed(kept.title).isEmpty(); },
                                        withinAMinute(), 4000))
                    << "it did not open";
            }
            // Placed by the window manager once its contents show.
            ASSERT_TRUE(
                waitUntil(atMostEvery(200, [&] { return !showingIn(kept.title).empty(); }), effectMs, 100))
                << "it shows nothing";
            const QString window = waitForWindow(kept.title);
            if (start == 1) {
                const QString shown = positionOf(window);
                ASSERT_TRUE(repeatUntil(
                    [&] {
                        xServer().xdotool({QStringLiteral("windowmove"), window,
                                           QString::number(kept.movedTo.x()),
                                           QString::number(kept.movedTo.y())});
                    },
                    atMostEvery(100, [&] { return positionOf(window) != shown; }), withinAMinute()))
                    << "the window manager did not move it";
            }
            places[at] << positionOf(window);
            if (kept.close) {
                ASSERT_NO_FATAL_FAILURE(kept.close());
            }
        }
        ASSERT_NO_FATAL_FAILURE(endLoggedOnProgram(*programs.back()));
    }
    for (std::size_t at = 0; at < std::size(windows); ++at) {
        SCOPED_TRACE(windows[at].title.toStdString());
        EXPECT_EQ(places[at].join(u' ').toStdString(),
                  QStringList(starts, places[at].front()).join(u' ').toStdString());
    }
}

// Both Velocors end while their panels show: the panels say "LOST", and so does the detail
// window that is opened on the selected one, from the moment it shows, every time.
TEST_F(WindowsAfterLogOn, ADetailWindowOnALostCentrifugeShowsLostFromItsFirstPaint)
{
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    // The start waits for the network centrifuge, which the demonstration never reaches.
    ASSERT_NO_FATAL_FAILURE(startCommunication());
    const auto detailShown = [&] { return findShowing(mainTitle, QStringLiteral("RZB Wert")).has_value(); };
    const auto panelsShown = [&] {
        return !detailShown() && findShowing(mainTitle, QStringLiteral("Temperatur")).has_value();
    };
    ASSERT_NO_FATAL_FAILURE(clickToolButton(QStringLiteral("Zentrifugenübersicht anzeigen"), panelsShown));

    ASSERT_NO_FATAL_FAILURE(endVelocors());
    // The program tells of each centrifuge once.
    for (int told = 0; told < 2; ++told) {
        const QString warning = windowWithin(QStringLiteral("Warnung"), 3 * effectMs);
        ASSERT_FALSE(warning.isEmpty()) << "nobody was told";
        ASSERT_TRUE(desktop.pressUntilGone(warning, QStringLiteral("Return")));
    }
    ASSERT_TRUE(waitUntil(
        atMostEvery(200, [&] { return labels(showingIn(mainTitle)).count(QStringLiteral("LOST")) == 2; }),
        effectMs))
        << "the panels do not say LOST";
    saveScreenPicture(xServer(), QStringLiteral("panels"));

    // Each opening comes at another moment of the poll's tries.
    for (int opening = 1; opening <= 6; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_NO_FATAL_FAILURE(clickToolButton(QStringLiteral("Zentrifugendetails anzeigen"), detailShown));
        const std::vector<TAccessibleObject> firstShown = showingIn(mainTitle);
        if (opening == 1)
            saveScreenPicture(xServer(), QStringLiteral("detail"));
        EXPECT_TRUE(labels(firstShown).contains(QStringLiteral("LOST")))
            << labels(firstShown).join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(
            clickToolButton(QStringLiteral("Zentrifugenübersicht anzeigen"), panelsShown));
    }
}

} // namespace
