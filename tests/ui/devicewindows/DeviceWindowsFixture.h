#pragma once

#include "comm/LegacyDataProcessing.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/FieldbusRunFixture.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/BusDeviceDetailClass.h"
#include "ui/main/BusDevicePanelClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/UserPasswordWindow.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPixmap>
#include <optional>

// The device configurations whose centrifuges have windows.
inline const QString vk2 = QStringLiteral("Velocor K2/Tarvex M");
inline const QString vk4 = QStringLiteral("Velocor K4/Velocor K7");
inline const QString tarvexS = QStringLiteral("Tarvex S/Tarvex L");

// A picture of the window for people to look at, in the build tree.
inline void savePicture(QWidget& window, const QString& name)
{
    EXPECT_TRUE(saveWindowPicture(window, name)) << name.toStdString();
}

// The installed program's run units with device records that the test fills as the poll
// fills them (status answers and value pages through the data units), and the device
// windows over them in a client area of the main window's kind.  Pictures of the windows
// go to the build tree.
class TDeviceWindowsFixture : public TFieldbusRunFixture
{
protected:
    void SetUp() override
    {
        TFieldbusRunFixture::SetUp();
        if (HasFatalFailure())
            return;
        clientArea.resize(900, 600);
        clientArea.show();
        fieldbus.attach(bus.devices, *links);
        for (tZentrifugendaten& record : bus.devices)
            record.softwareCompatible = true;
        manager.emplace(TDeviceWindowLinks{
            clientArea, fieldbus, *ConfigurationHandler, *UserManager, bagInput, textMessage, password,
            [this](qint32 event) {
                reportedAccessErrors << event;
                password.setResult(QDialog::Rejected);
            },
            [this](const tZentrifugendaten& device) { selectedDevices << device.busAddress; }});
    }

    void TearDown() override
    {
        manager.reset();
        fieldbus.detach();
        TFieldbusRunFixture::TearDown();
    }

    // Windows that were asked to close go once the event loop releases them.
    static void releaseClosedWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Another centrifuge of the device configuration, as the fieldbus start builds it.
    tZentrifugendaten& addCentrifuge(qint32 busAddress, const QString& configurationName)
    {
        tZentrifugendaten& record = bus.addDevice(busAddress);
        record.instrumentId = 100 + busAddress;
        record.description = QStringLiteral("Zentrifuge %1").arg(busAddress);
        record.serialNumber = QStringLiteral("SN-%1").arg(busAddress, 4, 10, QLatin1Char('0'));
        record.deviceConfig.NAME = configurationName;
        record.softwareCompatible = true;
        clearRunData(record);
        return record;
    }

    // A status answer with status words 2 and 1, through the data units' status steps.
    void answerStatus(tZentrifugendaten& record, quint16 word2, quint16 word1)
    {
        record.answerText = addressDigits(record) + "z0" + hex(word2) + hex(word1) + "00000000";
        ASSERT_TRUE(decodeDeviceErrors(*context, record));
        ASSERT_TRUE(decodeStatusFlags(record));
        updateLidState(record);
    }

    // A value page of group 0 (actual) or 1 (set).
    void takePage(tZentrifugendaten& record, int group, int index, quint32 value)
    {
        record.answerText = addressDigits(record) + "w0" + QByteArray::number(group) +
                            QByteArray::number(index, 16).toUpper() + "1" + hex(quint16(value >> 16)) +
                            hex(quint16(value));
        tValuePage page;
        ASSERT_TRUE(decodeValuePage(record, page));
        storeValuePage(*context, record, page, false);
    }
    // The 16-bit pages carry their value in the upper four digits.
    void takeWordPage(tZentrifugendaten& record, int group, int index, quint16 value)
    {
        takePage(record, group, index, quint32(value) << 16);
    }

    // A device that is on, with the lid closed, in the run-cycle step.
    void switchOn(tZentrifugendaten& record, qint32 step, quint16 word1 = readyBit)
    {
        answerStatus(record, 0, word1);
        record.cycleStep = step;
    }

    void logOnAdministrator()
    {
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder()))));
        ASSERT_TRUE(
            UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
        administratorPassword = settings.initialAdministratorPassword();
    }

    static constexpr quint16 readyBit = 1u << 10;
    static constexpr quint16 lidOpenBit = 1u << 11;
    static constexpr quint16 startLedBit = 1u << 2;

    QMdiArea clientArea;
    TFieldbusDeviceAccess fieldbus;
    TWndBeutelInput bagInput{fieldbus};
    TWndTextMessage textMessage;
    TWndPassword password;
    TScriptedModalDialogs dialogs;
    std::optional<TDeviceWindowManager> manager;
    QList<qint32> reportedAccessErrors;
    QList<qint32> selectedDevices;
    QString administratorPassword;

private:
    static QByteArray addressDigits(const tZentrifugendaten& record)
    {
        return QByteArray::number(record.busAddress, 16).rightJustified(2, '0');
    }
    static QByteArray hex(quint16 value)
    {
        return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
    }
};
