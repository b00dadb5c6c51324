/*
 * Keeps the stored users, loaded through an editing phase, and the index of the one logged on. It
 * checks log-ons against password hashes, counting failures and locking users out, runs an
 * automatic log-off on a one-shot timer that posts window messages, and serves the network
 * centrifuges their user lists as JSON while taking their PIN and lock reports. Most public
 * methods clear the program's error collector first and report through the codes they add to it;
 * side writes go through keepingCodes so earlier codes stay in front. After each reload the
 * current user is looked up again.
 */
#include "data/UserManagerClass.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/PasswordHashes.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "data/UserSettingsSourceClass.h"
#include "platform/PostedMessage.h"
#include "platform/Windows1252.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Null until assigned; nothing here assigns it.
TUserManager* UserManager = nullptr;

namespace {

const QString className = QStringLiteral("TUserManager");

void addError(int code, const QString& detail = QString())
{
    ProgramErrorHandler->addError(className, code, detail);
}

bool grantsRight(const TUserInformation* user, quint32 mask)
{
    // A user marked invalid holds no right whatever its PRIVILEGES say, and a null user holds none
    // either.
    return user && !user->isMarkedInvalid() && (user->PRIVILEGES & mask) != 0;
}

// Runs a database write, which clears the collector, so that the codes collected before
// it stay in front of its own.
template <class TWrite>
bool keepingCodes(TWrite write)
{
    TCollectedErrors codes;
    codes.takeFromCollector();
    const bool written = write();
    // The second take appends the write's own codes behind the earlier ones before all are put
    // back.
    codes.takeFromCollector();
    codes.restoreToCollector();
    return written;
}

void collectClashes(const TUserInformation& candidate, const TUserInformation& entry)
{
    // Only the fields that matter for the candidate's kind of access clash: the log-on name only
    // with PC access, the user name and barcode only for centrifuge operators. One entry can add
    // several codes.
    if (candidate.hasPcAccess() && candidate.LOG_ON_NAME == entry.LOG_ON_NAME)
        addError(umeLogOnNameUsed);
    if (candidate.operatesCentrifuge()) {
        if (candidate.USER_NAME == entry.USER_NAME)
            addError(umeUserNameUsed);
        if (candidate.BARCODE == entry.BARCODE)
            addError(umeBarcodeUsed);
    }
}

// Devices know only the users who operate centrifuges: any other id that a device
// reports names none of its users.
bool isCentrifugeUser(const TUserInformation* user)
{
    // A null user adds no code of its own here; only a user who exists but does not operate
    // centrifuges is reported as unknown.
    if (user && !user->operatesCentrifuge())
        addError(umeNoSuchId);
    return user && user->operatesCentrifuge();
}

QString hexDigest(const QString& text, QCryptographicHash::Algorithm algorithm)
{
    // Hashes the Windows-1252 bytes of the text and gives lower-case hex: 32 digits for MD5, which
    // is what checkPassword's length test for an old hash relies on.
    return QString::fromLatin1(QCryptographicHash::hash(toWindows1252(text), algorithm).toHex());
}

enum class CharacterClass
{
    Digit,
    Lower,
    Upper,
    Special,
    Other
};

CharacterClass classOf(QChar c)
{
    static const QString specials = QStringLiteral("!#$%&()*+,-./:;<=>?@[\\]_{|}~");
    // Only ASCII digits and letters count: an accented letter or a space falls through to Other
    // and adds no class.
    if (c >= u'0' && c <= u'9')
        return CharacterClass::Digit;
    if (c >= u'a' && c <= u'z')
        return CharacterClass::Lower;
    if (c >= u'A' && c <= u'Z')
        return CharacterClass::Upper;
    return specials.contains(c) ? CharacterClass::Special : CharacterClass::Other;
}

// Whether the stored user holds the password and PIN of the user held, as the database keeps
// them: a time held in memory (an expiry worked out, a device's PIN time) may carry digits
// beyond the six decimals it is stored with.
bool hasSamePasswordAndPin(const TUserInformation& stored, const TUserInformation& held)
{
    // A copy, so the held user keeps its exact times; for example a change time of 45000.1234567
    // compares as 45000.123457.
    TUserInformation asStored = held;
    for (TDateTime* time : {&asStored.LAST_PSW_CHANGE, &asStored.NEXT_PSW_CHANGE, &asStored.LAST_PIN_CHANGE})
        *time = roundTo6Decimals(*time);
    return stored.isEqual(asStored, TUserInformation::comparePassword) &&
           stored.isEqual(asStored, TUserInformation::comparePin);
}

} // namespace

