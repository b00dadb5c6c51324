#pragma once

#include "comm/StatusInformationClass.h"
#include "platform/Clock.h"
#include "platform/PostedMessage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <memory>
#include <vector>

class TDeviceRequestTarget;
class TInstrumentManager;
class TJSONObject;
class TRunProcessingWarningDisplay;
class TUserManager;

// The notices that windows bound to a network instrument receive (WM_USER+2, wParam).
inline constexpr quint32 realtimeDataMessage = WM_USER + 2;
enum RealtimeDataNotice : quint64
{
    rdnNewStatus = 300,
    rdnLockState = 301, // lParam 1 locked, 0 unlocked
    rdnOffline = 302,
};

// What one network instrument's device last reported, and the replies of a sync-mode
// exchange that wait to be processed.
class TRealtimeData
{
public:
    explicit TRealtimeData(qint64 id) : instrumentId(id) {}

    const qint64 instrumentId;
    bool offline = false;
    bool locked = false;
    TStatusInformation status;
    // The last runs reply that held an element, waiting for the run download.
    QByteArray runsReply;
    std::vector<qint32> runIdsToConfirm;
    // The last changed-PINs reply that held an element.
    QByteArray changedPinsReply;
    std::vector<qint32> userIdsToConfirm;
};

// Keeps, for every network instrument, what its device last reported; turns the answers
// of the devices' state machines into that data, applies PIN changes and user lock-outs
// made at a device to the users, builds the two confirmation bodies, and tells the windows
// bound to an instrument of changes by posted notices.
//
// Device answers are untrusted: an answer that does not parse, lacks a key it must have
// or holds a value of the wrong type or out of range changes nothing (a status is taken
// over whole or not at all).  Main thread only.
class TRealtimeDataManager
{
public:
    // The characters of a well-formed PIN hash: SHA-1 in lower-case hex.
    static constexpr int pinHashLength = 40;
    // More than this many days of failed run imports bring up the warning.
    static constexpr double storageFailureWarningDays = 1.0;

    TRealtimeDataManager(TUserManager& userManager, TInstrumentManager& instrumentManager,
                         const TClock& time = systemClock());
    TRealtimeDataManager(const TRealtimeDataManager&) = delete;
    TRealtimeDataManager& operator=(const TRealtimeDataManager&) = delete;

    // Where confirmations of applied PIN changes are asked for; without one they are only
    // collected.
    void setDeviceRequestTarget(TDeviceRequestTarget* target) { requestTarget = target; }
    void setWarningDisplay(TRunProcessingWarningDisplay* display) { warningDisplay = display; }

    // --- Instruments and windows ---
    // No check for duplicates.
    void addInstrument(qint64 instrumentId);
    void clearRealtimeData();
    // The list index, or -1.
    int findRealtimeData(qint64 instrumentId) const;
    // A window listed already is moved to the instrument.
    void registerNotificationWindow(QObject* window, qint64 instrumentId);
    void unregisterNotificationWindow(QObject* window);

    // --- Queries; an instrument without real-time data gives false ---
    // Copies the stored status into the caller's object.
    bool getDeviceStatus(TStatusInformation& status, qint64 instrumentId) const;
    bool isDeviceLocked(qint64 instrumentId) const;
    bool isDeviceOffline(qint64 instrumentId) const;
    // As the last status said.
    bool isSyncModeAvailable(qint64 instrumentId) const;

    // --- Answers of the state machine ---
    void markDeviceOffline(qint64 instrumentId);
    // False when the text cannot be read or the instrument is unknown; then nothing changes.
    bool updateDeviceStatus(const QByteArray& text, qint64 instrumentId);
    void updateLockState(const QByteArray& text, qint64 instrumentId);
    // The stored reply of that kind is emptied, then holds the text when it parses and its
    // root holds an element; true when it was stored.
    bool storeRunsReply(const QByteArray& text, qint64 instrumentId);
    bool storeChangedPinsReply(const QByteArray& text, qint64 instrumentId);
    void applyLockedUsers(const QByteArray& text, qint64 instrumentId);
    // Works on the stored changed-PINs reply; nothing while a user edit is open.
    void applyChangedPins(qint64 instrumentId);
    void importDownloadedRuns(qint64 instrumentId);

    // --- Confirmation bodies ---
    // {"userIds":[...]}; an empty array for an unknown instrument.
    void buildConfirmPinsJson(QByteArray& text, qint64 instrumentId) const;
    void clearConfirmedPins(qint64 instrumentId);
    // {"runLogIds":[...]}.
    void buildConfirmRunsJson(QByteArray& text, qint64 instrumentId) const;
    void clearConfirmedRuns(qint64 instrumentId);
    void addRunToConfirm(int index, qint32 runId);

    // --- Runs that could not be stored ---
    // The first failure is remembered; once they went on for more than a day, the warning
    // is shown (or brought to the front) at every further one.
    void noteRunStorageFailure();
    void clearStorageFailures() { firstStorageFailure = 0; }

private:
    struct TNotificationEntry
    {
        QPointer<QObject> window;
        qint64 instrumentId;
    };

    TRealtimeData* find(qint64 instrumentId) const;
    void notify(qint64 instrumentId, RealtimeDataNotice notice, qint64 lParam = 0) const;
    bool storeReply(QByteArray TRealtimeData::*reply, const QByteArray& text, qint64 instrumentId);
    bool applyPinChange(const TJSONObject& change, TRealtimeData& data);

    TUserManager& users;
    TInstrumentManager& instruments;
    const TClock& clock;
    TDeviceRequestTarget* requestTarget = nullptr;
    TRunProcessingWarningDisplay* warningDisplay = nullptr;
    std::vector<std::unique_ptr<TRealtimeData>> dataList;
    std::vector<TNotificationEntry> notificationList;
    // The first failed run import since the last one that confirmed every entry; 0: none.
    TDateTime firstStorageFailure = 0;
};

// Created with the program's single objects, released by the main window's close handler.
extern TRealtimeDataManager* RealtimeDataManager;
