/*
 * Tests TUserEditor without its window, against the installed users, in an editing phase the
 * fixture opens. The fixture hands access, device and import settings to the editor. It builds
 * complete inputs for a new user who both operates the centrifuge and has PC access. It also
 * rebuilds the inputs the window would show for the loaded user. Tests pass inputs to
 * processEnteredUserData and check the result, the message, the refused input, and the hashes,
 * times and flags of the edited copy. The fake clock fixes now, so change times, salts and expiry
 * are the same in every run.
 */
#include "data/UserManagerClass.h"
#include "tests/support/FakeClock.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/ui/management/UserWindowFixture.h"
#include "ui/management/UserEditorClass.h"

#include <functional>
#include <optional>

namespace {

// The refusal for the user name: empty, too long or holding a sign that is not allowed.
const QString userNameMessage =
    QStringLiteral("Für jeden Anwender mit Zentrifugennutzung ist die Eingabe einer\r\n"
                   "eindeutigen Anwenderidentifikation erforderlich. Die Länge der\r\n"
                   "Eingabe ist dabei auf 16 Zeichen begrenzt!");
// The refusal for the user barcode, with the same limit of sixteen characters.
const QString userBarcodeMessage = QStringLiteral("Für jeden Anwender mit Zentrifugennutzung ist\r\n"
                                                  "die Eingabe eines eindeutigen Anwenderbarcodes\r\n"
                                                  "erforderlich. Die Länge der Eingabe ist dabei\r\n"
                                                  "auf 16 Zeichen begrenzt!");
// The refusal for a PIN that is too short or holds more than digits.
const QString pinMessage = QStringLiteral("Für jeden Anwender mit Zentrifugennutzung ist\r\n"
                                          "die Eingabe einer PIN erforderlich. Diese muss\r\n"
                                          "aus vier Ziffern bestehen!");

// The editor of the user window over the installed users, in an open editing phase.
class UserEditorTest : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        // The editor is built only after the base setup, once UserManager exists.
        editor.emplace(*UserManager, clock);
        // Three failed log-ons lock PC access unless a test sets another maximum.
        access.maxFailedLogOn = 3;
        UserManager->startEditing();
        // Changes to access, device or import take effect through applySettings, which the tests
        // call again after each change.
        applySettings();
    }

    void applySettings() { editor->setSettings(access, device, import); }

    static qint64 idOf(const QString& barcode) { return UserManager->getUserIdByBarcode(barcode); }

    // Returns 0 when no list line has the log-on name Administrator.
    static qint64 administratorId()
    {
        QStringList lines;
        UserManager->getEditListLines(lines);
        for (const QString& line : lines) {
            if (TUserEditor::parseEditListLine(line).logOnName == QStringLiteral("Administrator"))
                return TUserEditor::parseEditListLine(line).id;
        }
        return 0;
    }

    // What a complete new user of both kinds looks like in the inputs.
    static TUserInputs newUserInputs()
    {
        TUserInputs inputs;
        inputs.lastName = QStringLiteral("Neumann");
        inputs.firstName = QStringLiteral("Nina");
        inputs.operatesCentrifuge = true;
        inputs.userName = QStringLiteral("NinaN");
        // The placeholder means no PIN was typed. For a new user it stands for the import's
        // default PIN.
        inputs.pin = TUserEditor::pinPlaceholder;
        inputs.barcode = QStringLiteral("USR100");
        // Level index 2 is stored as access level 200, as the new-user test shows.
        inputs.levelIndex = 2;
        inputs.hasPcAccess = true;
        inputs.logOnName = QStringLiteral("nneumann");
        inputs.password = QStringLiteral("Start#2026pass");
        inputs.repetition = inputs.password;
        // Only 0x1 and 0x20 survive the check, giving 0x21.
        inputs.privileges = 0x1 | 0x20 | 0x80000000;
        return inputs;
    }

    // The inputs as the window fills them for the loaded user.
    TUserInputs shownInputs() const
    {
        // Built from the edited copy and the editor's PIN and password texts, so passing these
        // inputs back unchanged yields Unchanged.
        const TUserInformation& user = editor->editedCopy();
        TUserInputs inputs;
        inputs.lastName = user.LAST_NAME;
        inputs.firstName = user.FIRST_NAME;
        inputs.operatesCentrifuge = user.operatesCentrifuge();
        inputs.userName = user.USER_NAME;
        inputs.pin = editor->pinText;
        inputs.barcode = user.BARCODE;
        inputs.levelIndex = TUserEditor::levelIndexOf(user.ACCESS_LEVEL);
        inputs.hasPcAccess = user.hasPcAccess();
        inputs.logOnName = user.LOG_ON_NAME;
        inputs.password = editor->passwordText;
        inputs.repetition = editor->passwordText;
        inputs.newPswRequested = user.isNewPswRequested();
        inputs.privileges = user.PRIVILEGES;
        return inputs;
    }

    TFakeClock clock{encodeDateTime(2024, 1, 31, 9, 30, 0)};
    TUserAccessConfig access;
    TDeviceAccessConfig device;
    TUserImportConfig import;
    std::optional<TUserEditor> editor;
};

} // namespace

