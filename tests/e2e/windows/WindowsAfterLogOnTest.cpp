// What a person meets once logged on, on a desktop with a window manager and the real helper
// programs, checked as the person sees it: the window that has the keyboard, what stands in
// front, the tool bar's hints, the configuration window's first header and a detail window
// on a centrifuge that no longer answers.  The texts are read as a screen reader reads them;
// pictures of the screen go to the build tree.
#include "tests/support/DesktopProgramFixture.h"
#include "tests/support/ScreenPictures.h"
#include "tests/support/ScreenReader.h"

#include "data/InstallationSettingsClass.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace {

constexpr int testBudgetMs = 300000;
// For an effect that a window shows at once; a loaded machine may take seconds.
constexpr int effectMs = 15000;
const QString applicationName = QStringLiteral("Quorlane");
const QString ownPassword = QStringLiteral("Zentri#fuge7");
const QString velocorTitle = QStringLiteral("Virtual centrifuge  [Velocor K4]");
const QString userWindowTitle = QStringLiteral("Anwenderverwaltung");
const QString countdownTitle = QStringLiteral("Systemmeldung");
const QString configurationTitle = QStringLiteral("Konfiguration Datenerfassung");
const QString toolButton = QStringLiteral("push button");

// The texts of the labels among the objects.
QStringList labels(const std::vector<TAccessibleObject>& objects)
{
    QStringList texts;
    for (const TAccessibleObject& object : objects) {
        if (object.role == QStringLiteral("label"))
            texts << object.name;
    }
    return texts;
}

class WindowsAfterLogOn : public TDesktopProgramFixture
{
protected:
    WindowsAfterLogOn() : TDesktopProgramFixture(testBudgetMs) {}

