// A real Meridane on a private X server, started as the network road starts it, walked by
// a person through loading, the run, unloading and the result codes: touch keys clicked
// with the mouse, barcodes chosen from its pop-up menu with the keyboard.  The screen it
// shows is read from its window's role (xprop).
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateXServer.h"

#include "comm/BroadcastKey.h"
#include "virtual/meridane/MeridaneScreensClass.h"
#include "virtual/meridane/MeridaneStateMachineClass.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Meridane;

namespace {

// The pop-up menu's groups, in menu order.
enum TMenuGroup
{
    mainsSwitch,
    userBarcodes,
    processBarcodes,
    sampleBarcodes,
    runResultBarcodes,
    sampleResultBarcodes,
    specialBarcodes,
};

constexpr int budgetMs = 240000;
// Where the picture lies in the window.
constexpr int pictureMargin = 5;
const QString host = QStringLiteral("10.0.0.7");

class MeridaneRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString missing = TPrivateXServer::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            GTEST_SKIP() << "xprop is not installed";
        deadline = QDeadlineTimer(budgetMs);
        ASSERT_TRUE(xServer.start(deadline)) << "Xvfb told no display";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), xServer.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Its exit code counts: the leak check of a sanitized build ignores the system
        // libraries' leaks there as here.
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=" QUORLANE_LSAN_SUPPRESSIONS));
        meridane.setProcessEnvironment(environment);
        meridane.start(programPath(QStringLiteral("meridane")),
                       {QStringLiteral("%1,7,%2").arg(starter.handle()).arg(host)});
        ASSERT_TRUE(meridane.waitForStarted());
        ASSERT_TRUE(waitForWindows([&] { return !(window = mainWindow()).isEmpty(); }))
            << "no window \"" << host.toStdString() << "\" showed";
    }

    void TearDown() override
    {
        if (meridane.state() != QProcess::NotRunning)
            stopProcess(meridane);
    }

    QStringList windowsOfMeridane(const QStringList& condition = {}) const
    {
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(meridane.processId())};
        if (!condition.isEmpty())
            arguments << QStringLiteral("--all") << condition;
        return xServer.xdotool(arguments).split(u'\n', Qt::SkipEmptyParts);
    }

    QString mainWindow() const
    {
        return windowsOfMeridane({QStringLiteral("--name"), u'^' + QRegularExpression::escape(host) + u'$'})
            .value(0);
    }

    QString shownScreen() const
    {
        // WM_WINDOW_ROLE(STRING) = "PicGmp..."
        const QString property =
            xServer.xprop({QStringLiteral("-id"), window, QStringLiteral("WM_WINDOW_ROLE")});
        const qsizetype quote = property.indexOf(u'"');
        return quote < 0 ? QString() : property.mid(quote + 1).chopped(1);
    }

    bool shows(const QString& picture) const { return shownScreen() == picture; }

    // Qt names a pop-up menu, which has no title, after the program.
    int menusShown() const
    {
        int menus = 0;
        for (const QString& id : windowsOfMeridane())
            menus +=
                xServer.xdotool({QStringLiteral("getwindowname"), id}) == QLatin1String("Meridane") ? 1 : 0;
        return menus;
    }

    bool waitForWindows(const std::function<bool()>& done) const
    {
        return waitUntil(atMostEvery(150, done), int(deadline.remainingTime()), 100);
    }

    // Waits for the screen, which may come after a time-out of the screen before it.
    void expectScreen(const QString& picture) const
    {
        ASSERT_TRUE(waitForWindows([&] { return shows(picture); }))
            << "Meridane did not show " << picture.toStdString() << " but " << shownScreen().toStdString();
    }

    void click(QPoint inPicture) const
    {
        xServer.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                         QString::number(inPicture.x() + pictureMargin),
                         QString::number(inPicture.y() + pictureMargin), QStringLiteral("click"),
                         QStringLiteral("1")});
    }

    // The centre of the key of that event on the picture.
    static QPoint keyOf(const QString& picture, int event)
    {
        for (const TScreenPicture& screen : screenPictures()) {
            for (const TTouchArea& area : screen.areas) {
                if (screen.name == picture && area.event == event)
                    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
            }
        }
        ADD_FAILURE() << "no key " << event << " on " << picture.toStdString();
        return {};
    }

    // The key on the screen shown, clicked again only while that screen stays.
    void touch(const QString& from, int event, const QString& to) const
    {
        expectScreen(from);
        ASSERT_TRUE(repeatUntil(
            [&] {
                if (shows(from))
                    click(keyOf(from, event));
            },
            [&] { return !shows(from); }, deadline))
            << "the key " << event << " on " << from.toStdString() << " was not taken";
        expectScreen(to);
    }

    // The menu opens with a right click; the keyboard goes down to the group, into it and
    // down to the item (disabled items are passed over).  Given again from the start while
    // the screen stays and the menu has closed.
    void choose(const QString& from, TMenuGroup group, int item, const QString& to) const
    {
        expectScreen(from);
        while (shows(from)) {
            ASSERT_TRUE(waitForWindows([&] { return menusShown() == 0; })) << "a menu stayed open";
            ASSERT_TRUE(repeatUntil(
                [&] {
                    xServer.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                     QStringLiteral("125"), QStringLiteral("200"), QStringLiteral("click"),
                                     QStringLiteral("3")});
                },
                [&] { return menusShown() > 0; }, deadline))
                << "the menu did not open";
            keys(QStringList(group + 1, down));
            giveKeyToMenus(QStringLiteral("Right"), [&] { return menusShown() == 2; });
            keys(QStringList(item, down));
            giveKeyToMenus(QStringLiteral("Return"), [&] { return menusShown() == 0; });
            waitForWindows([&] { return !shows(from) || menusShown() == 0; });
            if (shows(from))
                qInfo("the choice in Meridane's menu was not taken: given again");
        }
        expectScreen(to);
    }

    void keys(const QStringList& names) const
    {
        if (!names.isEmpty())
            xServer.xdotool(
                QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} << names);
    }

    void giveKeyToMenus(const QString& key, const std::function<bool()>& effect) const
    {
        repeatUntil(
            [&] {
                if (menusShown() > 0)
                    keys({key});
            },
            [&] { return effect() || menusShown() == 0; }, deadline);
    }

    static inline const QString down = QStringLiteral("Down");

    QDeadlineTimer deadline;
    TPrivateXServer xServer;
    TMessageInbox starter;
    QProcess meridane;
    QString window;
};

