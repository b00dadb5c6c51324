// Runs the database refuses while another connection holds its lock, as a person at the
// desktop meets them with the real programs: the warning that says so stands in front of
// run management without taking its keyboard and names the run, stays in sight while the
// person clicks into the program's windows and gives way to the dialogs opened after it,
// and the end of the program that would lose a run keeps running when Enter answers its
// question.  What the windows say is read as a screen reader reads it, where they stand as
// the window manager stacks them; pictures of the screen go to the build tree.
#include "tests/e2e/windows/VelocorRunFixture.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/KeptRunFiles.h"
#include "tests/support/ScreenPictures.h"

#include "data/RegistryHandlerClass.h"
#include "platform/RegistryStore.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Logged on, a run keyed in at a Velocor and its store refused under the lock, on two loaded
// cores; the rest is for inputs given again.
constexpr int warningBudgetMs = 420000;
const QString warningTitle = QStringLiteral("Warning");
const QString messageTitle = QStringLiteral("Systemmeldung");
const QString instrumentsTitle = QStringLiteral("Geräteverwaltung");

class RunStorageWarning : public TVelocorRunFixture
{
protected:
    RunStorageWarning() : TVelocorRunFixture(warningBudgetMs) {}

    // Logged on and communication started with the first Velocor.
    void communicateWithTheFirstVelocor()
    {
        startAndLogOn();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(startCommunicationAndWaitForItsStart());
        // Read from the X server by another program, which a loaded machine may not answer
        // at the first try.
        std::vector<TVelocorWindow> velocors;
        ASSERT_TRUE(waitUntil(
            atMostEvery(300, [&] { return !(velocors = velocorWindows(xServer())).empty(); }), effectMs, 100))
            << "no Velocor; stacked from the bottom: " << stackingOrder().join(u',').toStdString();
        velocor = velocors.front();
    }

    // And a run turning at it.
    void startARun()
    {
        ASSERT_NO_FATAL_FAILURE(communicateWithTheFirstVelocor());
        ASSERT_NO_FATAL_FAILURE(keyInARunAndStartIt(velocor));
    }