    void SetUp() override
    {
        if (const QString missing = TPrivateDesktop::missingScreenReaderTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        TDesktopProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(desktop.startSessionBus()) << "no session bus";
        reader = std::make_unique<TScreenReader>(desktop.sessionBusAddress());
        ASSERT_TRUE(reader->isConnected()) << "no accessibility bus";
        ASSERT_NO_FATAL_FAILURE(giveTheAdministratorAPassword());
    }

    // The administrator's first log-on ends in the change of the initial password; then the
    // program is ended with him logged on.
    void giveTheAdministratorAPassword()
    {
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(
            TInstallationSettings::fileName(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR "/")))));
        QProcess& program = startProgram();
        ASSERT_NO_FATAL_FAILURE(
            typeInto(logOnTitle, {QStringLiteral("Administrator"), settings.initialAdministratorPassword()}));
        const QString expired = waitForWindow(QStringLiteral("Warnung"));
        ASSERT_FALSE(expired.isEmpty()) << "the initial password was not taken";
        ASSERT_TRUE(desktop.pressUntilGone(expired, QStringLiteral("Return")));
        ASSERT_NO_FATAL_FAILURE(
            typeInto(QStringLiteral("Kennwortänderung"),
                     {settings.initialAdministratorPassword(), ownPassword, ownPassword}));
        ASSERT_NO_FATAL_FAILURE(endLoggedOnProgram(program));
    }

    // Types the texts into the window's fields from the one with the keyboard on, and
    // presses Return.
    void typeInto(const QString& title, const QStringList& texts)
    {
        const QString window = waitForWindow(title);
        ASSERT_FALSE(window.isEmpty()) << "no " << title.toStdString();
        giveKeyboard(window);
        for (const QString& text : texts) {
            if (&text != &texts.front())
                key(QStringLiteral("Tab"));
            xServer().xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        }
        key(QStringLiteral("Return"));
        ASSERT_TRUE(
            waitUntil(atMostEvery(100, [&] { return xServer().windowsNamed(title).isEmpty(); }), effectMs))
            << title.toStdString() << " stayed";
    }

    // The start of a person who has a password of his own: the name is offered, the password
    // typed once Bridgmar's window has come up beside the dialog.
    void startAndLogOn()
    {
        startProgram();
        shownApplication.reset();
        ASSERT_FALSE(waitForWindow(bridgmarTitle).isEmpty()) << "Bridgmar did not come up";
        ASSERT_NO_FATAL_FAILURE(typeInto(logOnTitle, {ownPassword}));
        ASSERT_FALSE(waitForWindow(mainTitle).isEmpty());
    }

    void endLoggedOnProgram(QProcess& program)
    {
        const QString main = waitForWindow(mainTitle);
        QString question;
        ASSERT_TRUE(repeatUntil(
            [&] { pressInWindow(main, QStringLiteral("ctrl+x")); },
            [&] {
                return !(question = xServer().windowsNamed(QStringLiteral("Bestätigung")).value(0)).isEmpty();
            },
            desktop.deadline(), 4000));
        ASSERT_TRUE(desktop.pressUntilGone(question, QStringLiteral("j")));
        ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, effectMs));
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The first window of that title that shows within `ms`; empty when none did.
    QString windowWithin(const QString& title, int ms) const
    {
        QString found;
        waitUntil(
            atMostEvery(200, [&] { return !(found = xServer().windowsNamed(title).value(0)).isEmpty(); }),
            ms);
        return found;
    }

    void key(const QString& keys) const { xServer().xdotool({QStringLiteral("key"), keys}); }

    // As a person gives a window the keyboard by clicking into it.
    void giveKeyboard(const QString& window) const
    {
        xServer().xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }
    void pressInWindow(const QString& window, const QString& keys) const
    {
        giveKeyboard(window);
        key(keys);
    }

    QString keyboardWindow() const
    {
        return xServer().xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    }

    bool keyboardComesTo(const QString& title) const
    {
        return waitUntil(atMostEvery(100, [&] { return keyboardWindow() == title; }), effectMs, 100);
    }

    // The program's windows from the bottom to the top, as the window manager stacks them.
    QStringList stackingOrder() const
    {
        const QString list =
            xServer().xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QStringList titles;
        static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
        for (const QRegularExpressionMatch& window : id.globalMatch(list.section(u'#', 1)))
            titles << xServer().xdotool(
                {QStringLiteral("getwindowname"), QString::number(window.captured().toUInt(nullptr, 16))});
        return titles;
    }

    // The program started last.
    TAccessibleObject application() const
    {
        if (!shownApplication) {
            EXPECT_TRUE(waitUntil(
                atMostEvery(
                    200,
                    [&] { return (shownApplication = reader->application(applicationName)).has_value(); }),
                effectMs, 100))
                << "the program does not tell its windows";
        }
        return shownApplication.value_or(TAccessibleObject{});
    }

    // The showing window of that title, and what shows in it.
    std::optional<TAccessibleObject> window(const QString& title) const
    {
        for (const TAccessibleObject& shown : reader->children(application())) {
            if (shown.showing && shown.name == title)
                return shown;
        }
        return std::nullopt;
    }
    std::vector<TAccessibleObject> showingIn(const QString& title) const
    {
        const std::optional<TAccessibleObject> found = window(title);
        return found ? reader->showingBelow(*found) : std::vector<TAccessibleObject>{};
    }

    // The first showing object in the window with that name (and role, when given).
    std::optional<TAccessibleObject> findShowing(const QString& title, const QString& name,
                                                 const QString& role = {}) const
    {
        for (const TAccessibleObject& o : showingIn(title)) {
            if (o.name == name && (role.isEmpty() || o.role == role))
                return o;
        }
        return std::nullopt;
    }
    // The same, once it is there.
    std::optional<TAccessibleObject> waitForObject(const QString& title, const QString& name,
                                                   const QString& role = {}) const
    {
        std::optional<TAccessibleObject> found;
        waitUntil(atMostEvery(200, [&] { return (found = findShowing(title, name, role)).has_value(); }),
                  effectMs, 100);
        return found;
    }

    void moveMouseTo(const TAccessibleObject& object) const
    {
        const QPoint centre = reader->extents(object).center();
        xServer().xdotool(
            {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
    }

    void click(const TAccessibleObject& object) const
    {
        moveMouseTo(object);
        xServer().xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // A tool button of the main window, clicked until the effect shows once the button is
    // enabled.
    void clickToolButton(const QString& name, const std::function<bool()>& effect) const
    {
        std::optional<TAccessibleObject> button;
        ASSERT_TRUE(waitUntil(atMostEvery(500,
                                          [&] {
                                              button = findShowing(mainTitle, name, toolButton);
                                              return button && button->enabled;
                                          }),
                              int(desktop.deadline().remainingTime()), 100))
            << "no tool button " << name.toStdString();
        ASSERT_TRUE(repeatUntil([&] { click(*button); }, effect, desktop.deadline(), 4000))
            << name.toStdString() << " did nothing";
    }

    // Both centrifuges end, as if switched off at the mains.
    void endVelocors() const
    {
        const QStringList processes =
            xServer()
                .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          u'^' + QRegularExpression::escape(velocorTitle) + u'$',
                          QStringLiteral("getwindowpid"), QStringLiteral("%@")})
                .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(processes.size(), 2);
        for (const QString& process : processes)
            killProgram(process.toLongLong(), QStringLiteral("velocor"));
    }

    // The account's configuration asks for the automatic log-off after 30 s, with its warning.
    void shortenTheAutomaticLogOff() const
    {
        QFile file(desktop.folder("XDG_DATA_HOME") + QStringLiteral("/Quorlane Plus/Quorlane.config"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        for (const auto& [from, to] : std::map<QByteArray, QByteArray>{
                 {"\"autoLogOffEnabled\": false", "\"autoLogOffEnabled\": true"},
                 {"\"autoLogOffDelay\": \"00:05:00\"", "\"autoLogOffDelay\": \"00:00:30\""},
                 {"\"autoLogOffWarning\": false", "\"autoLogOffWarning\": true"}}) {
            ASSERT_TRUE(text.contains(from)) << from.toStdString();
            text.replace(from, to);
        }
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    std::unique_ptr<TScreenReader> reader;
    mutable std::optional<TAccessibleObject> shownApplication;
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
    giveKeyboard(waitForWindow(mainTitle));
    const std::optional<TAccessibleObject> menu = waitForObject(mainTitle, QStringLiteral("Verwaltung"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(repeatUntil(
        [&] {
            if (xServer().windowsNamed(userWindowTitle).isEmpty())
                click(*menu);
            if (const auto item =
                    waitForObject(mainTitle, QStringLiteral("Anwender"), QStringLiteral("menu item")))
                click(*item);
        },
        [&] { return !xServer().windowsNamed(userWindowTitle).isEmpty(); }, desktop.deadline(), 4000))
        << "the user window did not open";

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
    ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+o")); },
                            [&] {
                                const auto logOn =
                                    findShowing(mainTitle, QStringLiteral("Anmelden"), toolButton);
                                return logOn && logOn->enabled;
                            },
                            desktop.deadline(), 4000));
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

// Both Velocors end while their panels show: the panels say "LOST", and so does the detail
// window that is opened on the selected one, from the moment it shows, every time.
TEST_F(WindowsAfterLogOn, ADetailWindowOnALostCentrifugeShowsLostFromItsFirstPaint)
{
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    const QString main = waitForWindow(mainTitle);
    // The start waits for the network centrifuge, which the demonstration never reaches.
    ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+r")); },
                            [&] { return xServer().windowsNamed(velocorTitle).size() == 2; },
                            desktop.deadline(), 8000))
        << "communication did not start";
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
