#pragma once

#include "comm/ActualValueFileClass.h"
#include "comm/StatusInformationClass.h"
#include "platform/Clock.h"
#include "platform/PostedMessage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAsciiExportHandler;
class TConfigurationHandler;
class TDeviceRequestTarget;
class TInstrumentManager;
class TJSONObject;
class TProductInformation;
class TRunManager;
class TRunProcessingWarningDisplay;
class TRunReviewMessageHandler;
class TSetupManager;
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

// What downloaded runs are stored, checked and exported with.
struct TNetworkRunLinks
{
    TRunManager& runs;
    const TSetupManager& setups;
    // The review locks, the folders (profiles, run data) and which exports are made.
    const TConfigurationHandler& configuration;
    TAsciiExportHandler& exports;
    const TRunReviewMessageHandler& reviews;
};

// Keeps, for every network instrument, what its device last reported; turns the answers
// of the devices' state machines into that data, applies PIN changes and user lock-outs
// made at a device to the users, stores the runs downloaded from a device with their checks
// and actual-value files, builds the two confirmation bodies, and tells the windows bound to
// an instrument of changes by posted notices.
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
    // Without them downloaded runs are left on the devices.
    void setRunLinks(const TNetworkRunLinks& links) { runLinks.emplace(links); }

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

    // --- Downloaded runs ---
    // Works on the stored runs reply: every run that is stored, was stored before or is
    // not to be stored is confirmed to the device; a run that cannot be read or stored
    // stays on it and is offered again.
    void importDownloadedRuns(qint64 instrumentId);
    // The "N" file of the run's instrument under its process start; the path is left empty
    // without samples.  False when the file cannot be written.
    [[nodiscard]] bool writeActualValueLogFile(const TActualValueSamples& samples, QString& path, qint64 key);
    // The value files of the run's process start that `isRunFile` takes and no stored run names.
    void removeUnstoredValueFiles(qint64 key, const std::function<bool(const QString& name)>& isRunFile);
    // The checks of a run against its product: the run times from the samples, then the
    // time, temperature and speed-profile checks, each limit violation a review and, where
    // the configuration says so, a lock request to the run's centrifuge.  A run whose
    // product is not known here gets the review of invalid set values instead.
    void checkActualValues(const TActualValueSamples& samples, qint64 key);
    // Process start and end where unset, run start and end always, from the samples.
    void completeRunTimes(const TActualValueSamples& samples, qint64 key);
    static bool isValidTime(TDateTime time) { return time > 1.0; }
    // Double quotes would break the lines of the exports.
    static QString makeBagBarcode(const QString& text);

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
    // A downloaded run under its checks.
    struct TRunCheck
    {
        qint64 key;
        const TProductInformation& product;
        const TActualValueSamples& samples;
    };

    struct TNotificationEntry
    {
        QPointer<QObject> window;
        qint64 instrumentId;
    };

    TRealtimeData* find(qint64 instrumentId) const;
    void notify(qint64 instrumentId, RealtimeDataNotice notice, qint64 lParam = 0) const;
    bool storeReply(QByteArray TRealtimeData::*reply, const QByteArray& text, qint64 instrumentId);
    bool applyPinChange(const TJSONObject& change, TRealtimeData& data);

    void importRunEntry(const TJSONObject& entry, TRealtimeData& data);
    bool importRun(const TJSONObject& entry, qint64 instrumentId);
    void readDownloadedBags(const TJSONObject& entry, qint64 key);
    void readDownloadedRecords(const TJSONObject& entry, qint64 key);
    void addFinalStateReview(qint32 finalState, qint64 key);

    void checkRunLimits(const TRunCheck& run);
    void checkHoldTime(const TRunCheck& run);
    void checkTemperatureLimits(const TRunCheck& run);
    void validateProfile(const TRunCheck& run);
    TDateTime findSetSpeedReached(const TRunCheck& run) const;
    TDateTime findHoldEnd(const TRunCheck& run) const;
    void addCheckReview(int reviewIndex, qint64 value, TDateTime time, qint64 key);

    TUserManager& users;
    TInstrumentManager& instruments;
    const TClock& clock;
    TDeviceRequestTarget* requestTarget = nullptr;
    TRunProcessingWarningDisplay* warningDisplay = nullptr;
    std::optional<TNetworkRunLinks> runLinks;
    std::vector<std::unique_ptr<TRealtimeData>> dataList;
    std::vector<TNotificationEntry> notificationList;
    // The first failed run import since the last one that confirmed every entry; 0: none.
    TDateTime firstStorageFailure = 0;
};

// Created with the program's single objects, released by the main window's close handler.
extern TRealtimeDataManager* RealtimeDataManager;
