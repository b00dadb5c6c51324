// The panel and detail windows of network centrifuges: bound to the template's network
// instrument, fed by the real-time data's notices, placed on a grid the test plays.
#include "tests/support/WindowPictures.h"
#include "tests/ui/network/NetworkWindowsFixture.h"

#include "comm/DeviceErrorMessageHandlerClass.h"
#include "comm/NetworkDeviceClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "platform/DayCountDateTime.h"
#include "ui/main/CentrifugeRelease.h"
#include "ui/main/MeridaneDetailWindow.h"
#include "ui/main/MeridanePanelWindow.h"
#include "ui/main/OrvaneDetailWindow.h"
#include "ui/main/OrvanePanelWindow.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/UserPasswordWindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Each test gets one network instrument with a registered device, a password dialog and a text
// window. The links' callbacks record what the windows ask of their owner (cells, removal,
// selection, access errors) instead of acting on a real grid.
class NetworkDeviceWindows : public NetworkWindowsFixture
{
protected:
    void SetUp() override
    {
        NetworkWindowsFixture::SetUp();
        instrument = networkInstrumentId();
        addDevice(instrument, QStringLiteral("127.0.0.1"));
        // Built after the base setup and before any window, because links() hands out references
        // to both.
        password.emplace();
        textMessage.emplace();
    }

    void TearDown() override
    {
        // Windows go first, while the dialogs and managers they reference still exist. A QPointer
        // whose window already deleted itself yields null, and deleting null does nothing.
        delete panel.data();
        delete detail.data();
        textMessage.reset();
        password.reset();
        NetworkWindowsFixture::TearDown();
    }

    // The callbacks capture this, so every window built from these links must be gone before the
    // fixture is; TearDown sees to that.
    TNetworkWindowLinks links()
    {
        return TNetworkWindowLinks{*RealtimeDataManager,
                                   *CommunicationHandler,
                                   *InstrumentManager,
                                   *UserManager,
                                   *ProductManager,
                                   *ConfigurationHandler,
                                   *RegistryHandler,
                                   *DeviceErrorMessageHandler,
                                   *password,
                                   *textMessage,
                                   [this](qint32 event) { accessErrors.push_back(event); },
                                   [this](int, int, int& row, int& column) {
                                       // With no free cell the callback returns false and the
                                       // window keeps the position it already has, as the test
                                       // without a cell checks.
                                       if (!freeCell)
                                           return false;
                                       // The pair is read as (row, column). The default {1, 2} is
                                       // therefore row 1, column 2, which is why the first panel
                                       // test expects x = 2 widths and y = 1 height.
                                       row = freeCell->first;
                                       column = freeCell->second;
                                       return true;
                                   },
                                   [this](int column, int row) { clearedCells.emplace_back(row, column); },
                                   [this](QWidget*) { ++panelsRemoved; },
                                   [this](qint64 id) { selected.push_back(id); },
                                   [this](QWidget*) { ++detailsReleased; }};
    }

    TNetworkPanelWindow& openPanel()
    {
        // The instrument is bound before show, and show is where the tests see the panel take its
        // cell and register.
        panel = new TWndPanelMeridane(links());
        panel->setInstrumentIdForWindow(instrument);
        panel->show();
        return *panel;
    }

    TNetworkDetailWindow& openDetail()
    {
        detail = new TWndDetailOrvane(links());
        detail->setInstrumentIdForWindow(instrument);
        detail->show();
        return *detail;
    }

    // A status answer of the device; the notice it posts is handled.
    void report(const QByteArray& json)
    {
        // The status update posts a notice. processEvents delivers it, so the windows have updated
        // by the time the test asserts.
        ASSERT_TRUE(RealtimeDataManager->updateDeviceStatus(json, instrument));
        QCoreApplication::processEvents();
    }

    void reportLocked(bool locked)
    {
        // The result of the lock update is not checked, unlike the status report.
        RealtimeDataManager->updateLockState(locked ? R"({"locked":true})" : R"({"locked":false})",
                                             instrument);
        QCoreApplication::processEvents();
    }