    // The catalogue names a profile file that the program folder lacks, so the run's curves
    // go unchecked and a message says so; a lock that keeps readers out too, held from the
    // product's entry to the run's end, refuses its store.  `beforeTheLock` is done while the
    // Velocor asks for the product.
    void endARunUnderAReadersLock(const std::function<void()>& beforeTheLock = {})
    {
        {
            TSqliteConnection catalogue;
            ASSERT_TRUE(catalogue.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite));
            ASSERT_TRUE(catalogue.execute(QStringLiteral("UPDATE SETUP_TYPES SET PROFILE_DATA = 'Fehlt.prf' WHERE "
                                                         "DEVICETYPE_ID = (SELECT ID FROM DEVICE_TYPES WHERE NAME = "
                                                         "'Velocor K4')")));
        }
        ASSERT_NO_FATAL_FAILURE(communicateWithTheFirstVelocor());
        ASSERT_NO_FATAL_FAILURE(pressUntil(velocor, onKey, QStringLiteral("Off")));
        ASSERT_NO_FATAL_FAILURE(waitForDisplay(velocor, QStringLiteral("Produktcode")));
        if (beforeTheLock) {
            ASSERT_NO_FATAL_FAILURE(beforeTheLock());
        }
        lock = std::make_unique<THeldDatabaseLock>(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock->isHeld());
        ASSERT_NO_FATAL_FAILURE(keyInARunAndStartIt(velocor));
        ASSERT_NO_FATAL_FAILURE(quickStop(velocor));
        ASSERT_NO_FATAL_FAILURE(openLid(velocor));
    }

    // Started and logged on with a file in the folder of kept runs that the program did not
    // seal, which the warning names from the start: the warning, once its text shows.
    void startWithTheWarningUp(QString& warning)
    {
        ASSERT_EQ(plantKeptRunLookalikes(keptRunFolder(dataFolder()), 1).size(), 1);
        startAndLogOn();
        ASSERT_FALSE(HasFatalFailure());
        warning = windowWithin(warningTitle, 3 * effectMs);
        ASSERT_FALSE(warning.isEmpty()) << "no warning";
        ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return !warningText().isEmpty(); }), effectMs, 100));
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

    // The window's client area on the screen.
    QRect placeOf(const QString& window) const
    {
        static const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
        const QStringList at = positionOf(window).split(u',');
        const QRegularExpressionMatch match =
            size.match(xServer().xdotool({QStringLiteral("getwindowgeometry"), window}));
        if (at.size() != 2 || !match.hasMatch())
            return {};
        return {at[0].toInt(), at[1].toInt(), match.captured(1).toInt(), match.captured(2).toInt()};
    }

    // The window's frame on the screen, title bar and borders included.
    QRect framedPlaceOf(const QString& window) const
    {
        const QRect client = placeOf(window);
        const QStringList frame =
            xServer()
                .xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                .section(u'=', 1)
                .split(u',');
        if (frame.size() != 4)
            return client;
        return client.adjusted(-frame[0].trimmed().toInt(), -frame[2].trimmed().toInt(),
                               frame[1].trimmed().toInt(), frame[3].trimmed().toInt());
    }

    // The titles of the windows that the window manager stacks above the window and that
    // cover part of it; "not stacked" when it stacks no such window.
    QStringList windowsCovering(const QString& window) const
    {
        const QStringList stacked = stackedWindows();
        const qsizetype at = stacked.indexOf(window);
        if (at < 0)
            return {QStringLiteral("not stacked")};
        const QRect place = placeOf(window);
        QStringList covering;
        for (qsizetype above = at + 1; above < stacked.size(); ++above) {
            if (framedPlaceOf(stacked[above]).intersects(place))
                covering << xServer().xdotool({QStringLiteral("getwindowname"), stacked[above]});
        }
        return covering;
    }

    // Whether the window of that title shows whole, once it does: nothing stacked above it
    // covers any of it.
    ::testing::AssertionResult showsWhole(const QString& title) const
    {
        const QString window = waitForWindow(title);
        QStringList covering;
        if (waitUntil(atMostEvery(300, [&] { return (covering = windowsCovering(window)).isEmpty(); }),
                      effectMs, 100))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << title.toStdString() << " is covered by " << covering.join(u',').toStdString()
               << "; stacked from the bottom: " << stackingOrder().join(u',').toStdString();
    }

    // The buttons of the window of that title that the warning covers: it stands above that
    // window and over them.
    QStringList buttonsTheWarningCovers(const QString& title) const
    {
        const QString warning = waitForWindow(warningTitle);
        const QStringList stacked = stackedWindows();
        if (stacked.indexOf(warning) < stacked.indexOf(waitForWindow(title)))
            return {};
        const QRect place = framedPlaceOf(warning);
        QStringList covered;
        for (const TAccessibleObject& o : showingIn(title)) {
            if (o.role == toolButton && reader->extents(o).intersects(place))
                covered << o.name;
        }
        return covered;
    }

    // Whether the warning, once it has given way to the window of that title, opened after
    // it, covers none of its buttons and shows whole itself.
    ::testing::AssertionResult givesWayTo(const QString& title) const
    {
        QStringList covered;
        if (waitUntil(atMostEvery(300, [&] { return (covered = buttonsTheWarningCovers(title)).isEmpty(); }),
                      effectMs, 100))
            return showsWhole(warningTitle);
        return ::testing::AssertionFailure()
               << "the warning covers " << covered.join(u',').toStdString() << " of " << title.toStdString()
               << "; stacked from the bottom: " << stackingOrder().join(u',').toStdString();
    }

    // The place the registry keeps for the workspace window: its frame's top left corner.
    void keepTheWorkspaceWindowAt(const QPoint& place) const
    {
        TRegistryStore registry(desktop.folder("XDG_CONFIG_HOME") +
                                QStringLiteral("/Kestrova/Quorlane Plus.reg"));
        const QString workspace = TRegistryHandler::productKey.toString() + QStringLiteral("\\Workspace");
        for (const char* name : {"WndTop", "WndLeft"})
            ASSERT_TRUE(registry.value(workspace, QLatin1String(name))) << "no " << name << " kept";
        ASSERT_TRUE(
            registry.write({{workspace, QStringLiteral("WndTop"), TRegistryValue::ofInteger(place.y())},
                            {workspace, QStringLiteral("WndLeft"), TRegistryValue::ofInteger(place.x())}}));
    }

    // Whether the window manager stacks `upper` above each of `lower`, once it does.
    ::testing::AssertionResult stackedAbove(const QString& upper, const QStringList& lower) const
    {
        const auto above = [&] {
            const QStringList stacked = stackingOrder();
            const qsizetype at = stacked.lastIndexOf(upper);
            return at >= 0 && std::all_of(lower.begin(), lower.end(), [&](const QString& title) {
                       const qsizetype below = stacked.indexOf(title);
                       return below >= 0 && below < at;
                   });
        };
        if (waitUntil(atMostEvery(200, above), effectMs, 100))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "stacked from the bottom: " << stackingOrder().join(u',').toStdString();
    }

    // A point of the place that the warning, with its title bar, leaves free.
    std::optional<QPoint> pointBesideTheWarning(const QRect& place) const
    {
        const QRect target = place.adjusted(6, 6, -6, -6);
        const QRect warning = placeOf(waitForWindow(warningTitle)).adjusted(-10, -40, 10, 10);
        for (const QPoint point : {target.center(), target.topLeft(), target.bottomLeft(), target.topRight(),
                                   target.bottomRight(), QPoint(target.center().x(), target.top()),
                                   QPoint(target.center().x(), target.bottom())}) {
            if (!warning.contains(point))
                return point;
        }
        return std::nullopt;
    }

    // A click into the window where the warning leaves it free, as a person clicks into the
    // window she works in: on its first object of that role, or anywhere in it without one.
    void clickInto(const QString& title, const QString& role = {})
    {
        QRect place = placeOf(waitForWindow(title));
        if (!role.isEmpty()) {
            std::optional<TAccessibleObject> target;
            ASSERT_TRUE(waitUntil(atMostEvery(300,
                                              [&] {
                                                  target = findShowing(title, {}, role);
                                                  return target.has_value();
                                              }),
                                  effectMs, 100))
                << "no " << role.toStdString() << " in " << title.toStdString();
            place = reader->extents(*target);
        }
        const std::optional<QPoint> point = pointBesideTheWarning(place);
        ASSERT_TRUE(point) << "the warning covers all of " << title.toStdString();
        xServer().xdotool({QStringLiteral("mousemove"), QString::number(point->x()), QString::number(point->y()),
                           QStringLiteral("click"), QStringLiteral("1")});
    }

    // Whether the first line of the text viewer's message lies wholly where it shows its text:
    // inside the viewer and clear of its scroll bars.
    ::testing::AssertionResult showsItsWholeFirstLine(const QString& title) const
    {
        const std::optional<TAccessibleObject> memo = findShowing(title, {}, QStringLiteral("text"));
        if (!memo)
            return ::testing::AssertionFailure() << "no text in " << title.toStdString();
        const QString text = reader->text(*memo);
        const qsizetype lineEnd = text.indexOf(u'\n');
        const QRect last = reader->characterExtents(*memo, int((lineEnd < 0 ? text.size() : lineEnd) - 1));
        const QRect shown = reader->extents(*memo);
        QStringList covering;
        for (const TAccessibleObject& bar : showingIn(title)) {
            if (bar.role == QStringLiteral("scroll bar") && reader->extents(bar).intersects(last))
                covering << describe(QStringLiteral("scroll bar"), reader->extents(bar));
        }
        if (!last.isEmpty() && shown.contains(last) && covering.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the first line \"" << text.left(lineEnd).toStdString() << "\" ends at "
               << describe(QStringLiteral("its last character"), last).toStdString() << " in "
               << describe(QStringLiteral("the viewer"), shown).toStdString() << " "
               << covering.join(u' ').toStdString();
    }

    TVelocorWindow velocor;
    std::unique_ptr<THeldDatabaseLock> lock;
};

