#pragma once

// The real program on a desktop of the test's own with the real helper programs, read as a
// screen reader reads it: the administrator has been given a password of his own, and the
// test works the windows as a person does, by keyboard and mouse, and reads the texts, the
// roles and the places of what they show.
#include "tests/support/DesktopProgramFixture.h"
#include "tests/support/ScreenPictures.h"
#include "tests/support/ScreenReader.h"
#include "tests/support/VelocorPanel.h"

#include "tests/support/InstalledSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

inline const QString userWindowTitle = QStringLiteral("Anwenderverwaltung");
inline const QString runManagementTitle = QStringLiteral("Laufauswertung");
inline const QString questionTitle = QStringLiteral("Bestätigung");
inline const QString informationTitle = QStringLiteral("Information");
inline const QString accessHistoryTitle = QStringLiteral("Anmeldehistorie");
inline const QString saveDialogTitle = QStringLiteral("Speichern unter");
inline const QString workspaceTitle = QStringLiteral("Arbeitsbereichverwaltung");

// The windows of a stacking order as xprop tells it, from the bottom up, by the ids that
// xdotool gives them.
inline QStringList stackedWindowsIn(const QString& told)
{
    QStringList windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (const QRegularExpressionMatch& window : id.globalMatch(told.section(u'#', 1)))
        windows << QString::number(window.captured().toUInt(nullptr, 16));
    return windows;
}

class TLoggedOnDesktopFixture : public TDesktopProgramFixture
{
protected:
    explicit TLoggedOnDesktopFixture(int budget) : TDesktopProgramFixture(budget) {}

    // For an effect that a window shows at once; a loaded machine may take seconds.
    static constexpr int effectMs = 15000;
    static inline const QString ownPassword = QStringLiteral("Zentri#fuge7");
    static inline const QString toolButton = QStringLiteral("push button");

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

    // The texts of the labels among the objects.
    static QStringList labels(const std::vector<TAccessibleObject>& objects)
    {
        QStringList texts;
        for (const TAccessibleObject& object : objects) {
            if (object.role == QStringLiteral("label"))
                texts << object.name;
        }
        return texts;
    }