    static QByteArray status(const QByteArray& inner)
    {
        // Wraps inner members in a status object with a fixed device name and state 8, which the
        // state table shows as "Bereit". The inner text must start and end without a comma.
        return R"({"deviceName":"M","state":8,)" + inner + "}";
    }

    qint64 instrument = 0;
    std::optional<TWndPassword> password;
    std::optional<TWndTextMessage> textMessage;
    std::optional<std::pair<int, int>> freeCell = std::pair{1, 2};
    std::vector<std::pair<int, int>> clearedCells;
    std::vector<qint32> accessErrors;
    std::vector<qint64> selected;
    int panelsRemoved = 0;
    int detailsReleased = 0;
    // QPointer turns null once a closed window deletes itself, which lets tests check the deletion
    // and lets TearDown skip it.
    QPointer<TNetworkPanelWindow> panel;
    QPointer<TNetworkDetailWindow> detail;
};

TEST_F(NetworkDeviceWindows, APanelTakesAFreeCellFollowsItsInstrumentAndGivesTheCellBack)
{
    TNetworkPanelWindow& shown = openPanel();
    // Column 2 and row 1 of the default free cell, times the window's own size.
    EXPECT_EQ(shown.pos(), QPoint(2 * shown.width(), 1 * shown.height()));
    EXPECT_TRUE(shown.isRegistered());
    TInstrumentInformation information;
    information.ID = instrument;
    ASSERT_TRUE(InstrumentManager->getInstrument(information));
    // Without a configured style, the caption shows the serial number, like style 0 in the caption
    // test.
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Fabriknummer: ") + information.SERIAL_NUMBER);

    report(status(R"("actualValues":{"rpm":3950,"processingTime":3725,"temperature":4},)"
                  R"("setValues":{"rpm":4000,"processingTime":600,"temperature":4})"));
    EXPECT_EQ(shown.Data1Header->text(), QStringLiteral("Drehzahl"));
    EXPECT_EQ(shown.Data1Value->text(), QStringLiteral("3950"));
    EXPECT_EQ(shown.Data2Header->text(), QStringLiteral("Laufzeit"));
    // A processing time of 3725 seconds is shown as hours, minutes and seconds: 3600 + 120 + 5
    // gives 01:02:05.
    EXPECT_EQ(shown.Data2Value->text(), QStringLiteral("01:02:05"));
    EXPECT_EQ(shown.Data3Header->text(), QStringLiteral("Temperatur"));
    EXPECT_EQ(shown.Data3Value->text(), QStringLiteral("4"));
    EXPECT_EQ(shown.LabStatusMessage->text(), QStringLiteral("Bereit"));
    EXPECT_TRUE(saveWindowPicture(shown, QStringLiteral("network-panel")));

    // Hidden and shown again, it keeps its cell.
    shown.hide();
    // Offering a different cell before showing again proves the panel asks for a cell only once
    // and keeps column 2, row 1.
    freeCell = std::pair{3, 0};
    shown.show();
    EXPECT_EQ(shown.column(), 2);
    EXPECT_EQ(shown.row(), 1);

    shown.FormActivate();
    // Activating the panel reports its instrument through the selection callback.
    EXPECT_EQ(selected, std::vector<qint64>{instrument});
    shown.close();
    // close only schedules deletion; running the deferred deletes destroys the panel, which gives
    // back cell (1, 2) once and reports one removal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(clearedCells, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(panelsRemoved, 1);
}