// Every order in which the window manager stacks the windows, as it tells them from its
// start on, each from the bottom up by window id: what a person may see for a moment too.
class TStackingSpy
{
public:
    explicit TStackingSpy(const TPrivateXServer& server)
    {
        spy.start(QStringLiteral("xprop"),
                  {QStringLiteral("-display"), server.display(), QStringLiteral("-root"),
                   QStringLiteral("-spy"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    }
    ~TStackingSpy() { stopProcess(spy); }

    bool isSpying() { return spy.waitForStarted(); }

    // The orders told so far.
    QList<QStringList> orders()
    {
        told += spy.readAllStandardOutput();
        QList<QByteArray> lines = told.split('\n');
        // The last one is not whole yet.
        lines.removeLast();
        QList<QStringList> all;
        for (const QByteArray& line : lines) {
            if (const QStringList order = stackedWindowsIn(QString::fromLatin1(line)); !order.isEmpty())
                all << order;
        }
        return all;
    }

private:
    QProcess spy;
    QByteArray told;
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
    // keyboard the warning then leaves where it is: the store waits briefly for the lock first.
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

// A lock that keeps readers out too is held from the product's entry to the run's end: the
// run's store is refused.  The catalogue names a profile file for the run's product that the
// program folder lacks; the message that says so comes without the keyboard, beside the
// warning, with its whole first line in sight.  The lock lifted, the warning stays in sight
// while the person works, and covers none of the buttons of the windows opened after it: run
// management, after two clicks into its list, and the run's "Information" opened over it
// (which Escape closes), the instrument window and "Programminfo" clicked into; a "Speichern
// unter" opened after it shows whole, and speaks German of the files it lists.
TEST_F(RunStorageWarning, StaysInSightWhileThePersonWorksAndGivesWayToDialogsOpenedAfterIt)
{
    QFile list(dataFolder() + QStringLiteral("Altliste.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.close();
    ASSERT_NO_FATAL_FAILURE(endARunUnderAReadersLock());

    const QString message = windowWithin(messageTitle, 3 * effectMs);
    ASSERT_FALSE(message.isEmpty()) << "nobody was told of the missing profile file";
    ASSERT_FALSE(windowWithin(warningTitle, 3 * effectMs).isEmpty()) << "no warning";
    ASSERT_TRUE(waitForObject(messageTitle, {}, QStringLiteral("text")));
    saveScreenPicture(xServer(), QStringLiteral("curves-message"));
    EXPECT_TRUE(showsItsWholeFirstLine(messageTitle));
    const QRect messagePlace = placeOf(message);
    const QRect warningPlace = placeOf(waitForWindow(warningTitle));
    EXPECT_FALSE(messagePlace.intersects(warningPlace))
        << describe(messageTitle, messagePlace).toStdString() << " covers "
        << describe(warningTitle, warningPlace).toStdString();
    for (const QString& unasked : {messageTitle, warningTitle})
        EXPECT_NE(keyboardWindow().toStdString(), unasked.toStdString()) << "took the keyboard";

    // Once the lock is lifted the run is stored; the message is closed.
    lock.reset();
    ASSERT_TRUE(waitUntil(atMostEvery(500, [&] { return warningText().contains(QStringLiteral("doch gespeichert")); }),
                          3 * effectMs, 100))
        << warningText().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickUntil(messageTitle, QStringLiteral("Schließen"), toolButton,
                                       [&] { return xServer().windowsNamed(messageTitle).isEmpty(); }));

    // Run management: two clicks into its list, the run's information opened after it.
    ASSERT_NO_FATAL_FAILURE(chooseMenuItem(QStringLiteral("Auswertung"),
                                           QStringLiteral("Zentrifugationsdaten"), runManagementTitle));
    EXPECT_TRUE(givesWayTo(runManagementTitle));
    const auto runListed = [&] {
        const std::vector<TAccessibleObject> shown = showingIn(runManagementTitle);
        return std::any_of(shown.begin(), shown.end(), [](const TAccessibleObject& o) {
            return o.role == QStringLiteral("cell") && !o.name.isEmpty();
        });
    };
    ASSERT_NO_FATAL_FAILURE(
        clickUntil(runManagementTitle, QStringLiteral("Suchen"), toolButton, atMostEvery(500, runListed)));
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        ASSERT_NO_FATAL_FAILURE(clickInto(runManagementTitle, QStringLiteral("cell")));
        EXPECT_TRUE(givesWayTo(runManagementTitle));
    }
    saveScreenPicture(xServer(), QStringLiteral("run-management-clicked"));
    // The run chosen (a click on a chosen row takes it back), its information opened.
    const auto informationOffered = [&] {
        return findShowing(runManagementTitle, QStringLiteral("Information"), toolButton)
            .value_or(TAccessibleObject{})
            .enabled;
    };
    ASSERT_TRUE(repeatUntil([&] { clickInto(runManagementTitle, QStringLiteral("cell")); },
                            atMostEvery(300, informationOffered), desktop.deadline(), 3000))
        << "no run could be chosen";
    ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Information"), toolButton, [&] {
        return !xServer().windowsNamed(informationTitle).isEmpty();
    }));
    EXPECT_TRUE(givesWayTo(informationTitle));
    EXPECT_TRUE(givesWayTo(runManagementTitle));
    saveScreenPicture(xServer(), QStringLiteral("run-information"));
    const QDeadlineTimer escapeTried(effectMs);
    const bool closedByEscape = desktop.pressUntilGone(waitForWindow(informationTitle), QStringLiteral("Escape"),
                                                       [&] { return escapeTried.hasExpired(); }) &&
                                xServer().windowsNamed(informationTitle).isEmpty();
    EXPECT_TRUE(closedByEscape) << "Escape did not close the run's information";
    if (!closedByEscape) {
        ASSERT_NO_FATAL_FAILURE(clickUntil(informationTitle, QStringLiteral("Schließen"), toolButton,
                                           [&] { return xServer().windowsNamed(informationTitle).isEmpty(); }));
    }
    ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Schließen"), toolButton,
                                       [&] { return xServer().windowsNamed(runManagementTitle).isEmpty(); }));

    // A click into the instrument window and into "Programminfo".
    const struct
    {
        QString menu;
        QString item;
        QString title;
        QString clickedRole;
    } windowsClickedInto[] = {
        {QStringLiteral("Verwaltung"), QStringLiteral("Geräte"), instrumentsTitle, QStringLiteral("table")},
        {QStringLiteral("Hilfe"), QStringLiteral("Programminfo"), informationTitle, {}},
    };
    for (const auto& opened : windowsClickedInto) {
        SCOPED_TRACE(opened.title.toStdString());
        ASSERT_NO_FATAL_FAILURE(chooseMenuItem(opened.menu, opened.item, opened.title));
        ASSERT_NO_FATAL_FAILURE(clickInto(opened.title, opened.clickedRole));
        EXPECT_TRUE(givesWayTo(opened.title));
        saveScreenPicture(xServer(), opened.item + QStringLiteral("-clicked"));
        ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(opened.title), QStringLiteral("Escape")));
    }

    // "Speichern unter" from the access history and the warning beside it both show whole;
    // once the dialog is closed the warning still covers nothing of the access history.
    ASSERT_NO_FATAL_FAILURE(openTheAccessHistorysSaveDialog());
    EXPECT_TRUE(waitForObject(saveDialogTitle, QStringLiteral("Altliste.csv")));
    EXPECT_TRUE(showsWhole(saveDialogTitle));
    EXPECT_TRUE(showsWhole(warningTitle));
    saveScreenPicture(xServer(), QStringLiteral("save-dialog"));
    QStringList shown;
    for (const TAccessibleObject& o : showingIn(saveDialogTitle))
        shown << o.name;
    for (const QString& german : {QStringLiteral("0 Bytes"), QStringLiteral("CSV-Dokument")})
        EXPECT_TRUE(shown.contains(german)) << german.toStdString() << " not in " << shown.join(u'|').toStdString();
    ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(saveDialogTitle), QStringLiteral("Escape")));
    EXPECT_TRUE(givesWayTo(accessHistoryTitle));
}