// A caller may hand in its own timer; without one a TQtOneShotTimer is made. The editing rules
// find a record by id with the successor fallback, collect clashes, and treat an edit as unchanged
// when it equals its original in every stored field but the lock time and the audit block.
TUserManager::TUserManager(TDatabaseHandler& handler, const TClock& clock,
                           std::unique_ptr<TOneShotTimer> timer)
    : handler(handler), clock(clock),
      logOffTimer(timer ? std::move(timer) : std::make_unique<TQtOneShotTimer>()),
      phase(TEditingRules<TUserInformation>{
          [this](const TUsersDataArray& list, qint64 id) { return findUserIndexById(list, id); },
          &collectClashes,
          [](TUserInformation& edited, const TUserInformation& original) {
              return edited.isEqual(original, TUserInformation::compareStoredData);
          }})
{
    // The timer calls back into this object, so the destructor stops it first.
    logOffTimer->OnTimer = [this] { onLogOffTick(); };
}

TUserManager::~TUserManager()
{
    logOffTimer->stop();
}

TUserAccessConfig TUserManager::accessConfig() const
{
    return settings ? settings->getUserAccessConfig() : TUserAccessConfig();
}

TUserImportConfig TUserManager::importConfig() const
{
    return settings ? settings->getUserImportConfig() : TUserImportConfig();
}

TDateTime TUserManager::addValidMonths(TDateTime from) const
{
    return addMonths(from, accessConfig().passwordValidMonths);
}

TEditingWriters<TUserInformation> TUserManager::writers()
{
    TEditingWriters<TUserInformation> w;
    // Adding and removing set deviceRelevantWrite once a write succeeds; the flag is only ever
    // OR-ed here, never cleared.
    w.add = [this](TUserInformation& added) {
        const bool written = handler.addUser(added);
        deviceRelevantWrite = deviceRelevantWrite || written;
        return written;
    };
    w.modify = [this](TUserInformation& original, TUserInformation& edited) {
        return writeChangedUser(original, edited);
    };
    w.remove = [this](TUserInformation& original) {
        const bool written = handler.deleteUser(original);
        deviceRelevantWrite = deviceRelevantWrite || written;
        return written;
    };
    w.readActive = [this](TUsersDataArray& list) { return handler.getActiveUsers(list); };
    // The phase's writes are grouped in one transaction on the Users table.
    w.writeTogether = transactionOf(handler, DatabaseTable::Users);
    return w;
}

bool TUserManager::loadUsers()
{
    ProgramErrorHandler->clearErrors();
    // Cloned before the reload, which replaces the records currentIndex pointed into.
    const std::unique_ptr<TUserInformation> was = currentUser() ? currentUser()->clone() : nullptr;
    // On failure currentIndex is left as it was.
    if (!phase.load(writers()))
        return false;
    const TUserMatch match =
        std::exchange(anotherFileDue, false) ? TUserMatch::AnotherFile : TUserMatch::SameFile;
    currentIndex = was ? findSameUserIndex(*was, match) : -1;
    // The user can no longer be found: logged off, with the access entry naming them by log-on
    // name only.
    if (was && currentIndex < 0)
        logOffByProgram(*was, false, locDataFolderChanged);
    return true;
}