TEST_F(NetworkDeviceWindows, APanelWithoutAFreeCellStaysWhereItIsAndStillShowsLockAndError)
{
    freeCell.reset();
    panel = new TWndPanelOrvane(links());
    panel->move(7, 9);
    panel->setInstrumentIdForWindow(instrument);
    panel->show();
    // Without a cell the panel stays at 7, 9 but still registers.
    EXPECT_EQ(panel->pos(), QPoint(7, 9));
    EXPECT_TRUE(panel->isRegistered());
    reportLocked(true);
    EXPECT_TRUE(panel->BtnUnlockCentrifuge->isVisible());
    report(status(R"("error":{"code":12,"timestamp":"2026-03-05T08:30:15"})"));
    EXPECT_EQ(panel->LabStatusMessage->text(), QStringLiteral("FEHLER AKTIV"));
    delete panel.data();
    // A panel that never took a cell gives none back when deleted.
    EXPECT_TRUE(clearedCells.empty());
}

TEST_F(NetworkDeviceWindows, TheSetValuesChooseRcfAndAceAndAnErrorGivesWayToTheState)
{
    TNetworkPanelWindow& shown = openPanel();
    TNetworkDetailWindow& large = openDetail();
    // An RCF program: the RCF tile even when the device also reports rpm.
    report(status(
        R"("actualValues":{"rcf":2900,"rpm":3950,"aceValue":{"predecimal":1,"decimal":25,"exponent":3},)"
        R"("temperature":22},)"
        R"("setValues":{"rcf":3000,"aceValue":{"predecimal":2,"decimal":5,"exponent":7},"temperature":20,)"
        R"("slowStartEnabled":true,"accelerationProfile":3,"decelerationProfile":9,"brakeOffSpeed":500},)"
        R"("error":{"code":12,"timestamp":"2026-03-05T08:30:15"})"));
    // rpm read after rcf makes an rpm record of the actual values; the set values decide.
    EXPECT_EQ(shown.Data1Header->text(), QStringLiteral("RZB Wert"));
    // The set values name rcf, so the RCF tile is used even though rpm is read after rcf in the
    // actual values.
    EXPECT_EQ(shown.Data1Value->text(), QStringLiteral("2900"));
    EXPECT_EQ(shown.Data2Header->text(), QStringLiteral("ACE Wert"));
    // The ACE value is built as predecimal, decimal, then a two-digit exponent: 1, 25, 3 becomes
    // "1.25e03". The set value 2, 5, 7 becomes "2.05e07", so the decimal is padded to two digits.
    EXPECT_EQ(shown.Data2Value->text(), QStringLiteral("1.25e03"));
    EXPECT_EQ(large.Data1Header->text(), QStringLiteral("RZB Wert"));
    EXPECT_EQ(large.Data1Unit->text(), QStringLiteral("xg"));
    EXPECT_EQ(large.Data1Setvalue->text(), QStringLiteral("3000"));
    EXPECT_EQ(large.Data2Header->text(), QStringLiteral("ACE Wert"));
    EXPECT_TRUE(large.Data2Unit->text().isEmpty());
    EXPECT_EQ(large.Data2Setvalue->text(), QStringLiteral("2.05e07"));
    EXPECT_EQ(large.Data3Setvalue->text(), QStringLiteral("20"));
    // Acceleration profile 3 shows as "3", deceleration profile 9 as "max", and a brake-off speed
    // of 500 as "500".
    EXPECT_EQ(large.Data4Value->text(), QStringLiteral("3"));
    EXPECT_EQ(large.Data5Value->text(), QStringLiteral("max"));
    EXPECT_EQ(large.Data6Value->text(), QStringLiteral("500"));
    for (TNetworkDeviceWindow* window :
         {static_cast<TNetworkDeviceWindow*>(&shown), static_cast<TNetworkDeviceWindow*>(&large)}) {
        // The error in the same report puts "FEHLER AKTIV" and the message button on both windows.
        EXPECT_EQ(window->LabStatusMessage->text(), QStringLiteral("FEHLER AKTIV"));
        EXPECT_TRUE(window->BtnShowMessage->isVisible());
    }
    EXPECT_TRUE(saveWindowPicture(large, QStringLiteral("network-detail-error")));

    // Hold mode: the run time counts with "HOLD" as its set value.
    report(status(R"("actualValues":{"rpm":1000,"processingTime":59},"setValues":{"rpm":1000})"));
    // With rpm and no processing time among the set values, the run time counts up and its set
    // value reads "HOLD".
    EXPECT_EQ(large.Data1Header->text(), QStringLiteral("Drehzahl"));
    EXPECT_EQ(large.Data1Unit->text(), QStringLiteral("rpm"));
    EXPECT_EQ(large.Data2Header->text(), QStringLiteral("Laufzeit"));
    EXPECT_EQ(large.Data2Value->text(), QStringLiteral("00:00:59"));
    EXPECT_EQ(large.Data2Setvalue->text(), QStringLiteral("HOLD"));
    // Without a brake-off speed the tile reads "aus".
    EXPECT_EQ(large.Data6Value->text(), QStringLiteral("aus"));
    for (TNetworkDeviceWindow* window :
         {static_cast<TNetworkDeviceWindow*>(&shown), static_cast<TNetworkDeviceWindow*>(&large)}) {
        // A report without an error brings both windows back to the state text and hides the
        // message button.
        EXPECT_EQ(window->LabStatusMessage->text(), QStringLiteral("Bereit"));
        EXPECT_FALSE(window->BtnShowMessage->isVisible());
    }
}

