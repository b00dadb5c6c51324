// The network status window: its list, the devices' events, the question about devices of
// another installation, and the network road started and stopped with it.
#include "tests/support/WindowPictures.h"
#include "tests/ui/network/NetworkWindowsFixture.h"

#include "comm/DeviceComThreadClass.h"
#include "comm/NetworkCommunicationClass.h"
#include "comm/NetworkDeviceClass.h"
#include "data/InstrumentManagerClass.h"
#include "platform/PostedMessage.h"
#include "ui/main/NetworkStatusWindow.h"

#include <QDeadlineTimer>
#include <QTableWidget>
#include <thread>

namespace {

// Fixture built on the network fixture. The window is created over the shared communication
// handler with a delay callback that records each requested wait in `delays` and pumps events
// instead of sleeping, so tests can check the waits without spending time.
class NetworkStatus : public NetworkWindowsFixture
{
protected:
    void SetUp() override
    {
        NetworkWindowsFixture::SetUp();
        // The window lives in a std::optional so it can be built after the base SetUp has prepared
        // CommunicationHandler.
        window.emplace(*CommunicationHandler, [this](int ms) {
            delays.push_back(ms);
            QCoreApplication::processEvents();
        });
    }

    void TearDown() override
    {
        // The window goes first, in the reverse order of construction, because it was built over
        // *CommunicationHandler, which the base TearDown stops and clears.
        window.reset();
        NetworkWindowsFixture::TearDown();
    }

    // Three devices listed; "C3" is of another installation.
    void listThreeDevices(bool automatic)
    {
        // The order used throughout is: size the list, add the entries, then show.
        // showAtSystemStartup receives `automatic`, which decides whether foreign devices lead to
        // a question.
        window->initializeProgressWindow(3);
        for (const auto& [id, serial] : {std::pair{11, "B2"}, std::pair{12, "A1"}, std::pair{13, "C3"}}) {
            const QString host = QStringLiteral("10.0.0.%1").arg(id);
            // Each listed instrument also gets a road device, so pendingRequests can find it by
            // id.
            addDevice(id, host);
            window->addInstrumentToList(host, QLatin1String(serial), id);
        }
        window->showAtSystemStartup(automatic);
    }

    void post(qint32 status, qint64 id)
    {
        // The status travels as the message's wParam and the instrument id as its lParam.
        // Processing events right away means the window has handled the message before `post`
        // returns.
        postWindowMessage(&*window, networkDeviceMessage, quint64(status), qint32(id));
        QCoreApplication::processEvents();
    }

    QString cell(int row, int column) const
    {
        // Rows never filled have no item, so they read as an empty string.
        const QTableWidgetItem* item = window->grid().item(row, column);
        return item ? item->text() : QString();
    }