// The run ends while instrument management is open, its curves unchecked and its store
// refused: the message that says so stands above instrument management, and double clicks into
// it never put instrument management above the warning, not even for a moment.  The lock
// lifted, run management and its "Speichern unter" are opened after the message: they stand
// above it, the dialog whole, and a mouse click on "Abbrechen" closes it; meanwhile the
// warning shows whole beside the dialog, and covers nothing of run management, opened after
// it too, once the dialog is answered.
TEST_F(RunStorageWarning, DialogsOpenedAfterTheCurvesMessageStandAboveItAndClicksIntoItBuryNothing)
{
    // Opened while the database can be read, and open while the run is keyed in and ends.
    ASSERT_NO_FATAL_FAILURE(endARunUnderAReadersLock(
        [&] { chooseMenuItem(QStringLiteral("Verwaltung"), QStringLiteral("Geräte"), instrumentsTitle); }));
    const QString message = windowWithin(messageTitle, 3 * effectMs);
    ASSERT_FALSE(message.isEmpty()) << "nobody was told of the unchecked curves";
    const QString warning = windowWithin(warningTitle, 3 * effectMs);
    ASSERT_FALSE(warning.isEmpty()) << "no warning";
    const QString instruments = waitForWindow(instrumentsTitle);
    EXPECT_TRUE(stackedAbove(messageTitle, {instrumentsTitle}));
    EXPECT_TRUE(stackedAbove(warningTitle, {instrumentsTitle}));
    saveScreenPicture(xServer(), QStringLiteral("over-instrument-management"));

    TStackingSpy spy(xServer());
    ASSERT_TRUE(spy.isSpying());
    constexpr int doubleClicks = 5;
    for (int tried = 1; tried <= doubleClicks; ++tried) {
        SCOPED_TRACE(tried);
        const std::optional<QPoint> point = pointBesideTheWarning(placeOf(message));
        ASSERT_TRUE(point) << "the warning covers the message";
        xServer().xdotool({QStringLiteral("mousemove"), QString::number(point->x()),
                           QString::number(point->y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                           QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
                           QStringLiteral("1")});
        // The message takes the clicks, and the keyboard with them.
        EXPECT_TRUE(keyboardComesTo(messageTitle))
            << "the keyboard is with " << keyboardWindow().toStdString();
        EXPECT_TRUE(stackedAbove(warningTitle, {instrumentsTitle}));
    }
    saveScreenPicture(xServer(), QStringLiteral("message-double-clicked"));
    const QList<QStringList> orders = spy.orders();
    EXPECT_FALSE(orders.isEmpty()) << "the window manager told no order";
    const qsizetype buried = std::count_if(orders.begin(), orders.end(), [&](const QStringList& order) {
        return order.indexOf(instruments) > order.indexOf(warning);
    });
    EXPECT_EQ(buried, 0) << "of " << orders.size()
                         << " orders told, these stacked instrument management above the warning";
    ASSERT_TRUE(desktop.pressUntilGone(instruments, QStringLiteral("Escape")));

    // The lock lifted, the run is stored; run management lists it.
    lock.reset();
    ASSERT_TRUE(waitUntil(
        atMostEvery(500, [&] { return warningText().contains(QStringLiteral("doch gespeichert")); }),
        3 * effectMs, 100))
        << warningText().toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseMenuItem(QStringLiteral("Auswertung"),
                                           QStringLiteral("Zentrifugationsdaten"), runManagementTitle));
    EXPECT_TRUE(stackedAbove(runManagementTitle, {messageTitle}));
    ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Suchen"), toolButton, [&] {
        return findShowing(runManagementTitle, QStringLiteral("Speichern"), toolButton)
            .value_or(TAccessibleObject{})
            .enabled;
    }));
    ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Speichern"), toolButton,
                                       [&] { return !xServer().windowsNamed(saveDialogTitle).isEmpty(); }));
    const std::optional<TAccessibleObject> cancel =
        waitForObject(saveDialogTitle, QStringLiteral("Abbrechen"), toolButton);
    ASSERT_TRUE(cancel) << "no Abbrechen";
    EXPECT_TRUE(stackedAbove(saveDialogTitle, {runManagementTitle, messageTitle}));
    EXPECT_TRUE(showsWhole(saveDialogTitle));
    EXPECT_TRUE(showsWhole(warningTitle));
    saveScreenPicture(xServer(), QStringLiteral("save-dialog-over-the-message"));

    click(*cancel);
    const bool closedByClick = waitUntil(
        atMostEvery(200, [&] { return xServer().windowsNamed(saveDialogTitle).isEmpty(); }), effectMs, 100);
    EXPECT_TRUE(closedByClick) << "a click on Abbrechen did not close the dialog";
    if (!closedByClick) {
        ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(saveDialogTitle), QStringLiteral("Escape")));
    }
    EXPECT_TRUE(givesWayTo(runManagementTitle));
    saveScreenPicture(xServer(), QStringLiteral("save-dialog-answered"));
}