// One input of the walk: a touch key (`item` -1) or a menu item, given on the screen
// `from`; `to` is the screen it leads to, which may come after time-outs of others.
struct TStep
{
    const char* from;
    int keyOrGroup;
    int item;
    const char* to;
};

QString screen(const char* name)
{
    return QStringLiteral("PicGmp") + QLatin1String(name);
}

TEST_F(MeridaneRun, AWholeRunFromSwitchingOnToTheResultsAndTheEndByItsStarter)
{
    const TStep walk[] = {
        {"DeviceIsSwitchedOff", mainsSwitch, 0, "ProcessNotStarted"},
        {"ProcessNotStarted", evStartProcess, -1, "BarcodeUserLoading"},
        {"BarcodeUserLoading", userBarcodes, 0, "BarcodeProcessAfterUser"},
        {"BarcodeProcessAfterUser", processBarcodes, 0, "BarcodeProduct1"},
        {"BarcodeProduct1", sampleBarcodes, 0, "BarcodeProduct2"},
        {"BarcodeProduct2", sampleBarcodes, 1, "BarcodeProduct3"},
        {"BarcodeProduct3", specialBarcodes, 2, "BarcodeComplete"},
        {"BarcodeComplete", evBack, -1, "MainScreenBeforeClosingDoor"},
        // Door closed and started: the door moves, the run goes and ends on its own.
        {"MainScreenBeforeClosingDoor", evCloseDoorAndStart, -1, "MainScreenCompleted"},
        {"MainScreenCompleted", evStart, -1, "BarcodeUserOpenDoor"},
        {"BarcodeUserOpenDoor", userBarcodes, 0, "BarcodeNoResultEntered"},
        // Only one sample item is left to choose a sample's result with.
        {"BarcodeNoResultEntered", sampleBarcodes, 0, "BarcodeSampleResultSelected"},
        {"BarcodeSampleResultSelected", sampleResultBarcodes, 0, "BarcodeSampleResultEntered"},
        {"BarcodeSampleResultEntered", runResultBarcodes, 0, "BarcodeResultComplete"},
    };
    for (const TStep& step : walk) {
        if (step.item < 0)
            touch(screen(step.from), step.keyOrGroup, screen(step.to));
        else
            choose(screen(step.from), TMenuGroup(step.keyOrGroup), step.item, screen(step.to));
        ASSERT_FALSE(HasFatalFailure()) << "at " << step.from;
    }
    // The end screen goes back to loading by its key or by its time-out.
    if (shows(screen("BarcodeResultComplete")))
        click(keyOf(screen("BarcodeResultComplete"), evBack));
    expectScreen(screen("BarcodeUserLoading"));

    // The program that started it ends it.
    starter.send(0, quint32(BroadcastKey::EndDeviceProgram));
    ASSERT_TRUE(
        waitUntil([&] { return meridane.state() == QProcess::NotRunning; }, int(deadline.remainingTime())));
    EXPECT_EQ(meridane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(meridane.exitCode(), 0) << meridane.readAllStandardError().toStdString();
}

} // namespace
