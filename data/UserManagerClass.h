#pragma once

#include "data/AuditUserSourceClass.h"
#include "data/EditingPhaseClass.h"
#include "data/ProgramConfigurationClass.h"
#include "data/UserInformationClass.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"
#include "platform/OneShotTimer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

class TAccessHistoryManager;
class TDatabaseHandler;
class TInstrumentManager;
class TLegacyRecordReader;
class TUserSettingsSource;

// Manager error codes of the users.
enum UserManagerErrorCode : int
{
    umeFileWithoutLines = 40001, // also an old user file of an unknown version
    umeColumnMissing = 40002,
    umeLogOnNameUsed = 40003,
    umeUserNameUsed = 40004,
    umeBarcodeUsed = 40005,
    // The old user file cannot be opened, ends inside a record or holds a text wider than
    // its field or a time outside the calendar; also the configured name of the CSV file
    // when it is no plain file name (the name is the detail).
    umeFileUnreadable = 40006,
    umeListEmpty = 40101,
    umeNobodyLoggedOn = 40102,
    umeNoSuchId = 40201,
    umeNoSuchLogOnName = 40202,
    umeNoSuchBarcode = 40203,
    umeNoSuchUserName = 40204,
    umeNoPcAccess = 40205,
    umeWrongPassword = 40206,
    umeLogOnLocked = 40207,
    umeOlderVersionId = 40208,
    // The user's stored row does not match its fingerprint.
    umeUserDataInvalid = 40209,
    umePasswordRepetition = 40301,
    umePasswordTooShort = 40302,
    umePasswordReused = 40303,
    umePasswordNotComplex = 40304,
    umeImportWithoutEditing = 40401,
    umeExportFailed = 40501,
};

// The wParam values of the WM_USER notices that the automatic log-off posts.
enum AutoLogOffNotice : quint64
{
    alnArmed = 100,
    alnUserActivity = 101,
    alnSecondsLeft = 102,
    alnDisarmed = 103,
    alnLoggedOff = 104,
};

// Why the program logged the person off by itself: the lParam of alnLoggedOff.
enum LogOffCause : qint64
{
    locTimeOut = 0,
    // The database was opened on another file that does not hold the person's record as it was.
    locDataFolderChanged = 1,
    // A commit of this program ended the person's own record.
    locOwnRecordEnded = 2,
    // A commit that was not the person's own (the automatic user import), or another
    // program's change read with it, left the person's record otherwise than they logged on.
    locOwnRecordChanged = 3,
};

// The users in force and who may use the program: the log-on check with its lock-out,
// the password and PIN hashes, the password rules and expiry, the current user and the
// privilege tests, the automatic log-off, the centrifuge-user data exchanged with network
// devices, and the editing phase of the user window with the user files (the CSV file,
// imported by hand or every minute from a folder, its export, and old ".usr" files).
//
// A change of password, PIN, failed log-on count or device lock state is written in place
// on the user's current row; any other change makes a new row version.  Lookups that find
// nothing return an empty value and leave their code in the collector.  No hash, PIN or
// password leaves this class in a code's detail.  A user whose row does not match its
// fingerprint ("INVALID") logs on nowhere, holds no right and is sent to no centrifuge.
// Main thread only.
class TUserManager : public TAuditUserSource
{
public:
    // Without a timer the automatic log-off runs on a Qt timer of its own.
    explicit TUserManager(TDatabaseHandler& handler, const TClock& clock = systemClock(),
                          std::unique_ptr<TOneShotTimer> logOffTimer = nullptr);
    TUserManager(const TUserManager&) = delete;
    TUserManager& operator=(const TUserManager&) = delete;
    ~TUserManager() override;

    // The parts around it, created after it or independently of it; each may be left unset
    // (then nothing is requested, recorded or imported).
    void setInstrumentManager(TInstrumentManager* manager) { instruments = manager; }
    void setAccessHistoryManager(TAccessHistoryManager* manager) { accessHistory = manager; }
    void setSettings(TUserSettingsSource* source) { settings = source; }
    // The receiver of the automatic log-off's WM_USER notices.
    void setNotifyWindow(QObject* window) { notifyWindow = window; }
    // The installation's password for new and copied users and users without one, which
    // the user window gives them and which they must change at their first log-on.
    void setInitialPassword(const QString& password) { initialUserPassword = password; }
    const QString& initialPassword() const { return initialUserPassword; }