// With the warning up, the person is logged off by the time-out.  "Anmelden" opens the log-on
// dialog where the warning lies: it stands above the warning, whole, with the keyboard, and
// once logged on the warning is in front of the main window again.
TEST_F(RunStorageWarning, TheLogOnDialogAfterAnAutomaticLogOffStandsAboveTheWarning)
{
    ASSERT_NO_FATAL_FAILURE(shortenTheAutomaticLogOff());
    ASSERT_EQ(plantKeptRunLookalikes(keptRunFolder(dataFolder())).size(), 30);
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    const QString warning = windowWithin(warningTitle, 3 * effectMs);
    ASSERT_FALSE(warning.isEmpty()) << "no warning";

    // Left alone, the person is logged off.
    ASSERT_TRUE(waitUntil(atMostEvery(500, [&] { return !toolButtonEnabled(QStringLiteral("Anmelden")); }),
                          effectMs, 100));
    ASSERT_TRUE(waitUntil(atMostEvery(500, [&] { return toolButtonEnabled(QStringLiteral("Anmelden")); }),
                          2 * effectMs + 30000))
        << "nobody was logged off";
    ASSERT_NO_FATAL_FAILURE(clickToolButton(QStringLiteral("Anmelden"),
                                            [&] { return !xServer().windowsNamed(logOnTitle).isEmpty(); }));
    const QString logOn = waitForWindow(logOnTitle);
    ASSERT_TRUE(framedPlaceOf(warning).intersects(placeOf(logOn)))
        << describe(warningTitle, framedPlaceOf(warning)).toStdString() << " beside "
        << describe(logOnTitle, placeOf(logOn)).toStdString();
    EXPECT_TRUE(stackedAbove(logOnTitle, {warningTitle}));
    EXPECT_TRUE(showsWhole(logOnTitle));
    EXPECT_TRUE(keyboardComesTo(logOnTitle)) << "the keyboard is with " << keyboardWindow().toStdString();
    saveScreenPicture(xServer(), QStringLiteral("log-on-over-the-warning"));

    ASSERT_NO_FATAL_FAILURE(typeInto(logOnTitle, {ownPassword}));
    EXPECT_TRUE(stackedInOrder({mainTitle, warningTitle}));
    saveScreenPicture(xServer(), QStringLiteral("logged-on-again"));
}