const TUserInformation* TUserManager::findStoredUserWithId(qint64 userId) const
{
    // Exact id only: unlike findUserIndexById, no successor is tried and no code is added.
    const auto user = std::find_if(stored().begin(), stored().end(),
                                   [&](const auto& storedUser) { return storedUser->ID == userId; });
    return user == stored().end() ? nullptr : user->get();
}

int TUserManager::findSameUserIndex(const TUserInformation& user, TUserMatch match) const
{
    const auto found = std::find_if(stored().begin(), stored().end(), [&](const auto& storedUser) {
        // The same record means same id and creation time, equal names and rights, and a row not
        // marked invalid.
        return storedUser->ID == user.ID && storedUser->TIME_CREATED == user.TIME_CREATED &&
               storedUser->isEqual(user, TUserInformation::compareIdentityAndRights) &&
               !storedUser->isMarkedInvalid();
    });
    if (found == stored().end())
        return -1;
    const int index = int(found - stored().begin());
    // Every installation made from one template holds its first users under the same ids,
    // with the same times and names: there, only what each installation set since (above all
    // a password of its own) tells its record from another's.
    if (match == TUserMatch::AnotherFile && !(hasSamePasswordAndPin(**found, user) && isLogOnAllowed(index)))
        return -1;
    return index;
}

int TUserManager::findFollowingUserIndex(qint64 id) const
{
    // field is a pointer to a qint64 member, so the same search serves ID and PARENT_DATASET.
    const auto has = [&](qint64 TUserInformation::*field) {
        return std::find_if(stored().begin(), stored().end(), [&](const auto& user) { return (*user).*field == id; });
    };
    auto found = has(&TUserInformation::ID);
    // An exact id wins; otherwise the first record in list order that names the id as its parent.
    if (found == stored().end())
        found = has(&TUserInformation::PARENT_DATASET);
    return found == stored().end() ? -1 : int(found - stored().begin());
}

// Told to the person by the notice's cause; the entry names them by id only where the file
// open now holds their record.
void TUserManager::logOffByProgram(const TUserInformation& user, bool knownToFile, LogOffCause cause)
{
    if (accessHistory) {
        // Kept behind the codes already collected, so the caller's report is not replaced by the
        // logging's.
        keepingCodes([&] {
            return knownToFile ? accessHistory->logAccessEvent(aeLogOff, 0, user.ID)
                               : accessHistory->logAccessEventForName(user.LOG_ON_NAME, aeLogOff, 0);
        });
    }
    logOffUser();
    notify(alnLoggedOff, cause);
}

// --- Lookups ---

int TUserManager::findUserIndexById(const TUsersDataArray& list, qint64 id) const
{
    // An empty list is reported as such rather than as an unknown id.
    if (list.empty()) {
        addError(umeListEmpty);
        return -1;
    }
    const auto indexOf = [&list](qint64 wanted) {
        const auto found =
            std::find_if(list.begin(), list.end(), [wanted](const auto& u) { return u->ID == wanted; });
        return found == list.end() ? -1 : int(found - list.begin());
    };
    int index = indexOf(id);
    if (index < 0) {
        TUserInformation successor;
        // An id not held may belong to an older version: the database's successor answers for it,
        // if the list holds that successor's id. A failed query leaves successor.ID at 0, and
        // nothing more is tried.
        keepingCodes([&] { return handler.getUserSuccessor(successor, id); });
        if (successor.ID != 0)
            index = indexOf(successor.ID);
    }
    if (index < 0)
        addError(umeNoSuchId);
    return index;
}

int TUserManager::findUserIndexByUserName(const TUsersDataArray& list, const QString& userName)
{
    return findRecordIndex(list, &TUserInformation::USER_NAME, userName, umeListEmpty, umeNoSuchUserName,
                           className);
}