    // Clears the collector and reads the active users.  The person logged on goes on only as
    // the very record they logged on with (same id and time created, still active, same
    // identity and rights); read from another file (expectAnotherFile), also with the same
    // password and PIN and not locked out, since every installation made from one template
    // holds the same first rows under the same ids.  Otherwise they are logged off, with an
    // entry under their name.
    bool loadUsers();
    // The next load that reads the user list reads another file than the list held (the
    // database was opened on another file).  It stays so until a load succeeds.
    void expectAnotherFile() { anotherFileDue = true; }
    // The stored user whose row has the id, not a version that replaced it; null when none.
    const TUserInformation* findStoredUserWithId(qint64 userId) const;

    // --- Lookups over a list (the stored list or a working copy) ---
    // An ID that the list lacks is looked for through the version that directly replaced it.
    int findUserIndexById(const TUsersDataArray& list, qint64 id) const;
    static int findUserIndexByUserName(const TUsersDataArray& list, const QString& userName);
    static int findUserIndexByBarcode(const TUsersDataArray& list, const QString& barcode);
    bool userBarcodeExists(const QString& barcode) const;
    qint64 getUserIdByBarcode(const QString& barcode) const;
    // Fills the user whose ID it holds: from the stored list, or an older version from the
    // database.
    bool getUser(TUserInformation& user) const;
    // As getUser(), but an older version is its own row, read from the database.
    bool getUserRow(TUserInformation& user) const;
    bool getUserHistory(const TUserInformation& user, TUsersDataArray& list) const;

    // --- Log-on ---
    // The credential check; on success the user becomes the current user.
    bool logOnUser(const QString& logOnName, const QString& password);
    bool isLogOnAllowed(int index) const;
    bool isUserLockedOut(const QString& logOnName) const;
    bool isUserLoggedOn() const { return currentUser() != nullptr; }
    void logOffUser();
    // The largest 32-bit number without a current user; 0 once the password has expired.
    int getDaysUntilPasswordChange() const;
    int getPreviousFailedLogOns() const;
    qint64 getCurrentUserId() const override;
    QString getCurrentUserName() const;
    qint64 getAuditUserId() const override;
    bool hasRight(quint32 mask) const;
    bool userHasRight(const QString& logOnName, quint32 mask) const;

    // --- Passwords and PINs ---
    static bool isPasswordComplex(const QString& password);
    bool checkNewPassword(const QString& password, const QString& repetition) const;
    bool checkPasswordReused(const QString& password) const;
    bool changePassword(const QString& password);
    // After the validity setting changed: every stored user's expiry from its last change.
    void updatePasswordExpiry();
    static QString buildPasswordSalt(TDateTime lastPasswordChange);
    static QString hashPasswordSha256(const QString& salt, const QString& password);
    // The unsalted form of old user files, accepted only at log-on.
    static QString hashPasswordMd5(const QString& password);
    static QString hashPinSha1(const QString& pin);

    // --- Automatic log-off ---
    void startAutoLogOffTimer();
    // User activity: the deadline starts anew.
    void resetAutoLogOffDeadline();
    void stopAutoLogOffTimer();
    bool isAutoLogOffArmed() const { return logOffArmed; }

    // --- Centrifuge users on network devices ---
    // A user who does not operate centrifuges is none of the devices' users: 40201.
    bool applyDevicePinChange(const QString& pinHash, TDateTime changeTime, qint64 userId);
    bool setDeviceLockedUser(bool noUnlockPending, qint64 userId);
    // The unlock list went out: requested unlocks are done.
    void clearSentUnlocks();
    void buildUsersJson(QByteArray& text) const;
    void buildLockUsersJson(QByteArray& text) const;
    void buildUnlockUsersJson(QByteArray& text) const;

    // --- Editing phase of the user window (working copy) ---
    void startEditing();
    // From the start to the commit or cancel, whatever the working copy holds.
    bool isEditing() const;
    void cancelEditing();
    // Cleared, then one line per active working entry: last name, first name, barcode,
    // log-on name and ID, each in double quotes and followed by a comma, then '+' for PC
    // access, else '-'.
    void getEditListLines(QStringList& lines) const;
    bool readEditUser(TUserInformation& user) const;
    // Clears the collector; collects 40003 (with PC access), 40004 and 40005 (operating
    // centrifuges) for every clash with another active entry.
    bool checkUserUnique(const TUserInformation& user) const;
    bool updateEditUser(const TUserInformation& user);
    // The user takes its temporary ID and is active.
    bool addEditUser(TUserInformation& user);
    // The entry stays in the working copy, inactive.
    bool deleteEditUser(const TUserInformation& user);
    // Writes every change and reads the stored list again, all or nothing
    // (TEditingPhase::commit).  The person logged on follows their record to the version
    // their own commit made of it; a record it ended logs them off.  Any other commit (the
    // automatic import's) keeps them only on their very record as a load does.  True when
    // committed.
    [[nodiscard]] bool commitEditing();

