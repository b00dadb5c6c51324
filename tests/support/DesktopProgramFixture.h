#pragma once

// The real program on a desktop of the test's own: a private X server with a window manager
// (when one is installed), a fresh account whose data folder the first start installs, and
// the program started and ended there as a person does it.
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateDesktop.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

inline const QString mainTitle = QStringLiteral("Quorlane Plus V2.10.2 Demo");
inline const QString logOnTitle = QStringLiteral("Systemanmeldung");
inline const QString bridgmarTitle = QStringLiteral("Virtual Fieldbus Interface V2.1");

class TDesktopProgramFixture : public ::testing::Test
{
protected:
    explicit TDesktopProgramFixture(int budget) : budgetMs(budget) {}

    void SetUp() override
    {
        if (const QString missing = TPrivateDesktop::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(desktop.start(budgetMs)) << "Xvfb told no display";
        if (TPrivateDesktop::windowManagerInstalled()) {
            ASSERT_TRUE(desktop.startWindowManager()) << "the window manager did not start";
        }
        ASSERT_NO_FATAL_FAILURE(installDataFolder());
    }

    void TearDown() override
    {
        for (auto& program : programs)
            stopProcess(*program);
    }

    // The first start's question for the data folder, answered "Ja", and that program ended.
    void installDataFolder()
    {
        QProcess& first = startProgram();
        const QString question = waitForWindow(QStringLiteral("Warnung"));
        ASSERT_FALSE(question.isEmpty()) << "no data-folder question";
        ASSERT_TRUE(desktop.pressUntilGone(question, QStringLiteral("j")));
        ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty()) << "no log-on dialog";
        ASSERT_NO_FATAL_FAILURE(endProgram(first));
    }

    // With the desktop's environment unless another is given (see withLocale).
    QProcess& startProgram(const std::optional<QProcessEnvironment>& with = std::nullopt)
    {
        programs.push_back(std::make_unique<QProcess>());
        EXPECT_TRUE(desktop.startProgram(*programs.back(), with.value_or(desktop.programEnvironment())));
        return *programs.back();
    }

    // The desktop's environment with no locale variable but LANG, set to `lang` unless that
    // is empty: a machine whose locale is that one, or none.
    QProcessEnvironment withLocale(const QString& lang) const
    {
        QProcessEnvironment changed = desktop.programEnvironment();
        for (const QString& variable : changed.keys()) {
            if (variable == QLatin1String("LANG") || variable.startsWith(QLatin1String("LC_")))
                changed.remove(variable);
        }
        if (!lang.isEmpty())
            changed.insert(QStringLiteral("LANG"), lang);
        return changed;
    }

    // Cancels the log-on and ends the program with its menu's key, as a person would.
    void endProgram(QProcess& program)
    {
        const QString logOn = waitForWindow(logOnTitle);
        ASSERT_FALSE(logOn.isEmpty());
        ASSERT_TRUE(desktop.pressUntilGone(logOn, QStringLiteral("Escape")));
        const QString main = waitForWindow(mainTitle);
        ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+x")); },
                                [&] { return program.state() == QProcess::NotRunning; }, desktop.deadline(),
                                4000));
        EXPECT_EQ(program.exitCode(), 0);
    }

    void key(const QString& keys) const { xServer().xdotool({QStringLiteral("key"), keys}); }
    void typeText(const QString& text) const
    {
        xServer().xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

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

    QString waitForWindow(const QString& title) const { return desktop.waitForWindow(title); }

    // The account's data folder, with the slash, and its database.
    QString dataFolder() const { return desktop.folder("XDG_DATA_HOME") + QStringLiteral("/Quorlane Plus/"); }
    QString databaseFile() const { return dataFolder() + QStringLiteral("Quorlane.data"); }

    // "x,y" of the window's client area on the screen.
    QString positionOf(const QString& window) const
    {
        static const QRegularExpression position(QStringLiteral("Position: (-?\\d+,-?\\d+)"));
        return position.match(xServer().xdotool({QStringLiteral("getwindowgeometry"), window})).captured(1);
    }

    const TPrivateXServer& xServer() const { return desktop.xServer(); }

    // The whole test's, from the start of the desktop.
    const int budgetMs;
    TPrivateDesktop desktop;
    std::vector<std::unique_ptr<QProcess>> programs;
};