int TUserManager::findUserIndexByBarcode(const TUsersDataArray& list, const QString& barcode)
{
    return findRecordIndex(list, &TUserInformation::BARCODE, barcode, umeListEmpty, umeNoSuchBarcode,
                           className);
}

bool TUserManager::userBarcodeExists(const QString& barcode) const
{
    // Cleared first, so a false answer leaves only this lookup's codes.
    ProgramErrorHandler->clearErrors();
    return findUserIndexByBarcode(stored(), barcode) >= 0;
}

qint64 TUserManager::getUserIdByBarcode(const QString& barcode) const
{
    // Nothing clears the collector here: a failed lookup's codes join whatever it already held. 0
    // stands for no user.
    const TUserInformation* user = storedUser(findUserIndexByBarcode(stored(), barcode));
    return user ? user->ID : 0;
}

TUserInformation* TUserManager::findStoredUser(qint64 id, bool& replaced) const
{
    TUserInformation* user = storedUser(findUserIndexById(stored(), id));
    // Set when the record found is a successor held under another id.
    replaced = user && user->ID != id;
    return user;
}

bool TUserManager::getUser(TUserInformation& user) const
{
    return fillUser(user, true);
}

bool TUserManager::getUserRow(TUserInformation& user) const
{
    return fillUser(user, false);
}

bool TUserManager::fillUser(TUserInformation& user, bool answeredBySuccessor) const
{
    bool replaced = false;
    const TUserInformation* found = findStoredUser(user.ID, replaced);
    // getUserRow wants the very row: when only a successor is held it reads the database, as for
    // an id not held at all.
    if (!found || (replaced && !answeredBySuccessor))
        return handler.getUser(user);
    user.assign(*found);
    return true;
}

bool TUserManager::getUserHistory(const TUserInformation& user, TUsersDataArray& list) const
{
    return handler.getUserHistory(user, list);
}

// --- Log-on ---

// Only an account with PC access answers for a log-on name: the users who only operate
// centrifuges have an empty one, and a user whose PC access was taken away keeps his, which
// another user may have been given since.  A name that such a user alone holds is told
// apart from an unknown one.  A row changed outside the program answers whatever its PC
// flag says, so that it is refused as invalid.
int TUserManager::findLogOnIndex(const QString& logOnName) const
{
    if (stored().empty()) {
        addError(umeListEmpty);
        return -1;
    }
    bool withoutPcAccess = false;
    // An empty name skips the loop and is reported as unknown. Example: two users named "mm", the
    // first without PC access and the second with it, give the second's index; with only the
    // first, umeNoPcAccess.
    for (std::size_t i = 0; i < stored().size() && !logOnName.isEmpty(); ++i) {
        const TUserInformation& user = *stored()[i];
        if (user.LOG_ON_NAME != logOnName)
            continue;
        if (user.hasPcAccess() || user.isMarkedInvalid())
            return int(i);
        withoutPcAccess = true;
    }
    addError(withoutPcAccess ? umeNoPcAccess : umeNoSuchLogOnName);
    return -1;
}

bool TUserManager::logOnUser(const QString& logOnName, const QString& password)
{
    ProgramErrorHandler->clearErrors();
    const int index = findLogOnIndex(logOnName);
    TUserInformation* user = storedUser(index);
    if (!user)
        return false;
    // Checked first: the lock-out counters of such a row are untrusted too, and nothing is
    // counted on it.
    if (user->isMarkedInvalid()) {
        addError(umeUserDataInvalid);
        return false;
    }
    // Nothing is counted for a locked user.
    if (!isLogOnAllowed(index)) {
        addError(umeLogOnLocked);
        return false;
    }
    return checkPassword(*user, index, password);
}

