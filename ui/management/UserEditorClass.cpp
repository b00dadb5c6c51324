/*
 * Checks what the user window's two tabs hold and turns it into the edited copy of one user,
 * measured against a stored copy read from the user manager's working copy. loadUser,
 * prepareNewUser and prepareCopiedUser set both copies and the texts that the PIN and password
 * edits show. processEnteredUserData then checks the names, the centrifuge data and the PC data,
 * in that order, on a candidate copy, and only a fully valid candidate replaces the edited copy. A
 * placeholder in a PIN or password edit keeps the stored secret or, when none is stored, stands
 * for a configured default; new secrets are hashed and dated with the rounded clock time. The
 * static helpers parse the manager's editor list lines and map access levels and privilege bits
 * for the window.
 */
#include "ui/management/UserEditorClass.h"

#include "data/ProgramErrorHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/management/EditorEntries.h"
#include "ui/management/ManagerErrorTextsClass.h"

#include <algorithm>

namespace {

// Access level values by combo index: index 0 gives 110 and index 3 gives 300. levelIndexOf and
// accessLevelOf translate between index and value, and takeCentrifugeData ignores any index
// outside 0 to 3.
constexpr std::array<qint32, 4> accessLevels{110, 120, 200, 300};

// True only for a non-empty text of at least minimumLength characters that are all ASCII digits 0
// to 9. With minimumLength 4, "0123" passes while "123" and "12a4" fail, and a minimum of 0 still
// refuses the empty text.
bool isPinOfDigits(const QString& pin, int minimumLength)
{
    return !pin.isEmpty() && pin.size() >= minimumLength &&
           std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Whole-text pattern for user names: 1 to 16 of the listed letters, digits, punctuation and
// whitespace, so an empty name or a 17-character name is refused.
const QString TUserEditor::userNameExpression = QStringLiteral(R"(^[A-Za-z0-9.:+/()#&@\s-]{1,16}$)");
// The placeholders are compared by value only: an edit whose text equals one of them counts as
// untouched, and any other text counts as typed. The PIN placeholder has 6 characters and the
// password placeholder 10.
const QString TUserEditor::pinPlaceholder = QString(6, QChar(6));
const QString TUserEditor::passwordPlaceholder = QString(10, QChar(6));
// Combo texts in the order of accessLevels, so the item at index i stands for accessLevels[i].
const QStringList TUserEditor::accessLevelItems{QStringLiteral("Level A"), QStringLiteral("Level B"),
                                                QStringLiteral("Level C"), QStringLiteral("Level D")};

// Both patterns are compiled once here and reused by every check in takeCentrifugeData.
TUserEditor::TUserEditor(TUserManager& users, const TClock& clock) : users(users), clock(clock)
{
    userNamePattern.compile(userNameExpression);
    barcodePattern.compile(barcodeExpression);
}

// The editor keeps its own copies, so the settings passed at the window's show stay in force until
// the next call.
void TUserEditor::setSettings(const TUserAccessConfig& accessConfig, const TDeviceAccessConfig& deviceConfig,
                              const TUserImportConfig& importConfig)
{
    access = accessConfig;
    device = deviceConfig;
    import = importConfig;
}

// LAST_PIN_CHANGE and LAST_PSW_CHANGE take this rounded time, and the password salt is built from
// LAST_PSW_CHANGE, so the hash and the stored date start from the same value.
TDateTime TUserEditor::now() const
{
    return roundTo6Decimals(clock.now());
}

// Also empties the edit texts; every caller sets pinText and passwordText again afterwards.
void TUserEditor::clear()
{
    stored.clear();
    edited.clear();
    pinText.clear();
    passwordText.clear();
}

// Reads into a record that carries only the id. When the manager has no such user, false is
// returned and both copies and both texts keep their previous contents. After a load, the PIN edit
// always shows the placeholder, while the password edits show it only when a password stands
// behind it.
bool TUserEditor::loadUser(qint64 id)
{
    TUserInformation user;
    user.ID = id;
    if (!users.readEditUser(user))
        return false;
    stored = user;
    edited = user;
    pinText = pinPlaceholder;
    passwordText = shownPassword();
    return true;
}

bool TUserEditor::hasPasswordBehindPlaceholder() const
{
    // Either the stored hash or the installation's initial password gives the placeholder a
    // meaning; with neither, the password edits show empty text.
    return storedHasPassword() || !users.initialPassword().isEmpty();
}

QString TUserEditor::shownPassword() const
{
    return hasPasswordBehindPlaceholder() ? passwordPlaceholder : QString();
}

void TUserEditor::prepareNewUser()
{
    // clear leaves a stored copy without a PIN or password hash, so here the PIN placeholder
    // stands for the default PIN and the password placeholder stands for the initial password, if
    // one exists.
    clear();
    pinText = pinPlaceholder;
    passwordText = shownPassword();
    edited.ACCESS_LEVEL = import.defaultAccessLevel;
    edited.setNewPswRequested(true);
}

void TUserEditor::prepareCopiedUser()
{
    // The copy is taken before clear, because clear empties the edited copy. Fields that are not
    // copied, such as the id, the hashes and the lock state, start empty as for a new user, and
    // the cleared stored copy makes the placeholders stand for the defaults.
    const TUserInformation copied = edited;
    clear();
    edited.FIRST_NAME = copied.FIRST_NAME;
    edited.LAST_NAME = copied.LAST_NAME;
    edited.setPcAccess(copied.hasPcAccess());
    edited.LOG_ON_NAME = copied.LOG_ON_NAME;
    edited.PRIVILEGES = copied.PRIVILEGES;
    edited.setOperatesCentrifuge(copied.operatesCentrifuge());
    edited.USER_NAME = copied.USER_NAME;
    edited.ACCESS_LEVEL = copied.ACCESS_LEVEL;
    edited.BARCODE = copied.BARCODE;
    edited.setNewPswRequested(true);
    pinText = pinPlaceholder;
    passwordText = shownPassword();
}

bool TUserEditor::isDeviceLocked() const
{
    // Shows as locked only for a centrifuge user whose DEVICE_ACCESS_STATE is 2; unlockDevice sets
    // it to 3, which ends the lock display.
    return edited.operatesCentrifuge() && edited.DEVICE_ACCESS_STATE == 2;
}

// Already at the limit: the next failure locks.
bool TUserEditor::isPcLocked() const
{
    // A maxFailedLogOn of 0 never locks. With a limit of 3, three or more recorded attempts show
    // the lock, and two do not.
    return edited.hasPcAccess() && access.maxFailedLogOn != 0 &&
           edited.LOGON_ATTEMPTS >= access.maxFailedLogOn;
}

bool TUserEditor::refuse(TUserInput input, const QStringList& message)
{
    // Records which input was refused for refusedInput, shows the message and returns false, so
    // that callers can end with return refuse(...).
    refused = input;
    showError(messageLines(message));
    return false;
}

TEnteredData TUserEditor::processEnteredUserData(const TUserInputs& inputs)
{
    // The three result flags are reset first, so that values from an earlier call never leak into
    // the results of this one.
    rejectedPassword = false;
    refused = TUserInput::None;
    initialPasswordTaken = false;
    // The last name is checked before the first name, so when both are empty only the last-name
    // message appears.
    if (inputs.lastName.isEmpty()) {
        refuse(TUserInput::LastName, {QStringLiteral("Für jeden Anwender ist die Eingabe eines"),
                                      QStringLiteral("Nachnames erforderlich.")});
        return TEnteredData::Invalid;
    }
    if (inputs.firstName.isEmpty()) {
        refuse(TUserInput::FirstName, {QStringLiteral("Für jeden Anwender ist die Eingabe eines"),
                                       QStringLiteral("Vornames erforderlich.")});
        return TEnteredData::Invalid;
    }
    // Work is done on a candidate: any refusal below returns before edited is assigned, which
    // leaves the edited copy unchanged. takeComputerData runs only when the centrifuge data
    // passed, so each call shows at most one message.
    TUserInformation candidate = edited;
    candidate.LAST_NAME = inputs.lastName;
    candidate.FIRST_NAME = inputs.firstName;
    if (!takeCentrifugeData(inputs, candidate) || !takeComputerData(inputs, candidate))
        return TEnteredData::Invalid;
    edited = candidate;
    // Unchanged means the candidate equals the stored copy in the fields that compareStoredData
    // selects; BtnUserAddClick adds a user only on Changed.
    return edited.isEqual(stored, TUserInformation::compareStoredData) ? TEnteredData::Unchanged
                                                                       : TEnteredData::Changed;
}

bool TUserEditor::takeCentrifugeData(const TUserInputs& inputs, TUserInformation& candidate)
{
    // The flag is set first. For a user without centrifuge use, the stored centrifuge fields then
    // replace whatever the candidate carried, so values typed before the box was unchecked are not
    // kept.
    candidate.setOperatesCentrifuge(inputs.operatesCentrifuge);
    if (!inputs.operatesCentrifuge) {
        candidate.USER_NAME = stored.USER_NAME;
        candidate.PIN_HASH = stored.PIN_HASH;
        candidate.LAST_PIN_CHANGE = stored.LAST_PIN_CHANGE;
        candidate.ACCESS_LEVEL = stored.ACCESS_LEVEL;
        candidate.BARCODE = stored.BARCODE;
        return true;
    }
    if (!userNamePattern.matchesWhole(inputs.userName))
        return refuse(TUserInput::UserName,
                      {QStringLiteral("Für jeden Anwender mit Zentrifugennutzung ist die Eingabe einer"),
                       QStringLiteral("eindeutigen Anwenderidentifikation erforderlich. Die Länge der"),
                       QStringLiteral("Eingabe ist dabei auf 16 Zeichen begrenzt!")});
    // Checked only after the user name, so a bad user name is reported even when the barcode is
    // also wrong.
    if (!barcodePattern.matchesWhole(inputs.barcode))
        return refuse(TUserInput::Barcode, {QStringLiteral("Für jeden Anwender mit Zentrifugennutzung ist"),
                                            QStringLiteral("die Eingabe eines eindeutigen Anwenderbarcodes"),
                                            QStringLiteral("erforderlich. Die Länge der Eingabe ist dabei"),
                                            QStringLiteral("auf 16 Zeichen begrenzt!")});
    candidate.USER_NAME = inputs.userName;
    candidate.BARCODE = inputs.barcode;
    if (!takePin(inputs.pin, candidate))
        return false;
    // An index of -1 or above 3 keeps the candidate's ACCESS_LEVEL from the edited copy, for
    // example a stored level that is missing from accessLevels.
    if (inputs.levelIndex >= 0 && inputs.levelIndex < int(accessLevels.size()))
        candidate.ACCESS_LEVEL = accessLevels[std::size_t(inputs.levelIndex)];
    return true;
}

bool TUserEditor::takePin(const QString& pin, TUserInformation& candidate)
{
    // The placeholder keeps the stored hash and change date only when a PIN is stored; otherwise
    // it falls through to the default-PIN check below.
    if (pin == pinPlaceholder && storedHasPin()) {
        candidate.PIN_HASH = stored.PIN_HASH;
        candidate.LAST_PIN_CHANGE = stored.LAST_PIN_CHANGE;
        return true;
    }
    // Without a stored PIN the placeholder stands for the default PIN, which obeys the
    // same rules as a typed one.
    const QString entered = pin == pinPlaceholder ? import.defaultPin : pin;
    if (!isPinOfDigits(entered, device.minUserPinLength))
        return refuse(TUserInput::Pin, {QStringLiteral("Für jeden Anwender mit Zentrifugennutzung ist"),
                                        QStringLiteral("die Eingabe einer PIN erforderlich. Diese muss"),
                                        QStringLiteral("aus vier Ziffern bestehen!")});
    // A typed or default PIN is hashed and gets a new change date, even when it is the same PIN as
    // before.
    candidate.PIN_HASH = TUserManager::hashPinSha1(entered);
    candidate.LAST_PIN_CHANGE = now();
    return true;
}

bool TUserEditor::takeComputerData(const TUserInputs& inputs, TUserInformation& candidate)
{
    candidate.setPcAccess(inputs.hasPcAccess);
    if (!inputs.hasPcAccess) {
        candidate.LOG_ON_NAME = stored.LOG_ON_NAME;
        candidate.PASSWORD_HASH = stored.PASSWORD_HASH;
        candidate.setNewPswRequested(stored.isNewPswRequested());
        candidate.LAST_PSW_CHANGE = stored.LAST_PSW_CHANGE;
        candidate.NEXT_PSW_CHANGE = stored.NEXT_PSW_CHANGE;
        candidate.PRIVILEGES = stored.PRIVILEGES;
        candidate.LOGON_ATTEMPTS = stored.LOGON_ATTEMPTS;
        return true;
    }
    // Only emptiness is checked here; a log-on name that is already used is refused by the manager
    // when the user is stored, and that refusal is mapped back to this edit through inputOfCode.
    if (inputs.logOnName.isEmpty())
        return refuse(TUserInput::LogOnName,
                      {QStringLiteral("Für jeden Anwender mit PC-Bedienung ist die Eingabe"),
                       QStringLiteral("einer eindeutigen Anwenderidentifikation erforderlich!")});
    candidate.LOG_ON_NAME = inputs.logOnName;
    if (!takePassword(inputs, candidate))
        return false;
    // A password that the administrator gave has to be replaced by the user's own.
    candidate.setNewPswRequested(inputs.newPswRequested || !storedHasPassword());
    // Bits that are not listed in privilegeItems are dropped.
    candidate.PRIVILEGES = inputs.privileges & privilegeMask();
    return true;
}

bool TUserEditor::takePassword(const TUserInputs& inputs, TUserInformation& candidate)
{
    // A placeholder with a stored hash keeps the hash and both dates unchanged.
    if (inputs.password == passwordPlaceholder && storedHasPassword()) {
        candidate.PASSWORD_HASH = stored.PASSWORD_HASH;
        candidate.LAST_PSW_CHANGE = stored.LAST_PSW_CHANGE;
        candidate.NEXT_PSW_CHANGE = stored.NEXT_PSW_CHANGE;
        return true;
    }
    // Without a stored password the placeholder stands for the initial password, which
    // obeys the same rules as a typed one.
    const QString password = typedPassword(inputs.password);
    // Both texts go through typedPassword, so a placeholder in the repetition edit also stands for
    // the initial password. checkNewPassword compares and judges the two texts and, when it
    // refuses them, leaves the reason as the first program error.
    if (!users.checkNewPassword(password, typedPassword(inputs.repetition))) {
        // passwordRejected tells the window to put passwordText back into both edits. refused is
        // set directly here because the message comes from the error handler and not from refuse.
        rejectedPassword = true;
        refused = TUserInput::Password;
        TProgramErrorObject error;
        ProgramErrorHandler->getFirstError(error);
        showError(userManagerErrorText(error, QString(), access.minPasswordLength));
        return false;
    }
    candidate.LAST_PSW_CHANGE = now();
    // The next change date is the change date plus passwordValidMonths months.
    candidate.NEXT_PSW_CHANGE = addMonths(candidate.LAST_PSW_CHANGE, access.passwordValidMonths);
    candidate.PASSWORD_HASH = TUserManager::hashPasswordSha256(
        TUserManager::buildPasswordSalt(candidate.LAST_PSW_CHANGE), password);
    // Can be true only when the placeholder was entered and no password is stored, because the
    // first branch returns in every other placeholder case; this flag drives
    // initialPasswordNotice.
    initialPasswordTaken = inputs.password == passwordPlaceholder;
    return true;
}

// The initial password is a default of the installation that the lab has to hand on to the
// new user anyway; it is shown here, to the administrator who adds the user, and nowhere
// else.  A user without a password of their own is made to change it at the first log-on.
QString TUserEditor::initialPasswordNotice() const
{
    // Empty unless the latest processEnteredUserData took the initial password, because that call
    // resets the flag first.
    if (!initialPasswordTaken)
        return {};
    return messageLines(
        {QStringLiteral("Für den Anwender \"%1\" wurde kein Kennwort eingegeben.").arg(edited.LOG_ON_NAME),
         QStringLiteral("Er meldet sich mit dem Anfangskennwort der Installation an:"), QString(),
         users.initialPassword(), QString(),
         QStringLiteral("Bei der ersten Anmeldung muss er dieses Kennwort ändern."),
         QStringLiteral("Bitte teilen Sie dem Anwender das Anfangskennwort mit.")});
}

QString TUserEditor::typedPassword(const QString& text) const
{
    // With the placeholder in both edits this returns initialPassword() twice, so checkNewPassword
    // judges the initial password like a typed one.
    return text == passwordPlaceholder ? users.initialPassword() : text;
}

TUserInput TUserEditor::inputOfCode(int code)
{
    // Any other code gives None, and showRefusedInput then moves the focus nowhere.
    switch (code) {
    case umeLogOnNameUsed:
        return TUserInput::LogOnName;
    case umeUserNameUsed:
        return TUserInput::UserName;
    case umeBarcodeUsed:
        return TUserInput::Barcode;
    default:
        return TUserInput::None;
    }
}

// --- Lists and texts ---

quint32 TUserEditor::privilegeMask()
{
    // ORs the bits of all 17 privilege items; entered privileges outside this mask are dropped.
    quint32 mask = 0;
    for (const TPrivilegeItem& item : privilegeItems)
        mask |= item.bit;
    return mask;
}

int TUserEditor::levelIndexOf(qint32 accessLevel)
{
    // Position in accessLevels: 120 gives 1, and a value that is not in the list gives -1, which
    // leaves the combo without a selection.
    const auto found = std::find(accessLevels.begin(), accessLevels.end(), accessLevel);
    return found == accessLevels.end() ? -1 : int(found - accessLevels.begin());
}

qint32 TUserEditor::accessLevelOf(int levelIndex)
{
    // at() throws std::out_of_range for any index outside 0 to 3.
    return accessLevels.at(std::size_t(levelIndex));
}

QString TUserEditor::displayName(const QString& firstName, const QString& lastName)
{
    // Only when both names are empty is the placeholder name returned; a single empty name keeps
    // the blank, so an empty first name with "Doe" gives " Doe".
    if (firstName.isEmpty() && lastName.isEmpty())
        return QStringLiteral("<unbenannter Anwender>");
    return firstName + u' ' + lastName;
}

TEditListLine TUserEditor::parseEditListLine(const QString& line)
{
    TEditListLine parsed;
    // "last","first","barcode","log-on name","id",+
    parsed.pcAccess = line.endsWith(u'+');
    // Drops the leading quote and the last three characters, which are the closing quote, the
    // comma and the flag. For "Doe","Jane","B1","jd","42",+ the inner text is
    // Doe","Jane","B1","jd","42; the last separator sits before 42, which becomes the id, and the
    // part before that separator splits into the four text fields.
    const QString inner = line.mid(1, line.size() - 4);
    const QString separator = QStringLiteral("\",\"");
    const qsizetype beforeId = inner.lastIndexOf(separator);
    parsed.id = inner.mid(beforeId + separator.size()).toLongLong();
    // Without any separator, beforeId is -1, the clamp makes the left part empty and all four text
    // fields come out empty.
    const QStringList items = inner.left(std::max<qsizetype>(beforeId, 0)).split(separator);
    // Missing fields read as empty, so a line with fewer fields never indexes past the list.
    const auto item = [&items](qsizetype i) { return i < items.size() ? items[i] : QString(); };
    parsed.lastName = item(0);
    parsed.firstName = item(1);
    parsed.barcode = item(2);
    parsed.logOnName = item(3);
    return parsed;
}

int TUserEditor::rowOfAddedUser(const QStringList& lines, const TUserInformation& user)
{
    // Scans from the last row upwards, so among duplicates the bottom-most match wins.
    const auto lastRow = [&lines](auto matches) {
        for (qsizetype row = lines.size() - 1; row >= 0; --row) {
            if (matches(parseEditListLine(lines[row])))
                return int(row);
        }
        return -1;
    };
    int row = -1;
    // The barcode is tried only for centrifuge users and the log-on name only for PC users, with
    // the names last; each later search runs only when the earlier ones found nothing.
    if (user.operatesCentrifuge())
        row = lastRow([&](const TEditListLine& line) { return line.barcode == user.BARCODE; });
    if (row < 0 && user.hasPcAccess())
        row = lastRow([&](const TEditListLine& line) { return line.logOnName == user.LOG_ON_NAME; });
    if (row < 0)
        row = lastRow([&](const TEditListLine& line) {
            return line.lastName == user.LAST_NAME && line.firstName == user.FIRST_NAME;
        });
    // No match at all gives row 0, the first line.
    return std::max(row, 0);
}

void TUserEditor::buildBarcodeLists(const QStringList& lines, QStringList& codes, QStringList& labels)
{
    codes.clear();
    labels.clear();
    for (const QString& text : lines) {
        const TEditListLine line = parseEditListLine(text);
        // Lines without a barcode are skipped, so codes and labels keep the same length and pair
        // up by index; each label is the first name, a blank and the last name.
        if (line.barcode.isEmpty())
            continue;
        codes << line.barcode;
        labels << line.firstName + u' ' + line.lastName;
    }
}