TEST_F(NetworkDeviceWindows, TheStateTextNeedsASingleKnownBit)
{
    TNetworkPanelWindow& shown = openPanel();
    struct Case
    {
        qint32 state;
        const char* text;
    };
    // Single listed bits map to their texts, and two different bits map to "Deckel offen". No bit,
    // an unlisted bit, two bits together, or the sign bit all give "Unbekannter Zustand".
    const Case cases[] = {
        {0x2, "Deckel offen"},
        {0x40000000, "Deckel offen"},
        {0x8, "Bereit"},
        {0x100, "Beschleunigung"},
        {0x200, "Enddrehzahl erreicht"},
        {0x4000000, "Bremsphase"},
        {0x8000, "Zentrifugenfehler"},
        {0x80000, "Kein Rotor"},
        {0x400000, "Lauf abgeschlossen"},
        {0x1000000, "Stopp betätigt"},
        {0x2000000, "Lauf abgebrochen"},
        {0x1, "Unbekannter Zustand"},
        {0x8 | 0x10, "Unbekannter Zustand"},
        {0, "Unbekannter Zustand"},
        {qint32(0x80000000), "Unbekannter Zustand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Built by hand rather than with status(), because that helper fixes the state at 8.
        report(R"({"deviceName":"M","state":)" + QByteArray::number(c.state) + "}");
        EXPECT_EQ(shown.LabStatusMessage->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(NetworkDeviceWindows, TheDetailLooksUpTheProgramOnlyWhenItChanges)
{
    TNetworkDetailWindow& large = openDetail();
    EXPECT_EQ(large.LabProgramName->text(), QStringLiteral("Kein Programm"));
    const qint64 program = ProductManager->getProductIdByBarcode(QStringLiteral("PRG001"));
    ASSERT_NE(program, 0);
    report(status(R"("programId":)" + QByteArray::number(program)));
    EXPECT_EQ(large.LabProgramName->text(), ProductManager->getProductScreenName(program));
    // The same program again is not looked up: what the label shows stays.
    large.LabProgramName->setText(QStringLiteral("gezeigt"));
    report(status(R"("programId":)" + QByteArray::number(program)));
    EXPECT_EQ(large.LabProgramName->text(), QStringLiteral("gezeigt"));
    // Program id 0 returns the label to "Kein Programm".
    report(status(R"("programId":0)"));
    EXPECT_EQ(large.LabProgramName->text(), QStringLiteral("Kein Programm"));

    // Offline, and the program's name comes back with the next status.
    report(status(R"("programId":)" + QByteArray::number(program)));
    // Going offline clears the values and the status text and puts "OFFLINE" in the program label.
    // The next status with the same program id looks the name up again.
    RealtimeDataManager->markDeviceOffline(instrument);
    QCoreApplication::processEvents();
    EXPECT_EQ(large.LabProgramName->text(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(large.Data1Value->text().isEmpty());
    EXPECT_TRUE(large.LabStatusMessage->text().isEmpty());
    report(status(R"("programId":)" + QByteArray::number(program)));
    EXPECT_EQ(large.LabProgramName->text(), ProductManager->getProductScreenName(program));

    large.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred delete of the closed detail fires the release callback once.
    EXPECT_EQ(detailsReleased, 1);
}

TEST_F(NetworkDeviceWindows, OfflineThePanelShowsOnlyThatAndHidesItsButtons)
{
    TNetworkPanelWindow& shown = openPanel();
    reportLocked(true);
    report(status(R"("actualValues":{"rpm":3950})"));
    RealtimeDataManager->markDeviceOffline(instrument);
    QCoreApplication::processEvents();
    // Offline, the panel shows only "OFFLINE" and hides the unlock button even though the device
    // was reported locked.
    EXPECT_EQ(shown.Data1Value->text(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(shown.Data2Value->text().isEmpty());
    EXPECT_TRUE(shown.LabStatusMessage->text().isEmpty());
    EXPECT_FALSE(shown.BtnUnlockCentrifuge->isVisible());
    EXPECT_FALSE(shown.BtnShowMessage->isVisible());

    // A window opened while the device is offline starts offline.
    TNetworkDetailWindow& large = openDetail();
    // A detail opened after the device went offline starts in the offline view.
    EXPECT_EQ(large.LabProgramName->text(), QStringLiteral("OFFLINE"));
}

TEST_F(NetworkDeviceWindows, TheCaptionFollowsTheDeviceNameStyle)
{
    TInstrumentInformation information;
    information.ID = instrument;
    ASSERT_TRUE(InstrumentManager->getInstrument(information));
    const QString expected[] = {QStringLiteral("Fabriknummer: ") + information.SERIAL_NUMBER,
                                QStringLiteral("Bezeichnung: ") + information.DESCRIPTION,
                                QStringLiteral("IP Adresse: ") + information.IP_ADDRESS};
    // Styles 0 to 2 index the expected captions. Each pass applies the edited configuration and
    // reads the caption of a freshly opened detail.
    for (std::int8_t style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        TProgramConfiguration edited;
        edited.assign(ConfigurationHandler->getConfiguration());
        edited.setDeviceNameStyle(style);
        ConfigurationHandler->applyConfiguration(edited);
        // Deletes the previous pass's detail; on the first pass the pointer is null and nothing
        // happens.
        delete detail.data();
        EXPECT_EQ(openDetail().windowTitle(), expected[style]);
    }
}

TEST_F(NetworkDeviceWindows, TheErrorTextNamesTheCentrifugeTheTimeAndTheError)
{
    TNetworkPanelWindow& shown = openPanel();
    report(status(R"("error":{"code":7,"timestamp":"2026-03-05T08:30:15"})"));
    shown.BtnShowMessage->click();
    TInstrumentInformation information;
    information.ID = instrument;
    ASSERT_TRUE(InstrumentManager->getInstrument(information));
    TStatusInformation reported;
    ASSERT_TRUE(RealtimeDataManager->getDeviceStatus(reported, instrument));
    QString errorText;
    DeviceErrorMessageHandler->getErrorMessage(7, errorText, instrument);
    EXPECT_FALSE(errorText.isEmpty());
    // The text window gets three lines: a sentence with the instrument's description and the error
    // time formatted with the registry's date and time formats, an empty line, and the code padded
    // to two digits before the handler's text, so code 7 becomes "E07: ".
    EXPECT_EQ(
        textMessage->lines(),
        QStringList({QStringLiteral("An Zentrifuge \"%1\" ist am %2 um %3 der folgende Fehler aufgetreten:")
                         .arg(information.DESCRIPTION,
                              formatDateTime(RegistryHandler->getFormatDate(), reported.error.timestamp),
                              formatDateTime(RegistryHandler->getFormatTime(), reported.error.timestamp)),
                     QString(), QStringLiteral("E07: ") + errorText}));
    EXPECT_TRUE(textMessage->isVisible());
}

// --- Releasing a locked centrifuge ---

class NetworkCentrifugeRelease : public NetworkDeviceWindows
{
protected:
    void SetUp() override
    {
        NetworkDeviceWindows::SetUp();
        // The two stored users differ only by the extra bit 0x1000000, and the user without it is
        // the one logged on. Setup ends with a locked device and a visible unlock button.
        storeLogOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1"), 0x20);
        storeLogOnUser(QStringLiteral("mitrecht"), QStringLiteral("Mit#Recht1"), 0x20 | 0x1000000);
        ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1")));
        openPanel();
        reportLocked(true);
        ASSERT_TRUE(panel->BtnUnlockCentrifuge->isVisible());
    }

    void enter(const QString& name, const QString& secret)
    {
        // Queues a scripted answer for the next password dialog. It checks the dialog's mode,
        // fills in the credentials and confirms.
        dialogs.answer([name, secret](QDialog& shown) {
            auto& dialog = static_cast<TWndPassword&>(shown);
            EXPECT_EQ(dialog.dialogMode(), PasswordDialogMode::centrifugeRelease);
            dialog.EdUserName->setText(name);
            dialog.EdPassword->setText(secret);
            dialog.BtnOk->click();
        });
    }

    // True while an unlock request is pending for the instrument.
    bool unlockRequested() const { return (pendingRequests(instrument) & nrbUnlock) != 0; }
};

TEST_F(NetworkCentrifugeRelease, AUserWithTheRightUnlocksAtOnceAndTheNextLockStateDecidesTheButton)
{
    logOnAdministrator();
    panel->BtnUnlockCentrifuge->click();
    // The logged-on administrator releases without a password dialog. The request is made at once
    // and the button stays visible but disabled until the next lock state arrives.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(unlockRequested());
    EXPECT_FALSE(panel->BtnUnlockCentrifuge->isEnabled());
    EXPECT_TRUE(panel->BtnUnlockCentrifuge->isVisible());
    // Unlocked: hidden although it was disabled.
    reportLocked(false);
    // An unlocked state hides the button and leaves it disabled.
    EXPECT_FALSE(panel->BtnUnlockCentrifuge->isVisible());
    EXPECT_FALSE(panel->BtnUnlockCentrifuge->isEnabled());
}

TEST_F(NetworkCentrifugeRelease, AnotherUsersCredentialsWithTheRightReleaseAndMakeThatUserCurrent)
{
    enter(QStringLiteral("niemand"), QStringLiteral("falsch"));
    enter(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1"));
    enter(QStringLiteral("mitrecht"), QStringLiteral("Mit#Recht1"));
    panel->BtnUnlockCentrifuge->click();
    // The three queued answers are used in order, one dialog each. Only one access event and one
    // error box result, and the user of the last credentials becomes current, so the right holds
    // afterwards.
    EXPECT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(accessErrors, std::vector<qint32>{centrifugeReleaseAccessEvent});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Sie verfügen nicht über die notwendigen Rechte, um die\r\n"
                                                  "Sperre der Zentrifuge aufzuheben!"));
    EXPECT_TRUE(unlockRequested());
    EXPECT_TRUE(UserManager->hasRight(centrifugeReleaseRight));
}

TEST_F(NetworkCentrifugeRelease, CancelOrAnUnlockedDeviceRequestNothing)
{
    panel->BtnUnlockCentrifuge->click();
    // With nothing queued, the one dialog shown yields no credentials: nothing is requested and
    // the button stays enabled.
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(unlockRequested());
    EXPECT_TRUE(panel->BtnUnlockCentrifuge->isEnabled());

    reportLocked(false);
    logOnAdministrator();
    // Called directly because the button is hidden once the device is unlocked. Even for the
    // administrator, an unlocked device gets no unlock request.
    panel->BtnUnlockCentrifugeClick();
    EXPECT_FALSE(unlockRequested());
}

} // namespace