TEST_F(UserEditorTest, EachInputIsCheckedWithItsOwnMessage)
{
    struct Case
    {
        const char* name;
        std::function<void(TUserInputs&)> change;
        TEnteredData expected;
        QString message;
        // The device's least PIN length, four unless a case sets another.
        int minPinLength = 4;
    };
    // Each case changes one input of the complete new user. Sixteen characters is the limit for
    // user name and barcode. The user name takes . : + / ( ) # & @, blank and minus but no comma.
    // The barcode takes a comma and § but no double quote.
    const Case cases[] = {
        {"complete", [](TUserInputs&) {}, TEnteredData::Changed, {}},
        {"user name of 17 characters",
         [](TUserInputs& i) { i.userName = QStringLiteral("Nina.N:+/()#&@ -0"); }, TEnteredData::Invalid,
         userNameMessage},
        {"user name of 16 allowed characters",
         [](TUserInputs& i) { i.userName = QStringLiteral("Nina.N:+/()#&@ -"); },
         TEnteredData::Changed,
         {}},
        {"user name with a comma", [](TUserInputs& i) { i.userName = QStringLiteral("Nina,N"); },
         TEnteredData::Invalid, userNameMessage},
        {"empty user name", [](TUserInputs& i) { i.userName.clear(); }, TEnteredData::Invalid,
         userNameMessage},
        {"16 characters and a line break", [](TUserInputs& i) { i.userName = QString(16, u'N') + u'\n'; },
         TEnteredData::Invalid, userNameMessage},
        {"barcode with a comma and a paragraph sign",
         [](TUserInputs& i) { i.barcode = QStringLiteral("U,§1\\-"); },
         TEnteredData::Changed,
         {}},
        {"barcode with a double quote", [](TUserInputs& i) { i.barcode = QStringLiteral("U\"1"); },
         TEnteredData::Invalid, userBarcodeMessage},
        {"barcode of 17 characters", [](TUserInputs& i) { i.barcode = QString(17, u'7'); },
         TEnteredData::Invalid, userBarcodeMessage},
        {"PIN of five digits",
         [](TUserInputs& i) { i.pin = QStringLiteral("12345"); },
         TEnteredData::Changed,
         {}},
        {"PIN of three digits", [](TUserInputs& i) { i.pin = QStringLiteral("123"); }, TEnteredData::Invalid,
         pinMessage},
        {"PIN of four with a letter", [](TUserInputs& i) { i.pin = QStringLiteral("12a4"); },
         TEnteredData::Invalid, pinMessage, 2},
        {"default PIN shorter than the least length", [](TUserInputs&) {}, TEnteredData::Invalid, pinMessage,
         6},
        {"empty last name", [](TUserInputs& i) { i.lastName.clear(); }, TEnteredData::Invalid,
         QStringLiteral("Für jeden Anwender ist die Eingabe eines\r\nNachnames erforderlich.")},
        {"empty first name", [](TUserInputs& i) { i.firstName.clear(); }, TEnteredData::Invalid,
         QStringLiteral("Für jeden Anwender ist die Eingabe eines\r\nVornames erforderlich.")},
        {"empty log-on name", [](TUserInputs& i) { i.logOnName.clear(); }, TEnteredData::Invalid,
         QStringLiteral("Für jeden Anwender mit PC-Bedienung ist die Eingabe\r\n"
                        "einer eindeutigen Anwenderidentifikation erforderlich!")},
        {"repetition differs", [](TUserInputs& i) { i.repetition = QStringLiteral("Start#2026pasS"); },
         TEnteredData::Invalid,
         QStringLiteral("Die Kennwortwiederholung entspricht nicht der ersten\r\n"
                        "Eingabe. Das Kennwort wurde nicht verändert.")},
        {"password too short", [](TUserInputs& i) { i.password = i.repetition = QStringLiteral("S#1s"); },
         TEnteredData::Invalid,
         QStringLiteral("Das Kennwort muss mindestens aus 8 Zeichen bestehen.\r\n"
                        "Bitte wählen Sie ein anderes Kennwort.")},
        {"no password typed", [](TUserInputs& i) { i.password = i.repetition = QString(); },
         TEnteredData::Invalid,
         QStringLiteral("Das Kennwort muss mindestens aus 8 Zeichen bestehen.\r\n"
                        "Bitte wählen Sie ein anderes Kennwort.")},
        {"unused tabs are not checked",
         [](TUserInputs& i) {
             // Without centrifuge use or PC access, the fields of both tabs are skipped, so a
             // double quote everywhere still passes.
             i.operatesCentrifuge = i.hasPcAccess = false;
             i.userName = i.barcode = i.pin = i.logOnName = i.password = QStringLiteral("\"");
         },
         TEnteredData::Changed,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // The PIN length is applied before prepareNewUser. The last case, with six, refuses the
        // placeholder, which stands for the shorter default PIN.
        device.minUserPinLength = c.minPinLength;
        applySettings();
        editor->prepareNewUser();
        TUserInputs inputs = newUserInputs();
        c.change(inputs);
        EXPECT_EQ(editor->processEnteredUserData(inputs), c.expected);
        EXPECT_EQ(textsOf(boxes), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(UserEditorTest, ANewUserGetsHashesOfWhatWasEnteredAndMustChangeThePassword)
{
    editor->prepareNewUser();
    EXPECT_EQ(editor->pinText, TUserEditor::pinPlaceholder);
    EXPECT_EQ(editor->passwordText, TUserEditor::passwordPlaceholder);
    // A prepared new user starts at level 110; the entered index 2 turns it into 200.
    EXPECT_EQ(editor->editedCopy().ACCESS_LEVEL, 110);
    TUserInputs inputs = newUserInputs();
    inputs.newPswRequested = false;
    ASSERT_EQ(editor->processEnteredUserData(inputs), TEnteredData::Changed);
    const TUserInformation& user = editor->editedCopy();
    // Stored times are rounded to six decimals, so the comparisons use the rounded clock.
    const TDateTime now = roundTo6Decimals(clock.now());
    // The placeholder of a user without a PIN gives the default PIN.
    EXPECT_EQ(user.PIN_HASH, TUserManager::hashPinSha1(import.defaultPin));
    EXPECT_EQ(user.LAST_PIN_CHANGE, now);
    EXPECT_EQ(user.ACCESS_LEVEL, 200);
    EXPECT_EQ(user.LAST_PSW_CHANGE, now);
    // 31 January and 1200 months: the last day of the hundredth year's January.
    EXPECT_EQ(user.NEXT_PSW_CHANGE, roundTo6Decimals(encodeDateTime(2124, 1, 31, 9, 30, 0)));
    // The salt is built from the change time, so the hash is reproducible from now and the typed
    // password.
    EXPECT_EQ(user.PASSWORD_HASH, TUserManager::hashPasswordSha256(TUserManager::buildPasswordSalt(now),
                                                                   QStringLiteral("Start#2026pass")));
    // Although the inputs cleared the request, a new user must still change the password.
    EXPECT_TRUE(user.isNewPswRequested());
    // Bits outside the rights list are dropped.
    EXPECT_EQ(user.PRIVILEGES, 0x21u);
}

TEST_F(UserEditorTest, PlaceholdersKeepTheStoredPinAndPasswordAndATypedPinReplacesIt)
{
    ASSERT_TRUE(editor->loadUser(idOf(QStringLiteral("USR001"))));
    const TUserInformation stored = editor->storedCopy();
    EXPECT_EQ(editor->pinText, TUserEditor::pinPlaceholder);
    // Without a stored password the placeholder stands for the initial one.
    EXPECT_EQ(editor->passwordText, TUserEditor::passwordPlaceholder);
    // The shown inputs, passed back as loaded, give Unchanged and keep the stored PIN hash.
    EXPECT_EQ(editor->processEnteredUserData(shownInputs()), TEnteredData::Unchanged);
    EXPECT_EQ(editor->editedCopy().PIN_HASH, stored.PIN_HASH);

    TUserInputs typed = shownInputs();
    typed.pin = QStringLiteral("2468");
    // A typed PIN replaces the hash and stamps the PIN change with now.
    EXPECT_EQ(editor->processEnteredUserData(typed), TEnteredData::Changed);
    EXPECT_EQ(editor->editedCopy().PIN_HASH, TUserManager::hashPinSha1(QStringLiteral("2468")));
    EXPECT_EQ(editor->editedCopy().LAST_PIN_CHANGE, roundTo6Decimals(clock.now()));

    ASSERT_TRUE(editor->loadUser(administratorId()));
    EXPECT_EQ(editor->passwordText, TUserEditor::passwordPlaceholder);
    TUserInputs kept = shownInputs();
    kept.newPswRequested = false;
    // For the administrator, who has a stored password, the placeholder keeps the hash and change
    // time. The request to change can be cleared, unlike for a user without a password.
    ASSERT_EQ(editor->processEnteredUserData(kept), TEnteredData::Changed);
    EXPECT_EQ(editor->editedCopy().PASSWORD_HASH, editor->storedCopy().PASSWORD_HASH);
    EXPECT_EQ(editor->editedCopy().LAST_PSW_CHANGE, editor->storedCopy().LAST_PSW_CHANGE);
    EXPECT_FALSE(editor->editedCopy().isNewPswRequested());
}

// New and copied users, and users without a stored password, get the installation's initial
// password behind the placeholder, and must change it.
TEST_F(UserEditorTest, ThePlaceholderGivesTheInitialPasswordToUsersWithoutOne)
{
    const QString initial = UserManager->initialPassword();
    ASSERT_FALSE(initial.isEmpty());
    const TDateTime now = roundTo6Decimals(clock.now());
    // Three ways to a user without a stored password: a new user, a copy of the administrator, and
    // the loaded USR001.
    const std::function<void()> prepare[] = {
        [&] { editor->prepareNewUser(); },
        [&] {
            ASSERT_TRUE(editor->loadUser(administratorId()));
            editor->prepareCopiedUser();
        },
        [&] { ASSERT_TRUE(editor->loadUser(idOf(QStringLiteral("USR001")))); },
    };
    for (const auto& user : prepare) {
        user();
        ASSERT_EQ(editor->passwordText, TUserEditor::passwordPlaceholder);
        TUserInputs inputs = newUserInputs();
        // Passing the placeholder back as password and repetition means no password was typed.
        inputs.password = inputs.repetition = editor->passwordText;
        inputs.newPswRequested = false;
        ASSERT_EQ(editor->processEnteredUserData(inputs), TEnteredData::Changed);
        // Each gets the initial password hashed with the salt of now, and must change it.
        EXPECT_EQ(editor->editedCopy().PASSWORD_HASH,
                  TUserManager::hashPasswordSha256(TUserManager::buildPasswordSalt(now), initial));
        EXPECT_TRUE(editor->editedCopy().isNewPswRequested());
    }
}

// The window shows the input that a refusal concerns, which may lie on the other tab.
TEST_F(UserEditorTest, ARefusalNamesItsInput)
{
    struct Case
    {
        const char* name;
        std::function<void(TUserInputs&)> change;
        TUserInput input;
    };
    // Each case breaks one input and names the input the refusal must point at. A complete entry
    // points at none.
    const Case cases[] = {
        {"complete", [](TUserInputs&) {}, TUserInput::None},
        {"last name", [](TUserInputs& i) { i.lastName.clear(); }, TUserInput::LastName},
        {"first name", [](TUserInputs& i) { i.firstName.clear(); }, TUserInput::FirstName},
        {"user name", [](TUserInputs& i) { i.userName.clear(); }, TUserInput::UserName},
        {"barcode", [](TUserInputs& i) { i.barcode.clear(); }, TUserInput::Barcode},
        {"PIN", [](TUserInputs& i) { i.pin = QStringLiteral("1"); }, TUserInput::Pin},
        {"log-on name", [](TUserInputs& i) { i.logOnName.clear(); }, TUserInput::LogOnName},
        {"password", [](TUserInputs& i) { i.repetition.clear(); }, TUserInput::Password},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->prepareNewUser();
        TUserInputs inputs = newUserInputs();
        c.change(inputs);
        // The result is not checked here, only which input the refusal names.
        editor->processEnteredUserData(inputs);
        EXPECT_EQ(editor->refusedInput(), c.input);
    }
    // Error codes of the manager map to inputs too; a code that concerns no input gives None.
    EXPECT_EQ(TUserEditor::inputOfCode(umeLogOnNameUsed), TUserInput::LogOnName);
    EXPECT_EQ(TUserEditor::inputOfCode(umeUserNameUsed), TUserInput::UserName);
    EXPECT_EQ(TUserEditor::inputOfCode(umeBarcodeUsed), TUserInput::Barcode);
    EXPECT_EQ(TUserEditor::inputOfCode(umeListEmpty), TUserInput::None);
}

TEST_F(UserEditorTest, AnUnusedTabTakesTheStoredDataBackAndARefusedPasswordIsReported)
{
    ASSERT_TRUE(editor->loadUser(administratorId()));
    const TUserInformation stored = editor->storedCopy();
    ASSERT_TRUE(stored.hasPcAccess());
    TUserInputs inputs = shownInputs();
    // Turning PC access off with log-on name and privileges cleared still keeps the stored log-on
    // name, privileges and password hash.
    inputs.hasPcAccess = false;
    inputs.logOnName.clear();
    inputs.privileges = 0;
    ASSERT_EQ(editor->processEnteredUserData(inputs), TEnteredData::Changed);
    const TUserInformation& edited = editor->editedCopy();
    EXPECT_FALSE(edited.hasPcAccess());
    EXPECT_EQ(edited.LOG_ON_NAME, stored.LOG_ON_NAME);
    EXPECT_EQ(edited.PRIVILEGES, stored.PRIVILEGES);
    EXPECT_EQ(edited.PASSWORD_HASH, stored.PASSWORD_HASH);
    EXPECT_FALSE(editor->passwordRejected());

    inputs = shownInputs();
    inputs.hasPcAccess = true;
    inputs.password = QStringLiteral("Anders#2026x");
    inputs.repetition = QStringLiteral("Anders#2026y");
    // A differing repetition refuses the entry and sets passwordRejected.
    EXPECT_EQ(editor->processEnteredUserData(inputs), TEnteredData::Invalid);
    EXPECT_TRUE(editor->passwordRejected());
    // The edited copy is as it was before the refused entry.
    EXPECT_FALSE(editor->editedCopy().hasPcAccess());
}

TEST_F(UserEditorTest, ThePcLockShowsAtTheLimitAndACopyStartsUnlocked)
{
    ASSERT_TRUE(editor->loadUser(administratorId()));
    struct Case
    {
        int maxFailed;
        int attempts;
        bool locked;
    };
    // The PC shows as locked once the attempts reach the maximum: 2 of 3 is open, 3 or 4 of 3 is
    // locked. A maximum of 0 shows no lock even at nine attempts.
    for (const Case& c : {Case{3, 2, false}, Case{3, 3, true}, Case{3, 4, true}, Case{0, 9, false}}) {
        SCOPED_TRACE(testing::Message() << c.maxFailed << " / " << c.attempts);
        access.maxFailedLogOn = c.maxFailed;
        applySettings();
        editor->editedCopy().LOGON_ATTEMPTS = c.attempts;
        EXPECT_EQ(editor->isPcLocked(), c.locked);
    }
    // unlockPc resets the failed attempts to 0.
    editor->unlockPc();
    EXPECT_EQ(editor->editedCopy().LOGON_ATTEMPTS, 0);

    ASSERT_TRUE(editor->loadUser(idOf(QStringLiteral("USR002"))));
    // With DEVICE_ACCESS_STATE 2 the device shows as locked.
    editor->editedCopy().DEVICE_ACCESS_STATE = 2;
    EXPECT_TRUE(editor->isDeviceLocked());
    editor->editedCopy().LOGON_ATTEMPTS = 5;
    const TUserInformation copied = editor->editedCopy();
    // The copy keeps the names, barcode and access level. It gets no id, no PIN hash, no creation
    // time, no device lock and no failed attempts, and shows the PIN placeholder.
    editor->prepareCopiedUser();
    const TUserInformation& copy = editor->editedCopy();
    EXPECT_EQ(copy.ID, 0);
    EXPECT_EQ(copy.LAST_NAME, copied.LAST_NAME);
    EXPECT_EQ(copy.BARCODE, copied.BARCODE);
    EXPECT_EQ(copy.ACCESS_LEVEL, copied.ACCESS_LEVEL);
    EXPECT_TRUE(copy.PIN_HASH.isEmpty());
    EXPECT_EQ(copy.DEVICE_ACCESS_STATE, 0);
    EXPECT_EQ(copy.LOGON_ATTEMPTS, 0);
    EXPECT_EQ(copy.TIME_CREATED, 0);
    EXPECT_FALSE(editor->isDeviceLocked());
    EXPECT_EQ(editor->pinText, TUserEditor::pinPlaceholder);
}

TEST_F(UserEditorTest, EditorLinesGiveTheRowOfAnAddedUserAndTheBarcodeLabels)
{
    // Each line holds quoted fields, with the id as the last quoted one, and ends with + or - for
    // PC access. The fourth line holds one field more, as a name holding the separator gives.
    const QStringList lines{QStringLiteral("\"Albrecht\",\"Lena\",\"USR000\",\"\",\"2\",-"),
                            QStringLiteral("\"Meier\",\"Karl \",\"\",\"km\",\"12\",+"),
                            QStringLiteral("\"Meier\",\"Karl\",\"\",\"\",\"13\",-"),
                            QStringLiteral("\"O\",\"Neil\",\"Sean\",\"B\\7\",\"\",\"140\",-")};
    const TEditListLine first = TUserEditor::parseEditListLine(lines[0]);
    EXPECT_EQ(first.lastName, QStringLiteral("Albrecht"));
    EXPECT_EQ(first.firstName, QStringLiteral("Lena"));
    EXPECT_EQ(first.barcode, QStringLiteral("USR000"));
    EXPECT_EQ(first.id, 2);
    EXPECT_FALSE(first.pcAccess);
    // A name that holds the separator itself still gives the right id and PC flag.
    EXPECT_EQ(TUserEditor::parseEditListLine(lines[3]).id, 140);
    EXPECT_TRUE(TUserEditor::parseEditListLine(lines[1]).pcAccess);

    struct Case
    {
        const char* name;
        std::function<void(TUserInformation&)> set;
        int row;
    };
    // An added user is found by barcode when it operates the centrifuge, and by log-on name when
    // it has PC access. Otherwise it is found by last and first name, which gives row 2, whose
    // first name is exactly Karl. A user found nowhere gives row 0.
    const Case cases[] = {
        {"by barcode",
         [](TUserInformation& u) {
             u.setOperatesCentrifuge(true);
             u.BARCODE = QStringLiteral("USR000");
         },
         0},
        {"by log-on name",
         [](TUserInformation& u) {
             u.setPcAccess(true);
             u.LOG_ON_NAME = QStringLiteral("km");
         },
         1},
        {"by names",
         [](TUserInformation& u) {
             u.LAST_NAME = QStringLiteral("Meier");
             u.FIRST_NAME = QStringLiteral("Karl");
         },
         2},
        {"nobody", [](TUserInformation& u) { u.LAST_NAME = QStringLiteral("Zorn"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUserInformation user;
        c.set(user);
        EXPECT_EQ(TUserEditor::rowOfAddedUser(lines, user), c.row);
    }

    QStringList codes;
    QStringList labels;
    // Of the first three lines, only the one with a barcode gives a code, labelled first name then
    // last name.
    TUserEditor::buildBarcodeLists(lines.mid(0, 3), codes, labels);
    EXPECT_EQ(codes, QStringList{QStringLiteral("USR000")});
    EXPECT_EQ(labels, QStringList{QStringLiteral("Lena Albrecht")});
    // A user with neither name is shown with a placeholder text.
    EXPECT_EQ(TUserEditor::displayName({}, {}), QStringLiteral("<unbenannter Anwender>"));
}