    std::optional<TWndNetworkStatus> window;
    std::vector<int> delays;
};

// The grid has at least 10 rows, otherwise one more than the devices: 3 devices give 10 rows, 12
// give 13, 0 give 10.
TEST_F(NetworkStatus, TheGridHoldsTenRowsOrOneMoreThanTheDevices)
{
    struct Case
    {
        int devices;
        int rows;
    };
    for (const Case c : {Case{3, 10}, Case{8, 10}, Case{9, 10}, Case{12, 13}, Case{0, 10}}) {
        SCOPED_TRACE(c.devices);
        // Every case reuses the same window, so the counts hold only if initializeProgressWindow
        // starts the list afresh.
        window->initializeProgressWindow(c.devices);
        for (int i = 0; i < c.devices; ++i)
            window->addInstrumentToList(QStringLiteral("10.0.0.%1").arg(i), QStringLiteral("S%1").arg(i),
                                        i + 1);
        window->showAtSystemStartup(true);
        EXPECT_EQ(window->gridRowCount(), c.rows);
        int empty = 0;
        for (int row = 0; row < window->grid().rowCount(); ++row)
            empty += cell(row, 0).isEmpty() && cell(row, 2).isEmpty() ? 1 : 0;
        // Besides the device rows, exactly one row has text in column 0 or column 2. With 3
        // devices that leaves 10 - 1 - 3 = 6 rows empty in both columns.
        EXPECT_EQ(empty, c.rows - 1 - c.devices);
    }
}

// Serials decide the order. The two A1 entries come out as 1 then 4, ahead of B2 (2) and C3 (3).
TEST_F(NetworkStatus, TheListIsSortedBySerialNumberAndShowsUnknownFirst)
{
    window->initializeProgressWindow(4);
    window->addInstrumentToList(QStringLiteral("10.0.0.2"), QStringLiteral("B2"), 2);
    window->addInstrumentToList(QStringLiteral("10.0.0.1"), QStringLiteral("A1"), 1);
    window->addInstrumentToList(QStringLiteral("10.0.0.3"), QStringLiteral("C3"), 3);
    window->addInstrumentToList(QStringLiteral("10.0.0.4"), QStringLiteral("A1"), 4);
    window->showAtSystemStartup(false);
    std::vector<qint64> order;
    for (const TDisplayData& entry : window->entries())
        order.push_back(entry.instrumentId);
    EXPECT_EQ(order, (std::vector<qint64>{1, 4, 2, 3}));
    EXPECT_EQ(cell(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("B2"));
    // No event has arrived yet, so the status column reads "Unbekannt".
    EXPECT_EQ(cell(3, 2), QStringLiteral("Unbekannt"));
    EXPECT_TRUE(window->isVisible());
    // A startup show with four entries gives 245 pixels. Compare the 285 of the show from the
    // management window further down.
    EXPECT_EQ(window->height(), 245);
}

TEST_F(NetworkStatus, EventsChangeTheirEntryTextAndColourAndEndTheStartOnAFirstOutcome)
{
    listThreeDevices(true);
    struct Case
    {
        qint32 status;
        const char* text;
        TColor colour;
        bool done;
    };
    // Only 202, 203 and 204 count as an outcome that ends the start for the entry (`done`). 205
    // and 206 share their text and colour, and 211 leaves the text empty on white.
    const Case cases[] = {
        {201, "Verbinde", 0xCCFFFF, false},      {202, "Offline", 0xE3B48D, true},
        {203, "Online", 0xA4E4B1, true},         {204, "Aktiv", 0xF0AADF, true},
        {205, "Datentransfer", 0x90C0FA, false}, {206, "Datentransfer", 0x90C0FA, false},
        {208, "Ignoriert", 0xBFBFBF, false},     {209, "Angehalten", 0xDDCD93, false},
        {210, "Inkompatibel", 0x6582BA, false},  {211, "", 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The single entry is listed again for each case, so startDone begins false every time and
        // each status is judged on its own.
        window->initializeProgressWindow(1);
        window->addInstrumentToList(QStringLiteral("10.0.0.11"), QStringLiteral("B2"), 11);
        window->showAtSystemStartup(true);
        post(c.status, 11);
        EXPECT_EQ(window->entries()[0].status, c.status);
        EXPECT_EQ(window->entries()[0].startDone, c.done);
        EXPECT_EQ(cell(0, 2), QString::fromUtf8(c.text));
        // Colours are compared after windowsColor converts the TColor value.
        EXPECT_EQ(window->grid().item(0, 2)->background().color(), windowsColor(c.colour));
    }
    // An unlisted instrument changes nothing.
    post(202, 99);
    // The last case left status 211, and the event for unlisted id 99 does not move it.
    EXPECT_EQ(window->entries()[0].status, 211);
}

// With an automatic start, the foreign device (207 on 13) is marked for leaving alone without a
// question or a recorded wait. The start counts as completed once 11 and 12 have reported
// outcomes.
TEST_F(NetworkStatus, AtAnAutomaticStartForeignDevicesAreLeftAloneWithoutQuestionOrWait)
{
    listThreeDevices(true);
    post(202, 11);
    post(207, 13);
    EXPECT_TRUE(boxes.shown.empty());
    post(203, 12);
    EXPECT_TRUE(window->startSequenceIsCompleted());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(delays.empty());
    // Masking both bits checks that leave-alone alone is set and take-over is not. Device 11,
    // which is not foreign, gets neither bit.
    EXPECT_EQ(pendingRequests(13) & (nrbLeaveAlone | nrbTakeOver), quint32(nrbLeaveAlone));
    EXPECT_EQ(pendingRequests(11) & (nrbLeaveAlone | nrbTakeOver), 0u);
    // Asked once only.
    post(207, 13);
    EXPECT_TRUE(boxes.shown.empty());
}

// With a manual start, the question comes only once the last device that is not foreign reports an
// outcome (204 on 12). Before the question there is one decisionDelayMs wait. Yes maps to
// nrbTakeOver and No to nrbLeaveAlone.
TEST_F(NetworkStatus, AtAManualStartTheUserDecidesAfterAShortWait)
{
    for (const auto& [answer, decision] :
         {std::pair{TMessageAnswer::Yes, nrbTakeOver}, std::pair{TMessageAnswer::No, nrbLeaveAlone}}) {
        SCOPED_TRACE(int(answer));
        // Devices, real-time data, boxes and delays are cleared, so the second round lists ids 11
        // to 13 afresh and counts only its own boxes and waits.
        CommunicationHandler->clearNetworkDevices();
        RealtimeDataManager->clearRealtimeData();
        boxes.shown.clear();
        delays.clear();
        listThreeDevices(false);
        // The answer is queued before the events, because the box opens while a post is being
        // handled.
        boxes.answer(answer);
        post(207, 13);
        post(202, 11);
        // Device 12 has no outcome yet, so the question is held back.
        EXPECT_TRUE(boxes.shown.empty());
        post(204, 12);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Confirmation);
        EXPECT_EQ(boxes.shown[0].text,
                  QStringLiteral("Während der Initialisierung wurden Zentrifugen entdeckt, die\r\n"
                                 "von einer anderen Installation von Quorlane Plus verwaltet\r\n"
                                 "werden. Soll diese Installation nun die Kontrolle über diese\r\n"
                                 "Zentrifugen übernehmen?"));
        EXPECT_EQ(delays, std::vector<int>{TWndNetworkStatus::decisionDelayMs});
        EXPECT_EQ(pendingRequests(13) & (nrbLeaveAlone | nrbTakeOver), quint32(decision));
        EXPECT_EQ(pendingRequests(12) & (nrbLeaveAlone | nrbTakeOver), 0u);
    }
}

// A hidden window keeps updating its entries but asks nothing. The question comes when the window
// is opened from the instrument management. Answered No there, device 13 is marked for leaving
// alone.
TEST_F(NetworkStatus, AHiddenWindowAsksOnlyWhenOpenedFromTheInstrumentManagement)
{
    listThreeDevices(false);
    // closeWindowDelayed(true) asks for one closeDelayMs wait and hides the window.
    window->closeWindowDelayed(true);
    EXPECT_EQ(delays, std::vector<int>{TWndNetworkStatus::closeDelayMs});
    EXPECT_FALSE(window->isVisible());
    post(202, 11);
    post(202, 12);
    post(207, 13);
    // Entry 2 is C3 (id 13), so the hidden window has still recorded the foreign status.
    EXPECT_EQ(window->entries()[2].status, 207);
    EXPECT_TRUE(boxes.shown.empty());

    boxes.answer(TMessageAnswer::No);
    window->showFromManagerwindow();
    // The show from the management window is 285 pixels high, against 245 at startup.
    EXPECT_EQ(window->height(), 285);
    EXPECT_EQ(cell(2, 2), QStringLiteral("Fremdgerät"));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(pendingRequests(13) & nrbLeaveAlone, quint32(nrbLeaveAlone));
    // Saves a picture of the window in this state.
    EXPECT_TRUE(saveWindowPicture(*window, QStringLiteral("network-status-from-management")));
    window->BtnSchliessenClick();
    EXPECT_FALSE(window->isVisible());
}

// During a shutdown a foreign device brings no question. Once closeWindowDelayed(false) has run,
// road events after a restart no longer reach the entries.
TEST_F(NetworkStatus, DuringAStopAForeignDeviceAsksNothingAndTheWindowLetsGoOfTheEvents)
{
    listThreeDevices(false);
    window->showAtSystemShutdown();
    post(202, 11);
    post(202, 12);
    post(207, 13);
    EXPECT_TRUE(boxes.shown.empty());
    window->closeWindowDelayed(false);
    EXPECT_FALSE(window->isVisible());
    // No longer registered: the road's events do not reach it.
    CommunicationHandler->startCommunication();
    tick();
    // Entry 0 is A1 (id 12). It keeps the 202 posted before the close, even after the road has
    // ticked.
    EXPECT_EQ(window->entries()[0].status, 202);
}

// --- With the network road of this build ---

class NetworkStatusOnTheRoad : public NetworkStatus
{
protected:
    // Replaces the base's scripted devices with TDeviceComThread workers, keeping raw pointers in
    // `workers`. It then builds the road over the program's managers, the handler and this window,
    // with a wait callback that ticks the road until the condition holds and ignores its second
    // argument.
    void SetUp() override
    {
        NetworkStatus::SetUp();
        useWorkers([this](const QString& host) {
            auto created = std::make_unique<TDeviceComThread>(host);
            workers.push_back(created.get());
            return created;
        });
        road.emplace(TNetworkCommunicationLinks{*InstrumentManager, *RealtimeDataManager,
                                                *CommunicationHandler, *window,
                                                [this](const auto& done, int) { return tickUntil(done); }});
    }

    void TearDown() override
    {
        // The road is destroyed before the base teardown stops the handler and clears its devices.
        road.reset();
        NetworkStatus::TearDown();
    }

    // The workers have finished what they were handed, then the road ticks.
    void roadTick()
    {
        // A single ten-second deadline is shared by all workers. Once it expires, the tick fires
        // even if a worker is still busy.
        const QDeadlineTimer deadline(10000);
        for (const TDeviceComThread* worker : workers) {
            while (!worker->isDone() && !deadline.hasExpired())
                std::this_thread::yield();
        }
        timer->fire();
        QCoreApplication::processEvents();
        // Only changes are appended, so repeated ticks with the same status add one entry, not
        // many.
        if (shownSequence.isEmpty() || shownSequence.back() != shownStatus())
            shownSequence.append(shownStatus());
    }

    bool tickUntil(const std::function<bool()>& done)
    {
        // At most 200 ticks are run. The result is done() itself, so a condition never met reports
        // false.
        for (int i = 0; i < 200 && !done(); ++i)
            roadTick();
        return done();
    }

    QString shownStatus() const { return cell(0, 2); }

    std::vector<TDeviceComThread*> workers;
    std::optional<TNetworkCommunication> road;
    // The status cell as it changed from tick to tick.
    QStringList shownSequence;
};

TEST_F(NetworkStatusOnTheRoad, EachInstrumentConnectsGoesOfflineAndConnectsAgain)
{
    // startNetworkCommunication(false) fills the list and waits through the start; the window is
    // hidden again afterwards. During the start the status cell went from "Verbinde" to "Offline".
    road->startNetworkCommunication(false);
    EXPECT_EQ(cell(0, 0), QStringLiteral("M200-0001"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(shownSequence, QStringList({QStringLiteral("Verbinde"), QStringLiteral("Offline")}));
    // Hidden, it still follows the events.
    for (int i = 0; i < 60 && window->entries()[0].status != 201; ++i)
        roadTick();
    EXPECT_EQ(window->entries()[0].status, 201);
    window->showFromManagerwindow();
    EXPECT_EQ(shownStatus(), QStringLiteral("Verbinde"));
    EXPECT_TRUE(saveWindowPicture(*window, QStringLiteral("network-status")));
    window->BtnSchliessenClick();

    // Stopping shows "Angehalten" and hides the window again. Across start and stop, two
    // closeDelayMs waits have been recorded.
    road->stopNetworkCommunication();
    EXPECT_EQ(shownStatus(), QStringLiteral("Angehalten"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(delays, (std::vector<int>{TWndNetworkStatus::closeDelayMs, TWndNetworkStatus::closeDelayMs}));
}

} // namespace