bool TUserManager::checkPassword(TUserInformation& user, int index, const QString& password)
{
    // A hash of 32 digits is the unsalted form of an old user file.
    const bool oldHash = user.PASSWORD_HASH.size() == 32;
    // A 32-character hash is checked as the MD5 of the password alone; any other as SHA-256 salted
    // from LAST_PSW_CHANGE, so changing that time without rehashing makes the password fail.
    const QString typed = oldHash ? hashPasswordMd5(password)
                                  : hashPasswordSha256(buildPasswordSalt(user.LAST_PSW_CHANGE), password);
    if (typed != user.PASSWORD_HASH) {
        countFailedLogOn(user);
        addError(umeWrongPassword);
        return false;
    }
    acceptLogOn(user, index, password);
    return true;
}

void TUserManager::countFailedLogOn(TUserInformation& user)
{
    const TUserAccessConfig access = accessConfig();
    // With maxFailedLogOn 0 failures are neither counted nor lead to a lock.
    if (access.maxFailedLogOn == 0)
        return;
    ++user.LOGON_ATTEMPTS;
    keepingCodes([&] { return handler.updateUserLogonAttempts(user); });
    // Example: with a maximum of 3 the fourth failure makes 4 > 3 and sets the lock time. Once it
    // has passed, the count stays at 4, so the next wrong password locks again at once.
    if (user.LOGON_ATTEMPTS > access.maxFailedLogOn) {
        user.NEXT_LOGON_ATTEMPT = clock.now() + access.userLockOutTime;
        keepingCodes([&] { return handler.updateUserNextLogonAttempt(user); });
    }
}

void TUserManager::acceptLogOn(TUserInformation& user, int index, const QString& password)
{
    // Kept for getPreviousFailedLogOns before the counter is reset.
    user.previousLogOnAttempts = user.LOGON_ATTEMPTS;
    if (user.LOGON_ATTEMPTS != 0) {
        user.LOGON_ATTEMPTS = 0;
        keepingCodes([&] { return handler.updateUserLogonAttempts(user); });
    }
    // The old MD5 hash is replaced on the first successful log-on, the only place the clear
    // password is at hand.
    if (user.PASSWORD_HASH.size() == 32) {
        // Salted with the unchanged time of the last change, so the expiry stays as it was.
        user.PASSWORD_HASH = hashPasswordSha256(buildPasswordSalt(user.LAST_PSW_CHANGE), password);
        keepingCodes([&] { return handler.updateUserPassword(user); });
    }
    // The user counts as logged on only once the counter and hash writes are done.
    currentIndex = index;
    startAutoLogOffTimer();
}

bool TUserManager::isLogOnAllowed(int index) const
{
    const TUserInformation* user = storedUser(index);
    if (!user)
        return false;
    const TUserAccessConfig access = accessConfig();
    // Example: with a maximum of 3 and 3 failures, log-on is still allowed; with 4, only after
    // NEXT_LOGON_ATTEMPT unless locks are permanent.
    if (access.maxFailedLogOn == 0 || access.maxFailedLogOn >= user->LOGON_ATTEMPTS)
        return true;
    if (access.lockUserPermanently)
        return false;
    return clock.now() >= user->NEXT_LOGON_ATTEMPT;
}

bool TUserManager::isUserLockedOut(const QString& logOnName) const
{
    const TUserInformation* user = storedUser(findLogOnIndex(logOnName));
    // Compares the count alone, so a user whose lock time has passed still counts as locked out
    // here, unlike in isLogOnAllowed.
    return user && user->LOGON_ATTEMPTS > accessConfig().maxFailedLogOn;
}

void TUserManager::logOffUser()
{
    currentIndex = -1;
    stopAutoLogOffTimer();
}

int TUserManager::getDaysUntilPasswordChange() const
{
    ProgramErrorHandler->clearErrors();
    const TUserInformation* user = currentUser();
    if (!user) {
        addError(umeNobodyLoggedOn);
        return std::numeric_limits<qint32>::max();
    }
    if (user->isNewPswRequested())
        return 0;
    // Whole days: an expiry of 45010.2 at 45007.9 gives 45010 − 45007 = 3, though 2.3 days remain.
    const double days = std::trunc(user->NEXT_PSW_CHANGE) - std::trunc(clock.now());
    // An expiry beyond what a day count can hold never comes.
    if (!(days < double(std::numeric_limits<qint32>::max())))
        return std::numeric_limits<qint32>::max();
    // A password already expired gives 0, as a requested change does.
    return days < 0 ? 0 : int(days);
}