// The warning, up since the start, moves beside the access history and its "Speichern
// unter", opened after it, which would cover it; once both are closed it stands where it
// stood before, in front of the main window.
TEST_F(RunStorageWarning, GoesBackToItsPlaceOnceTheWindowsItMovedBesideAreClosed)
{
    QString warning;
    ASSERT_NO_FATAL_FAILURE(startWithTheWarningUp(warning));
    const QRect before = placeOf(warning);

    ASSERT_NO_FATAL_FAILURE(openTheAccessHistorysSaveDialog());
    EXPECT_TRUE(showsWhole(saveDialogTitle));
    ASSERT_TRUE(showsWhole(warningTitle));
    ASSERT_NE(placeOf(warning), before) << "the windows did not cover the warning";
    saveScreenPicture(xServer(), QStringLiteral("beside-the-save-dialog"));

    ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(saveDialogTitle), QStringLiteral("Escape")));
    EXPECT_TRUE(givesWayTo(accessHistoryTitle));
    ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(accessHistoryTitle), QStringLiteral("Escape")));
    EXPECT_TRUE(waitUntil(atMostEvery(200, [&] { return placeOf(warning) == before; }), effectMs, 100))
        << describe(warningTitle, placeOf(warning)).toStdString() << ", before the windows "
        << describe(warningTitle, before).toStdString();
    EXPECT_TRUE(stackedInOrder({mainTitle, warningTitle}));
    saveScreenPicture(xServer(), QStringLiteral("windows-closed"));
}