    // The administrator's first log-on ends in the change of the initial password; then the
    // program is ended with him logged on.
    void giveTheAdministratorAPassword()
    {
        const TInstallationSettings settings = installedSettings();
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
            typeText(text);
        }
        key(QStringLiteral("Return"));
        ASSERT_TRUE(
            waitUntil(atMostEvery(100, [&] { return xServer().windowsNamed(title).isEmpty(); }), effectMs))
            << title.toStdString() << " stayed";
    }

    // The account's configuration asks for the automatic log-off after 30 s, with its warning.
    void shortenTheAutomaticLogOff() const
    {
        QFile file(dataFolder() + QStringLiteral("Quorlane.config"));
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

    // The start of a person who has a password of his own: the name is offered, the password
    // typed once Bridgmar's window has come up beside the dialog.
    void startAndLogOn(const std::optional<QProcessEnvironment>& with = std::nullopt)
    {
        startProgram(with);
        shownApplication.reset();
        ASSERT_FALSE(waitForWindow(bridgmarTitle).isEmpty()) << "Bridgmar did not come up";
        ASSERT_NO_FATAL_FAILURE(typeInto(logOnTitle, {ownPassword}));
        ASSERT_FALSE(waitForWindow(mainTitle).isEmpty());
    }

    // Strg+R in the main window, until Bridgmar has started a Velocor per centrifuge on the
    // bus.
    void startCommunication() const
    {
        const QString main = waitForWindow(mainTitle);
        ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+r")); },
                                [&] { return xServer().windowsNamed(velocorTitle).size() == 2; },
                                desktop.deadline(), 8000))
            << "communication did not start";
    }

    // Strg+O in the main window, until the log-on command is offered again.
    void logOffWithKeys(const QString& main) const
    {
        const bool loggedOff = repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+o")); },
                                           [&] { return toolButtonEnabled(QStringLiteral("Anmelden")); },
                                           desktop.deadline(), 4000);
        if (!loggedOff)
            saveScreenPicture(xServer(), QStringLiteral("log-off"));
        ASSERT_TRUE(loggedOff) << "visible windows: \""
                               << xServer().visibleWindowTitles().join(QStringLiteral("\", \"")).toStdString()
                               << '"';
    }

    bool toolButtonEnabled(const QString& name) const
    {
        const std::optional<TAccessibleObject> button = findShowing(mainTitle, name, toolButton);
        return button && button->enabled;
    }

    void endLoggedOnProgram(QProcess& program)
    {
        const QString main = waitForWindow(mainTitle);
        QString question;
        ASSERT_TRUE(repeatUntil(
            [&] { pressInWindow(main, QStringLiteral("ctrl+x")); },
            [&] { return !(question = xServer().windowsNamed(questionTitle).value(0)).isEmpty(); },
            desktop.deadline(), 4000));
        ASSERT_TRUE(desktop.pressUntilGone(question, QStringLiteral("j")));
        ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, effectMs));
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The first window of that title that shows within `ms`; empty when none did.
    QString windowWithin(const QString& title, int ms) const
    {
        const QDeadlineTimer within(ms);
        return desktop.waitForWindow(title, [&] { return within.hasExpired(); });
    }

    QString keyboardWindow() const
    {
        return xServer().xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    }

    bool keyboardComesTo(const QString& title) const
    {
        return waitUntil(atMostEvery(100, [&] { return keyboardWindow() == title; }), effectMs, 100);
    }

    // The windows as the window manager stacks them.
    QStringList stackedWindows() const
    {
        return stackedWindowsIn(
            xServer().xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
    }

    // Their titles.
    QStringList stackingOrder() const
    {
        QStringList titles;
        for (const QString& window : stackedWindows())
            titles << xServer().xdotool({QStringLiteral("getwindowname"), window});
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

    // The object of that name in the window clicked, once it shows and takes input, until
    // the effect shows.
    void clickUntil(const QString& title, const QString& name, const QString& role,
                    const std::function<bool()>& effect) const
    {
        std::optional<TAccessibleObject> found;
        ASSERT_TRUE(waitUntil(atMostEvery(500,
                                          [&] {
                                              found = findShowing(title, name, role);
                                              return found && found->enabled;
                                          }),
                              int(withinAMinute().remainingTime()), 100))
            << "no " << role.toStdString() << " " << name.toStdString() << " in " << title.toStdString();
        ASSERT_TRUE(repeatUntil([&] { click(*found); }, effect, withinAMinute(), 4000))
            << name.toStdString() << " did nothing";
    }

    // For a window or an effect of a click that never comes: a minute, on a loaded machine
    // too, within the test's budget.
    QDeadlineTimer withinAMinute() const
    {
        return QDeadlineTimer(std::min<qint64>(60000, desktop.deadline().remainingTime()));
    }

    // A tool button of the main window, clicked until the effect shows.
    void clickToolButton(const QString& name, const std::function<bool()>& effect) const
    {
        clickUntil(mainTitle, name, toolButton, effect);
    }

    // An item of a menu of the main window's menu bar, chosen with the mouse until the
    // window of that title shows.
    void chooseMenuItem(const QString& menu, const QString& item, const QString& opened) const
    {
        giveKeyboard(waitForWindow(mainTitle));
        const std::optional<TAccessibleObject> menuTitle = waitForObject(mainTitle, menu);
        ASSERT_TRUE(menuTitle) << "no menu " << menu.toStdString();
        ASSERT_TRUE(repeatUntil(
            [&] {
                if (!xServer().windowsNamed(opened).isEmpty())
                    return;
                click(*menuTitle);
                if (const auto shown = waitForObject(mainTitle, item, QStringLiteral("menu item")))
                    click(*shown);
            },
            [&] { return !xServer().windowsNamed(opened).isEmpty(); }, withinAMinute(), 4000))
            << opened.toStdString() << " did not open";
    }

    // Strg+M in the main window, the history searched and its save dialog opened.
    void openTheAccessHistorysSaveDialog() const
    {
        const QString main = waitForWindow(mainTitle);
        ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+m")); },
                                [&] { return !xServer().windowsNamed(accessHistoryTitle).isEmpty(); },
                                desktop.deadline(), 4000));
        ASSERT_NO_FATAL_FAILURE(clickUntil(accessHistoryTitle, QStringLiteral("Suchen"), toolButton, [&] {
            return findShowing(accessHistoryTitle, QStringLiteral("Speichern"), toolButton)
                .value_or(TAccessibleObject{})
                .enabled;
        }));
        ASSERT_NO_FATAL_FAILURE(clickUntil(accessHistoryTitle, QStringLiteral("Speichern"), toolButton, [&] {
            return !xServer().windowsNamed(saveDialogTitle).isEmpty();
        }));
    }

    std::unique_ptr<TScreenReader> reader;
    mutable std::optional<TAccessibleObject> shownApplication;

private:
    static inline const QString applicationName = QStringLiteral("Quorlane");
};