int TUserManager::getPreviousFailedLogOns() const
{
    const TUserInformation* user = currentUser();
    return user ? user->previousLogOnAttempts : 0;
}

qint64 TUserManager::getCurrentUserId() const
{
    const TUserInformation* user = currentUser();
    return user ? user->ID : 0;
}

QString TUserManager::getCurrentUserName() const
{
    const TUserInformation* user = currentUser();
    return user ? user->FIRST_NAME + u' ' + user->LAST_NAME : QString();
}

qint64 TUserManager::getAuditUserId() const
{
    // During an import the audit id is 0 whoever is logged on.
    return importMarker ? 0 : getCurrentUserId();
}

bool TUserManager::hasRight(quint32 mask) const
{
    return grantsRight(currentUser(), mask);
}

bool TUserManager::userHasRight(const QString& logOnName, quint32 mask) const
{
    return grantsRight(storedUser(findLogOnIndex(logOnName)), mask);
}

// --- Passwords and PINs ---

bool TUserManager::isPasswordComplex(const QString& password)
{
    bool present[4] = {};
    for (const QChar c : password) {
        const CharacterClass kind = classOf(c);
        // present is indexed by the enum's order, Digit to Special; Other has no slot. Example:
        // "abcD12" has lower, upper and digit, three classes, and is complex; "abcdef12" has two
        // and is not.
        if (kind != CharacterClass::Other)
            present[int(kind)] = true;
    }
    return std::count(std::begin(present), std::end(present), true) >= 3;
}

bool TUserManager::checkNewPassword(const QString& password, const QString& repetition) const
{
    ProgramErrorHandler->clearErrors();
    const TUserAccessConfig access = accessConfig();
    // Only the first failing rule is reported: repetition, then length, then complexity.
    if (password != repetition)
        addError(umePasswordRepetition);
    else if (password.size() < access.minPasswordLength)
        addError(umePasswordTooShort);
    else if (access.complexPassword && !isPasswordComplex(password))
        addError(umePasswordNotComplex);
    return ProgramErrorHandler->succeeded();
}

bool TUserManager::checkPasswordReused(const QString& password) const
{
    ProgramErrorHandler->clearErrors();
    const TUserInformation* user = currentUser();
    if (!user)
        addError(umeNobodyLoggedOn);
    else if (hashPasswordSha256(buildPasswordSalt(user->LAST_PSW_CHANGE), password) == user->PASSWORD_HASH)
        addError(umePasswordReused);
    return ProgramErrorHandler->succeeded();
}

bool TUserManager::changePassword(const QString& password)
{
    ProgramErrorHandler->clearErrors();
    TUserInformation* user = currentUser();
    if (!user) {
        addError(umeNobodyLoggedOn);
        return false;
    }
    // Taken over only once stored: a refused store leaves the old password in force here
    // as in the database.
    TUserInformation changed = *user;
    changed.setNewPswRequested(false);
    // The salt is made from the time as it is stored.
    changed.LAST_PSW_CHANGE = roundTo6Decimals(clock.now());
    // The expiry is the change time plus the configured valid months.
    changed.NEXT_PSW_CHANGE = addValidMonths(changed.LAST_PSW_CHANGE);
    changed.PASSWORD_HASH = hashPasswordSha256(buildPasswordSalt(changed.LAST_PSW_CHANGE), password);
    if (!handler.updateUserPassword(changed))
        return false;
    user->assign(changed);
    return true;
}