// The warning, up since the start, stands in the screen's middle; "Programm / Arbeitsbereich"
// opens the workspace window at the place the registry keeps for it, with its buttons where
// the warning stands.  The warning gives way: it covers none of the window's buttons and stays
// in sight, and once the window is closed it stands where it stood, in front of the main
// window.
TEST_F(RunStorageWarning, GivesWayToTheWorkspaceWindowOpenedAtItsKeptPlace)
{
    // Its row of buttons across the middle of the 1600 x 1000 screen.
    ASSERT_NO_FATAL_FAILURE(keepTheWorkspaceWindowAt({636, 170}));
    QString warning;
    ASSERT_NO_FATAL_FAILURE(startWithTheWarningUp(warning));
    const QRect before = framedPlaceOf(warning);

    ASSERT_NO_FATAL_FAILURE(
        chooseMenuItem(QStringLiteral("Programm"), QStringLiteral("Arbeitsbereich"), workspaceTitle));
    const std::optional<TAccessibleObject> exportButton =
        waitForObject(workspaceTitle, QStringLiteral("Exportieren"), toolButton);
    ASSERT_TRUE(exportButton) << "no Exportieren";
    ASSERT_TRUE(reader->extents(*exportButton).intersects(before))
        << describe(QStringLiteral("Exportieren"), reader->extents(*exportButton)).toStdString()
        << " lies beside " << describe(warningTitle, before).toStdString();
    EXPECT_TRUE(givesWayTo(workspaceTitle));
    saveScreenPicture(xServer(), QStringLiteral("beside-the-workspace-window"));

    ASSERT_NO_FATAL_FAILURE(clickUntil(workspaceTitle, QStringLiteral("Fenster schließen"), toolButton,
                                       [&] { return xServer().windowsNamed(workspaceTitle).isEmpty(); }));
    EXPECT_TRUE(waitUntil(atMostEvery(200, [&] { return framedPlaceOf(warning) == before; }), effectMs, 100))
        << describe(warningTitle, framedPlaceOf(warning)).toStdString() << ", before the window "
        << describe(warningTitle, before).toStdString();
    EXPECT_TRUE(stackedInOrder({mainTitle, warningTitle}));
}

// Two runs end while the lock is held: the warning lists both in the order they ended, and once the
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