    // --- User files ---
    // The CSV file of the configured folder, when one is there and no editing phase is
    // open: imported and committed under the system task (user 0).  The file is deleted
    // once committed; a file that failed is renamed with ".fehler" so that it is not read
    // again, and its codes stay in the collector.  Only when another program's lock refused
    // the commit, after a wait of importLockWaitMs at most, does the file stay for a later
    // call.  A file that cannot be moved out of the way switches the automatic import off.
    // A configured name with a path in it is refused (40006) before any file is touched.
    void runAutomaticUserImport();
    // As brief as the poll's wait for the lock: the import runs on the clock's tick.
    static constexpr int importLockWaitMs = 300;
    // Merges the centrifuge-only users of a CSV file into the working copy; the file stays.
    // The file is taken whole or not at all: a refused line (its number is the detail of
    // its code) leaves the working copy as it was.
    bool importUserCsvFile(const QString& fileName);
    [[nodiscard]] bool exportUserCsvFile(const QString& fileName) const;
    // An old user file (".usr", version 1 to 3) into the working copy of an open editing
    // phase.  Users read before a broken record stay.
    bool importUserFile(const QString& fileName);

private:
    const TUsersDataArray& stored() const { return phase.getStored(); }
    TUserInformation* storedUser(int index) const { return recordAt(stored(), index); }
    // The stored user that a log-on name typed at the PC stands for; -1 with its code.
    int findLogOnIndex(const QString& logOnName) const;
    TUserInformation* currentUser() const { return storedUser(currentIndex); }
    // The stored user with the ID, also through the version that replaced it, which adds
    // 40208 after the lookup.
    TUserInformation* findStoredUser(qint64 id, bool& replaced) const;
    bool fillUser(TUserInformation& user, bool answeredBySuccessor) const;
    TEditingWriters<TUserInformation> writers();
    [[nodiscard]] bool writeChangedUser(TUserInformation& original, const TUserInformation& edited);
    // How much of a record held a stored user must match to be that very record: read from
    // the same file, the row with the same identity and rights; read from another file, also
    // with the same password and PIN, and not locked out of log-on.
    enum class TUserMatch
    {
        SameFile,
        AnotherFile,
    };
    // The stored user that is the very record given, unchanged; -1 when none is.
    int findSameUserIndex(const TUserInformation& user, TUserMatch match) const;
    // The stored user with the id or the version that replaced it; -1 when none is.
    int findFollowingUserIndex(qint64 id) const;
    void logOffByProgram(const TUserInformation& user, bool knownToFile, LogOffCause cause);
    TDateTime addValidMonths(TDateTime from) const;
    TUserAccessConfig accessConfig() const;
    TUserImportConfig importConfig() const;

    bool checkPassword(TUserInformation& user, int index, const QString& password);
    void countFailedLogOn(TUserInformation& user);
    void acceptLogOn(TUserInformation& user, int index, const QString& password);

    void onLogOffTick();
    void notify(quint64 wParam, qint64 lParam = 0) const;

    // A line of a CSV file that holds something, with its number in the file (from 1).
    struct TCsvLine
    {
        int number = 0;
        QString text;
    };
    bool beginImport() const;
    bool importCsvLines(const std::vector<TCsvLine>& lines);
    void mergeCsvUser(TUserInformation& user, int lineNumber);
    void addLegacyUsers(TLegacyRecordReader& reader, int version);
    QString freeUserName(const QString& wanted) const;
    TUserInformation importedCentrifugeUser() const;
    void buildUserIdsJson(QByteArray& text, qint32 state) const;

    TDatabaseHandler& handler;
    const TClock& clock;
    std::unique_ptr<TOneShotTimer> logOffTimer;
    TInstrumentManager* instruments = nullptr;
    TAccessHistoryManager* accessHistory = nullptr;
    TUserSettingsSource* settings = nullptr;
    QPointer<QObject> notifyWindow;
    QString initialUserPassword;

    TEditingPhase<TUserInformation> phase;
    int currentIndex = -1;
    // Set from the database's change of file until the user list is read from the file.
    bool anotherFileDue = false;
    // Set while the automatic import runs: its rows are written under user 0.
    bool importMarker = false;
    // Set during a commit when a write that the devices must hear of succeeded, and when an
    // unlock on the devices was written.
    bool deviceRelevantWrite = false;
    bool unlockWritten = false;

    bool logOffArmed = false;
    TDateTime logOffDeadline = 0;
    int logOffInterval = 0;
};

// Created with the program's single objects, released by the main window's close handler.
extern TUserManager* UserManager;