void TUserManager::updatePasswordExpiry()
{
    ProgramErrorHandler->clearErrors();
    for (const auto& user : stored()) {
        // The expiry in memory changes even when its write fails, and a failed write does not stop
        // the other users.
        user->NEXT_PSW_CHANGE = addValidMonths(user->LAST_PSW_CHANGE);
        keepingCodes([&] { return handler.updateUserPassword(*user); });
    }
}

QString TUserManager::buildPasswordSalt(TDateTime lastPasswordChange)
{
    return ::buildPasswordSalt(lastPasswordChange);
}

QString TUserManager::hashPasswordSha256(const QString& salt, const QString& password)
{
    return ::hashPasswordSha256(salt, password);
}

QString TUserManager::hashPasswordMd5(const QString& password)
{
    // MD5 of the password's Windows-1252 bytes, the unsalted form of old user files.
    return hexDigest(password, QCryptographicHash::Md5);
}

QString TUserManager::hashPinSha1(const QString& pin)
{
    // SHA-1 of the PIN's Windows-1252 bytes, 40 hex digits.
    return hexDigest(pin, QCryptographicHash::Sha1);
}

// --- Automatic log-off ---

namespace {

// Ticks every 10 s while the deadline is far and every second within its last 30 s.
constexpr int slowTickMs = 10000;
constexpr int fastTickMs = 1000;

} // namespace

void TUserManager::notify(quint64 wParam, qint64 lParam) const
{
    // wParam is the kind of notice; lParam carries its detail, such as the log-off cause or the
    // seconds left.
    postWindowMessage(notifyWindow, WM_USER, wParam, lParam);
}

void TUserManager::startAutoLogOffTimer()
{
    // An armed timer keeps its deadline; a disabled auto log-off arms nothing.
    if (logOffArmed || !accessConfig().autoLogOffEnabled)
        return;
    // The deadline is a TDateTime in days (onLogOffTick multiplies by 86400), so the delay must be
    // in days too: five minutes is 5/1440 ≈ 0.00347.
    logOffDeadline = clock.now() + accessConfig().autoLogOffDelay;
    logOffInterval = slowTickMs;
    logOffArmed = true;
    logOffTimer->start(logOffInterval);
    notify(alnArmed);
}

void TUserManager::resetAutoLogOffDeadline()
{
    // Only the deadline moves; the next tick works out its interval again.
    logOffDeadline = clock.now() + accessConfig().autoLogOffDelay;
    notify(alnUserActivity);
}

void TUserManager::stopAutoLogOffTimer()
{
    if (!logOffArmed)
        return;
    logOffArmed = false;
    logOffTimer->stop();
    notify(alnDisarmed);
}

void TUserManager::onLogOffTick()
{
    // A tick that arrives after disarming does nothing.
    if (!logOffArmed)
        return;
    // Days to whole seconds: 0.0002 days × 86400 = 17.28, giving 17.
    const qint64 secondsLeft = roundHalfEven((logOffDeadline - clock.now()) * 86400.0);
    if (secondsLeft <= 0) {
        if (accessHistory)
            accessHistory->logAccessEvent(aeLogOffByTimeout, 0, getCurrentUserId());
        logOffUser();
        // The timer is not restarted after a log-off.
        notify(alnLoggedOff);
        return;
    }
    if (secondsLeft <= 15) {
        // Inside the last 15 s the interval is left as it was, so a warning goes out on each tick.
        if (accessConfig().autoLogOffWarning)
            notify(alnSecondsLeft, secondsLeft);
    } else if (secondsLeft <= 30) {
        logOffInterval = fastTickMs;
    } else {
        // Activity pushed the deadline out again.
        logOffInterval = slowTickMs;
    }
    // The timer fires once per start, so each tick has to start it again.
    logOffTimer->start(logOffInterval);
}

// --- Centrifuge users on network devices ---

bool TUserManager::applyDevicePinChange(const QString& pinHash, TDateTime changeTime, qint64 userId)
{
    ProgramErrorHandler->clearErrors();
    bool replaced = false;
    TUserInformation* user = findStoredUser(userId, replaced);
    // A report from a device counts only for a user who operates centrifuges.
    if (!isCentrifugeUser(user))
        return false;
    // Only a newer change time is taken: with 45000.5 stored, a report of 45000.4 writes nothing
    // and still succeeds.
    if (changeTime > user->LAST_PIN_CHANGE) {
        user->PIN_HASH = pinHash;
        user->LAST_PIN_CHANGE = changeTime;
        keepingCodes([&] { return handler.updateUserPin(*user); });
        if (instruments)
            instruments->requestUserUpdate(0);
    }
    // A report under an older version's id is applied to the newest version, then flagged with
    // this code.
    if (replaced)
        addError(umeOlderVersionId);
    return ProgramErrorHandler->succeeded();
}

bool TUserManager::setDeviceLockedUser(bool noUnlockPending, qint64 userId)
{
    ProgramErrorHandler->clearErrors();
    bool replaced = false;
    TUserInformation* user = findStoredUser(userId, replaced);
    if (!isCentrifugeUser(user))
        return false;
    // State 0 (none) is locked at once; 3 (unlock requested) only when the device reports no
    // unlock pending; 2 is left as it is.
    if (user->DEVICE_ACCESS_STATE == 0 || (user->DEVICE_ACCESS_STATE == 3 && noUnlockPending)) {
        user->DEVICE_ACCESS_STATE = 2;
        keepingCodes([&] { return handler.updateUserDeviceAccessState(*user); });
        if (instruments)
            instruments->requestUserLockoutUpdate(0);
    }
    if (replaced)
        addError(umeOlderVersionId);
    return ProgramErrorHandler->succeeded();
}

void TUserManager::clearSentUnlocks()
{
    ProgramErrorHandler->clearErrors();
    for (const auto& user : stored()) {
        // Each unlock request (3) goes back to none (0), with one write per user.
        if (user->DEVICE_ACCESS_STATE == 3) {
            user->DEVICE_ACCESS_STATE = 0;
            keepingCodes([&] { return handler.updateUserDeviceAccessState(*user); });
        }
    }
}

void TUserManager::buildUsersJson(QByteArray& text) const
{
    text = QByteArrayLiteral("[]");
    // An empty list gives "[]" without the builder.
    if (stored().empty())
        return;
    TJSONBuilder json;
    json.beginArray();
    for (const auto& user : stored()) {
        // Only centrifuge operators with a valid row reach the devices.
        if (!user->operatesCentrifuge() || user->isMarkedInvalid())
            continue;
        json.beginObject();
        json.addInteger("id", user->ID);
        json.addString("name", toWindows1252(user->USER_NAME));
        json.addString("pinHash", toWindows1252(user->PIN_HASH));
        json.addDateTime("pinChangedDate", 2, user->LAST_PIN_CHANGE);
        json.addInteger("level", user->ACCESS_LEVEL);
        json.addString("barcode", toWindows1252(user->BARCODE));
        json.endObject();
    }
    json.endArray();
    text = json.getText();
}

void TUserManager::buildUserIdsJson(QByteArray& text, qint32 state) const
{
    TJSONBuilder json;
    json.beginObject();
    json.beginNamedArray("userIds");
    for (const auto& user : stored()) {
        // Only users in exactly the given state are listed; rows marked invalid are left out.
        if (user->DEVICE_ACCESS_STATE == state && !user->isMarkedInvalid())
            json.addIntegerItem(user->ID);
    }
    json.endArray();
    json.endObject();
    text = json.getText();
}

void TUserManager::buildLockUsersJson(QByteArray& text) const
{
    buildUserIdsJson(text, 2);
}

void TUserManager::buildUnlockUsersJson(QByteArray& text) const
{
    buildUserIdsJson(text, 3);
}
