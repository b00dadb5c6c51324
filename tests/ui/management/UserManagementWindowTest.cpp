/*
 * Tests the user management window end to end against an installed program with ten stored users.
 * Each test opens the window, drives it through its click, enter and exit handlers, and then
 * checks the list, the edits, the message boxes and file dialogs it showed, and often what the
 * database or configuration holds afterwards. Answers for message boxes, file dialogs and modal
 * dialogs are set before the action that shows them, and the shown texts are compared afterwards.
 * In these tests, added, edited, deleted and imported users reach the database after
 * BtnApplyChangesClick is accepted; a refused commit or an automatic log-off leaves the stored
 * users unchanged.
 */
#include "tests/ui/management/UserWindowFixture.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/LegacyRecordBytes.h"
#include "ui/main/WindowsColors.h"

#include <QLineEdit>

#include <QCryptographicHash>
#include <QFile>

namespace {

// Confirmation text for the delete button. %1 takes the full name of the shown user, for example
// "System Administrator" for the first row, as the emptying test checks.
const QString deleteQuestion = QStringLiteral("Soll der angezeigte Datensatz des Anwenders\r\n\r\n%1\r\n\r\n"
                                              "wirklich aus der Datenbank gelöscht werden?");

// Fixture over an installed program that adds helpers for reading row colours, reading which
// commands are enabled, deleting every listed user, writing files and counting the stored active
// users.
class UserManagementWindowTest : public TUserWindowFixture<TInstalledProgramFixture>
{
protected:
    // Converts the background of column 0 with windowsColorValue, so it can be compared with hex
    // values such as 0xFFFFFF. QTableWidget::item returns null for a row without an item, so only
    // listed rows may be passed.
    TColor rowColour(int row) const
    {
        return windowsColorValue(window->HGUserList->item(row, 0)->background().color());
    }

    // The enabled state of the commands that the screen states switch.
    std::vector<bool> commandsEnabled() const
    {
        // The order of the widgets below fixes each index of the result. In new mode, for example,
        // {false, true, true, false, false, false, false, true, true} means the list, export,
        // copy, import and new are off, and add and stop are on.
        std::vector<bool> enabled;
        for (QWidget* command : std::initializer_list<QWidget*>{
                 window->HGUserList, window->EdCentrifugeLastName, window->CbPcUser, window->BtnUserExport,
                 window->BtnUserCopy, window->BtnUserImport, window->BtnUserNew, window->BtnUserAdd,
                 window->BtnUserStop})
            enabled.push_back(command->isEnabled());
        return enabled;
    }

    // Every user deleted in the window, one confirmation each.
    void deleteEveryUser()
    {
        // Each pass answers one confirmation and deletes the selected user. The loop ends only
        // when the list is empty, so every confirmed delete has to remove a line.
        while (!window->listLines().isEmpty()) {
            boxes.answer(TMessageAnswer::Yes);
            window->BtnUserDeleteClick();
        }
    }

    // ASSERT_TRUE in a void helper returns from this helper only; the test goes on. Truncate lets
    // a second write under the same name replace the old content, which the broken-file case
    // relies on.
    static void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Counts the users in the database, not the lines in the window. A failed query is recorded by
    // EXPECT_TRUE, and the size of the possibly empty array is returned.
    static int activeUsers()
    {
        TUsersDataArray users;
        EXPECT_TRUE(DatabaseHandler->getActiveUsers(users));
        return int(users.size());
    }
};

} // namespace

TEST_F(UserManagementWindowTest, ShowsTheUsersInNameOrderWithTheFirstSelected)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Anwenderverwaltung"));
    EXPECT_EQ(window->size(), QSize(521, 692));
    // The installed program holds ten users, and the list is sorted by last name.
    ASSERT_EQ(window->listLines().size(), 10);
    EXPECT_EQ(window->HGUserList->item(0, 0)->text(), QStringLiteral("Administrator"));
    EXPECT_EQ(window->HGUserList->item(1, 0)->text(), QStringLiteral("Albrecht"));
    EXPECT_EQ(window->HGUserList->item(9, 1)->text(), QStringLiteral("Clara"));
    // The selected first row has 0x97E4F9, and an unselected row has 0xFFFFFF.
    EXPECT_EQ(rowColour(0), 0x97E4F9);
    EXPECT_EQ(rowColour(1), 0xFFFFFF);
    // Outside new mode, add and stop are off and everything else is on.
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({true, true, true, true, true, true, true, false, false}));
    EXPECT_FALSE(window->CbAutomaticImport->isEnabled());
    EXPECT_TRUE(window->LabImportFile->text().isEmpty());

    // The administrator: PC data with the password's placeholder, no centrifuge data.
    EXPECT_EQ(window->EdPcLastName->text(), QStringLiteral("Administrator"));
    EXPECT_TRUE(window->CbPcUser->isChecked());
    EXPECT_EQ(window->EdLogOnName->text(), QStringLiteral("Administrator"));
    // The stored password is never shown; the edit holds the placeholder instead.
    EXPECT_EQ(window->EdFirstPassword->text(), TUserEditor::passwordPlaceholder);
    EXPECT_EQ(window->LbPrivileges->item(3)->checkState(), Qt::Checked);
    EXPECT_FALSE(window->CbCentrifugeUser->isChecked());
    EXPECT_FALSE(window->EdDeviceUserName->isEnabled());
    // No access levels are offered while the user has no centrifuge use.
    EXPECT_EQ(window->CbAccessLevel->count(), 0);
    EXPECT_FALSE(window->PanPcLock->isVisibleTo(window.get()));

    // A centrifuge user; the administrator's row keeps the colour of PC users.
    select(QStringLiteral("Becker"));
    // Once the selection moves to Becker in row 2, that row takes 0x97E4F9 and row 0 changes to
    // 0xE1D2C6.
    EXPECT_EQ(rowColour(0), 0xE1D2C6);
    EXPECT_EQ(rowColour(2), 0x97E4F9);
    EXPECT_TRUE(window->CbCentrifugeUser->isChecked());
    EXPECT_EQ(window->EdDeviceUserName->text(), QStringLiteral("JonasB"));
    EXPECT_EQ(window->EdUserBarcode->text(), QStringLiteral("USR001"));
    EXPECT_EQ(window->EdCentrifugePIN->text(), TUserEditor::pinPlaceholder);
    EXPECT_EQ(window->CbAccessLevel->currentText(), QStringLiteral("Level C"));
    EXPECT_FALSE(window->CbPcUser->isChecked());
    EXPECT_FALSE(window->EdLogOnName->isEnabled());

    // Rows beyond the users cannot be chosen.
    EXPECT_FALSE(window->HGUserListSelectCell(10));
    EXPECT_FALSE(window->HGUserListSelectCell(-1));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(UserManagementWindowTest, ADiscardedNewUserLeavesTheChangeOfTheShownUserToBeApplied)
{
    open();
    // New mode is entered from Conrad, so stopping it must bring Conrad back into the edits.
    select(QStringLiteral("Conrad"));
    window->BtnUserNewClick();
    EXPECT_TRUE(window->isNewMode());
    // The enabled pattern of new mode: only the name, the PC box, add and stop can be used.
    EXPECT_EQ(commandsEnabled(),
              std::vector<bool>({false, true, true, false, false, false, false, true, true}));
    EXPECT_TRUE(window->EdCentrifugeLastName->text().isEmpty());
    EXPECT_FALSE(window->EdCentrifugePIN->isEnabled());
    window->CbCentrifugeUser->click();
    // Checking centrifuge use fills the PIN placeholder and the first access level.
    EXPECT_EQ(window->EdCentrifugePIN->text(), TUserEditor::pinPlaceholder);
    EXPECT_EQ(window->CbAccessLevel->currentText(), QStringLiteral("Level A"));
    EXPECT_EQ(rowColour(window->selectedRow()), 0xFFFFFF);
    // Types the default user, which the next test finds stored under barcode USR100. Stop then
    // throws it away.
    type(TTypedUser{});

    window->BtnUserStopClick();
    EXPECT_FALSE(window->isNewMode());
    EXPECT_EQ(window->EdCentrifugeLastName->text(), QStringLiteral("Conrad"));
    window->EdCentrifugeLastName->setText(QStringLiteral("Conrad-Weiß"));
    // The exit handler copies the centrifuge last name into the PC last name.
    window->EdUserNameExit(window->EdCentrifugeLastName);
    EXPECT_EQ(window->EdPcLastName->text(), QStringLiteral("Conrad-Weiß"));
    window->BtnApplyChangesClick();

    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(activeUsers(), 10);
    // In these checks, ID 0 means that no user is stored under the barcode. The discarded new user
    // must not appear, while Conrad's rename adds exactly one version.
    EXPECT_EQ(storedUserByBarcode(QStringLiteral("USR100")).ID, 0);
    const TUserInformation conrad = storedUserByBarcode(QStringLiteral("USR002"));
    EXPECT_EQ(conrad.LAST_NAME, QStringLiteral("Conrad-Weiß"));
    EXPECT_EQ(versionCount(conrad), 2);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(UserManagementWindowTest, ANewUserLogsOnWithTheTypedPasswordAndMustChangeIt)
{
    open();
    window->BtnUserNewClick();
    type(TTypedUser{});
    // Add takes the typed user into the list and leaves new mode; nothing is stored until apply.
    window->BtnUserAddClick();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_FALSE(window->isNewMode());
    // Eleven lines: the ten stored users plus Neumann, which is selected.
    ASSERT_EQ(window->listLines().size(), 11);
    EXPECT_EQ(window->HGUserList->item(window->selectedRow(), 0)->text(), QStringLiteral("Neumann"));
    EXPECT_EQ(window->EdFirstPassword->text(), TUserEditor::passwordPlaceholder);
    EXPECT_EQ(rowColour(window->selectedRow()), 0x97E4F9);
    window->BtnApplyChangesClick();
    ASSERT_EQ(window->result(), QDialog::Accepted);

    const TUserInformation user = storedUserByBarcode(QStringLiteral("USR100"));
    EXPECT_EQ(user.USER_NAME, QStringLiteral("NinaN"));
    EXPECT_EQ(user.ACCESS_LEVEL, 120);
    // The stored PIN hash equals hashPinSha1 of the default PIN of a default TUserImportConfig.
    EXPECT_EQ(user.PIN_HASH, TUserManager::hashPinSha1(TUserImportConfig().defaultPin));
    EXPECT_EQ(user.PRIVILEGES, 0x3u);
    // The user has to change the password at the first logon, so the days left are 0.
    EXPECT_TRUE(user.isNewPswRequested());
    EXPECT_TRUE(UserManager->logOnUser(QStringLiteral("nneumann"), QStringLiteral("Start#2026pass")));
    EXPECT_EQ(UserManager->getDaysUntilPasswordChange(), 0);

    // Its history names the administrator who created it.
    window->show();
    select(QStringLiteral("Neumann"));
    window->BtnUserHistoryClick();
    const QStringList history = window->textViewer().lines();
    ASSERT_EQ(history.size(), 6);
    EXPECT_EQ(history[0], QStringLiteral("Datensatzhistorie für: Nina Neumann"));
    EXPECT_EQ(history[3], QStringLiteral("Angelegt von: System Administrator"));
    EXPECT_TRUE(window->textViewer().isVisible());
}

// Nothing else in the program names the initial password: an administrator who adds a
// user to whom no password was typed is told it, with "Hinzufügen" and with "Übernehmen",
// and the user logs on with it and has to change it.  A typed password, or a user without
// PC use, gets no such notice.
TEST_F(UserManagementWindowTest, AUserAddedWithoutATypedPasswordIsToldTheInitialPassword)
{
    const QString initial = UserManager->initialPassword();
    ASSERT_FALSE(initial.isEmpty());
    const QString notice = QStringLiteral(
        "Für den Anwender \"%1\" wurde kein Kennwort eingegeben.\r\n"
        "Er meldet sich mit dem Anfangskennwort der Installation an:\r\n\r\n%2\r\n\r\n"
        "Bei der ersten Anmeldung muss er dieses Kennwort ändern.\r\n"
        "Bitte teilen Sie dem Anwender das Anfangskennwort mit.");
    // One scenario: whether to copy or create, whether to apply directly instead of adding first,
    // what to type, and whether the initial-password notice is expected.
    struct Case
    {
        const char* name;
        bool copied;
        bool applied;
        TTypedUser typed;
        bool told;
    };
    // Users from earlier cases stay stored, so each later case types its own user name, barcode
    // and log-on name to avoid a clash. The "password typed" case leaves .password at its default,
    // so a password is typed.
    const Case cases[] = {
        {"new, added", false, false, {.logOnName = QStringLiteral("neu1"), .password = {}}, true},
        {"copied, added",
         true,
         false,
         {.userName = QStringLiteral("Kopie2"),
          .barcode = QStringLiteral("USR102"),
          .logOnName = QStringLiteral("kopie2"),
          .password = {}},
         true},
        {"new, applied",
         false,
         true,
         {.userName = QStringLiteral("Neu3"),
          .barcode = QStringLiteral("USR103"),
          .logOnName = QStringLiteral("neu3"),
          .password = {}},
         true},
        {"password typed",
         false,
         false,
         {.userName = QStringLiteral("Neu4"),
          .barcode = QStringLiteral("USR104"),
          .logOnName = QStringLiteral("neu4")},
         false},
        {"no PC use",
         false,
         false,
         {.userName = QStringLiteral("Neu5"), .barcode = QStringLiteral("USR105"), .computer = false},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reopens the window, because the apply at its end accepts and closes it.
        open();
        // Clears the boxes of the previous case, so only this case's texts are compared.
        boxes.shown.clear();
        // A copy starts from the selected user, the administrator; a new user starts empty.
        c.copied ? window->BtnUserCopyClick() : window->BtnUserNewClick();
        type(c.typed);
        if (c.applied)
            window->BtnApplyChangesClick();
        else
            window->BtnUserAddClick();
        // %1 of the notice is the log-on name and %2 is the initial password. In the applied case
        // the notice comes from apply itself.
        EXPECT_EQ(shownTexts(), c.told ? QStringList{notice.arg(c.typed.logOnName, initial)} : QStringList{});
        // Added users still need apply to be stored.
        if (!c.applied)
            window->BtnApplyChangesClick();
        ASSERT_EQ(window->result(), QDialog::Accepted);
        if (c.told) {
            // A told user logs on with the initial password and must change it at once.
            EXPECT_TRUE(UserManager->logOnUser(c.typed.logOnName, initial));
            EXPECT_EQ(UserManager->getDaysUntilPasswordChange(), 0);
        }
    }
}

TEST_F(UserManagementWindowTest, AUserAddedInThisPhaseHasNoHistoryYet)
{
    open();
    window->BtnUserNewClick();
    type(TTypedUser{});
    window->BtnUserAddClick();
    // Neumann is only in the window, so the history is refused with a message.
    window->BtnUserHistoryClick();
    EXPECT_EQ(shownTexts(), QStringList({"Für den gewählten Datensatz gibt es noch keine Einträge\r\n"
                                         "in der Datenbank. Die Historie kann nur für gespeicherte\r\n"
                                         "Datensätze angezeigt werden!"}));
    // The refused history leaves the text viewer hidden.
    EXPECT_FALSE(window->textViewer().isVisible());
}

TEST_F(UserManagementWindowTest, ACopyKeepsTheNamesAndClashesWithItsOriginal)
{
    open();
    // Copies the administrator, including the log-on name, so adding must clash with the original.
    window->BtnUserCopyClick();
    EXPECT_TRUE(window->isNewMode());
    EXPECT_EQ(window->EdLogOnName->text(), QStringLiteral("Administrator"));
    EXPECT_EQ(window->EdFirstPassword->text(), TUserEditor::passwordPlaceholder);
    EXPECT_TRUE(window->CbNewPassword->isChecked());
    // Entering the first password edit empties the repeat edit, so both passwords have to be typed
    // again.
    window->EdFirstPasswordEnter();
    EXPECT_TRUE(window->EdSecondPassword->text().isEmpty());
    // Both edits get the same new password, so the clash of the log-on name is what refuses this
    // add.
    window->EdFirstPassword->setText(QStringLiteral("Kopie#2026pass"));
    window->EdSecondPassword->setText(QStringLiteral("Kopie#2026pass"));
    window->BtnUserAddClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die zugewiesene Identifikation für die Anmeldung in\r\n"
                                         "der PC-Software wird bereits verwendet. Diese muss\r\n"
                                         "jedoch eindeutig sein!"}));
    EXPECT_TRUE(window->isNewMode());

    // A refused password shows its rule, and both edits hold the initial password again.
    boxes.shown.clear();
    // A unique log-on name removes the clash, and the repeat is one character short, so the
    // mismatch is the only refusal left.
    window->EdLogOnName->setText(QStringLiteral("admin2"));
    window->EdSecondPassword->setText(QStringLiteral("Kopie#2026pas"));
    window->BtnUserAddClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die Kennwortwiederholung entspricht nicht der ersten\r\n"
                                         "Eingabe. Das Kennwort wurde nicht verändert."}));
    EXPECT_EQ(window->EdFirstPassword->text(), TUserEditor::passwordPlaceholder);
    EXPECT_EQ(window->EdSecondPassword->text(), TUserEditor::passwordPlaceholder);
    // Nothing was added; the list still holds the ten users.
    EXPECT_EQ(window->listLines().size(), 10);
}

TEST_F(UserManagementWindowTest, LockedAccountsAreUnlockedInPlace)
{
    // With a limit of three failed logons, the three wrong passwords below lock the administrator.
    reconfigure(
        [](TProgramConfiguration& configuration) { configuration.userAccessConfig.maxFailedLogOn = 3; });
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(UserManager->logOnUser(QStringLiteral("Administrator"), QStringLiteral("falsch")));
    const qint64 dietz = UserManager->getUserIdByBarcode(QStringLiteral("USR003"));
    // Dietz is locked on the device side, which the device lock panel shows.
    ASSERT_TRUE(UserManager->setDeviceLockedUser(true, dietz));
    open();

    // Tab index 1 shows the PC data, where the PC lock panel sits.
    window->PcUserData->setCurrentIndex(1);
    EXPECT_TRUE(window->PanPcLock->isVisible());
    saveWindowPicture(*window, QStringLiteral("locked"));
    // The unlock hides the panel at once, without leaving the shown user.
    window->BtnPcUnlockUser->click();
    EXPECT_FALSE(window->PanPcLock->isVisible());

    window->PcUserData->setCurrentIndex(0);
    select(QStringLiteral("Dietz"));
    EXPECT_TRUE(window->PanDeviceLock->isVisible());
    window->BtnDeviceUnlockUser->click();
    EXPECT_FALSE(window->PanDeviceLock->isVisible());
    window->BtnApplyChangesClick();
    ASSERT_EQ(window->result(), QDialog::Accepted);

    TUsersDataArray users;
    ASSERT_TRUE(DatabaseHandler->getActiveUsers(users));
    for (const auto& user : users) {
        SCOPED_TRACE(user->LAST_NAME.toStdString());
        // Unlocking adds no version: every user still has exactly one.
        EXPECT_EQ(versionCount(*user), 1);
        if (user->LOG_ON_NAME == QStringLiteral("Administrator")) {
            EXPECT_EQ(user->LOGON_ATTEMPTS, 0);
        }
        if (user->ID == dietz) {
            // 3 is the device access state the unlock leaves for Dietz.
            EXPECT_EQ(user->DEVICE_ACCESS_STATE, 3);
        }
    }
}

TEST_F(UserManagementWindowTest, UncheckingAndCheckingPcUseAgainKeepsWhatWasEntered)
{
    open();
    select(QStringLiteral("Engel"));
    window->PcUserData->setCurrentIndex(1);
    // Engel starts without PC use; checking it enables the log-on edit and shows the password
    // placeholder.
    window->CbPcUser->click();
    EXPECT_TRUE(window->EdLogOnName->isEnabled());
    EXPECT_EQ(window->EdFirstPassword->text(), TUserEditor::passwordPlaceholder);
    window->EdLogOnName->setText(QStringLiteral("hengel"));
    window->LbPrivileges->item(5)->setCheckState(Qt::Checked);
    window->LbPrivileges->item(16)->setCheckState(Qt::Checked);
    // Unchecking empties the PC edits, but checking again brings back the log-on name and both
    // privileges that were entered.
    window->CbPcUser->click();
    EXPECT_TRUE(window->EdLogOnName->text().isEmpty());
    EXPECT_EQ(window->LbPrivileges->item(5)->checkState(), Qt::Unchecked);
    window->CbPcUser->click();
    EXPECT_EQ(window->EdLogOnName->text(), QStringLiteral("hengel"));
    EXPECT_EQ(window->LbPrivileges->item(5)->checkState(), Qt::Checked);
    EXPECT_EQ(window->LbPrivileges->item(16)->checkState(), Qt::Checked);

    // An entry that cannot be taken keeps the user shown, and the tab of the refused input
    // comes forward: here a password too short.
    window->EdFirstPasswordEnter();
    window->EdFirstPassword->setText(QStringLiteral("kurz"));
    window->EdSecondPassword->setText(QStringLiteral("kurz"));
    // Tab 0 is shown before the change of user, so the check can see the refusal bring the
    // computer tab forward.
    window->PcUserData->setCurrentIndex(0);
    // Choosing row 1 is refused because the password is shorter than 8 characters; Engel stays
    // shown.
    EXPECT_FALSE(window->HGUserListSelectCell(1));
    EXPECT_EQ(shownTexts(), QStringList({"Das Kennwort muss mindestens aus 8 Zeichen bestehen.\r\n"
                                         "Bitte wählen Sie ein anderes Kennwort."}));
    EXPECT_EQ(window->EdPcLastName->text(), QStringLiteral("Engel"));
    EXPECT_EQ(window->PcUserData->currentWidget(), window->TsComputer);
    // Focus goes to the refused input.
    EXPECT_EQ(window->focusWidget(), window->EdFirstPassword);
}

TEST_F(UserManagementWindowTest, AnEmptiedListTakesAnOldUserFileAndNoUnaddedNewUser)
{
    open();
    deleteEveryUser();
    // One confirmation per user, starting with the administrator in the first row.
    ASSERT_EQ(boxes.shown.size(), 10u);
    EXPECT_EQ(boxes.shown.front().text, deleteQuestion.arg(QStringLiteral("System Administrator")));
    // With an empty list, only import and new remain enabled.
    EXPECT_EQ(commandsEnabled(),
              std::vector<bool>({false, false, false, false, false, true, true, false, false}));

    // An old user file, version 1: a PC user with an unsalted password.
    TLegacyRecordBytes record(233, 1);
    // Fills the record with the first name, last name, a further text and the log-on name
    // "mhuber", which the window must show after the import.
    record.textAt(9, "Maria").textAt(60, "Huber").textAt(111, "B-17").textAt(144, "mhuber");
    record.numberAt(211, quint16(0x41)).byteAt(231, 1).byteAt(232, 1);
    // The MD5 digest of "Alt#1" is written without salt, one byte per digest byte, starting at
    // offset 195.
    const QByteArray digest = QCryptographicHash::hash("Alt#1", QCryptographicHash::Md5);
    for (int i = 0; i < digest.size(); ++i)
        record.byteAt(195 + i, quint8(digest[i]));
    const QString usrFile = dir.filePath(QStringLiteral("alt.usr"));
    writeFile(usrFile, record.bytes);
    fileDialogs.answer(usrFile);
    window->BtnUserImportClick();
    ASSERT_EQ(fileDialogs.shown.size(), 1u);
    // The filter is passed in the pipe-separated form: description, pattern, description, pattern.
    EXPECT_EQ(fileDialogs.shown[0].request.filter,
              QStringLiteral("Anwenderdaten (*.usr)|*.usr|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(window->listLines().size(), 1);
    EXPECT_EQ(window->EdLogOnName->text(), QStringLiteral("mhuber"));

    // A broken file names itself and the record.
    boxes.shown.clear();
    // A second record cut off after 100 bytes makes record 2 incomplete, while record 1 is still
    // whole.
    writeFile(usrFile, record.bytes + record.bytes.left(100));
    // Removes Maria Huber, imported above, so the broken import starts from an empty list.
    deleteEveryUser();
    boxes.shown.clear();
    fileDialogs.answer(usrFile);
    window->BtnUserImportClick();
    EXPECT_EQ(shownTexts(),
              QStringList({QStringLiteral("Der Datensatz 2 der Datei\r\n%1\r\nist unvollständig oder "
                                          "enthält ungültige Werte. Die Anwender\r\nder Datensätze davor "
                                          "wurden übernommen, die übrigen nicht.")
                               .arg(usrFile)}));
    // Record 1 was taken before the failure, so its user is deleted again.
    deleteEveryUser();

    window->BtnUserNewClick();
    type(TTypedUser{});
    // The new user was never added, so apply stores none; together with the deletions, this leaves
    // 0 active users.
    window->BtnApplyChangesClick();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(activeUsers(), 0);
}

// A commit the database refuses keeps the window open with the imported users; the file
// becomes the import file once a commit is taken.
TEST_F(UserManagementWindowTest, AChosenCsvFileIsReadKeptAndStoredAsTheImportFileOnceTheCommitIsTaken)
{
    open();
    const QString csv = dir.filePath(QStringLiteral("anwender.csv"));
    // The CSV is written with the configured list separator, so the import can split the columns.
    const QChar separator = ConfigurationHandler->getListSeparator();
    QStringList rows{QStringLiteral("Vorname;Nachname;Nutzeridentifikation;Barcode")};
    for (const char* row :
         {"Lena;Albrecht;LenaA;USR000", "Jonas;Becker;JonasB;USR001", "Nina;Neumann;NinaN;USR100"})
        rows << QString::fromLatin1(row);
    writeFile(csv, rows.join(QStringLiteral("\r\n")).replace(u';', separator).toLatin1());
    fileDialogs.answer(csv);
    window->BtnUserImportClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die Anwenderdaten wurden aus der angegebenen Datei\r\n"
                                         "importiert und mit dem internen Datenbestand abgeglichen."}));
    // A chosen file is kept; only the automatic import removes its file.
    EXPECT_TRUE(QFile::exists(csv));
    // The file is the whole list of the centrifuge-only users.
    EXPECT_EQ(window->listLines().size(), 4);
    EXPECT_TRUE(window->CbAutomaticImport->isEnabled());
    EXPECT_EQ(window->LabImportFile->toolTip(), csv);

    // The trigger aborts every insert into USERS, so the commit of Neumann is refused.
    alterDatabase(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON USERS BEGIN SELECT RAISE(ABORT, 'nein'); END"));
    boxes.shown.clear();
    window->BtnApplyChangesClick();
    // Refused for good, not by a lock: trying later would not help.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().startsWith(QStringLiteral("Die Datenbank hat eine der Änderungen abgelehnt")))
        << shownTexts().front().toStdString();
    EXPECT_FALSE(shownTexts().front().contains(QStringLiteral("später")));
    // After the refusal, the window stays open with its four lines, the import file is not stored,
    // and USR100 is not in the database.
    EXPECT_NE(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->listLines().size(), 4);
    EXPECT_FALSE(ConfigurationHandler->getConfiguration().userImportConfig.initialized);
    EXPECT_EQ(storedUserByBarcode(QStringLiteral("USR100")).ID, 0);

    // With the trigger dropped, the same window commits on the next apply.
    alterDatabase(QStringLiteral("DROP TRIGGER refuse"));
    window->BtnApplyChangesClick();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    const TUserImportConfig stored = ConfigurationHandler->getConfiguration().userImportConfig;
    EXPECT_TRUE(stored.initialized);
    EXPECT_EQ(stored.directory + stored.fileName, csv);
    // The time of the import is the fixture clock's current time.
    EXPECT_EQ(stored.lastImport, clock.now());
    EXPECT_NE(storedUserByBarcode(QStringLiteral("USR100")).ID, 0);
}

TEST_F(UserManagementWindowTest, ACsvFileThatCannotBeTakenShowsWhy)
{
    open();
    const QString csv = dir.filePath(QStringLiteral("kaputt.csv"));
    // The header lacks the Nutzeridentifikation column, so the import is refused.
    writeFile(csv, "Vorname;Nachname;Barcode\r\nA;B;C\r\n");
    fileDialogs.answer(csv);
    window->BtnUserImportClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die Anwenderdaten konnten nicht aus der gewählten Datei\r\n"
                                         "importiert werden, da nicht alle notwendigen Datenspalten\r\n"
                                         "in der Datei enthalten sind."}));
    // The list and the automatic import box stay as they were before the import.
    EXPECT_EQ(window->listLines().size(), 10);
    EXPECT_FALSE(window->CbAutomaticImport->isEnabled());
}

TEST_F(UserManagementWindowTest, TheExportWritesTheStoredCentrifugeUsers)
{
    open();
    const QString target = dir.filePath(QStringLiteral("export"));
    // A name without an extension; the check below opens the file with ".CSV" appended.
    fileDialogs.answer(target);
    window->BtnUserExportClick();
    ASSERT_EQ(fileDialogs.shown.size(), 1u);
    EXPECT_EQ(fileDialogs.shown[0].request.filter,
              QStringLiteral("Tabellendatei (*.csv)|*.csv|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(shownTexts(), QStringList({"Die Anwenderdaten wurden in die gewählte Datei exportiert!"}));
    QFile file(target + QStringLiteral(".CSV"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    EXPECT_EQ(rows.size(), 11);
    // Row 1 is Albrecht, written with the configured list separator.
    EXPECT_EQ(rows.value(1).trimmed(),
              QByteArray("Lena;Albrecht;LenaA;USR000")
                  .replace(';', ConfigurationHandler->getListSeparator().toLatin1()));

    boxes.shown.clear();
    // The folder "fehlt" does not exist, so the write fails and the message is shown.
    fileDialogs.answer(dir.filePath(QStringLiteral("fehlt/export.csv")));
    window->BtnUserExportClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die Anwenderdaten konnten nicht in die gewählte Datei\r\n"
                                         "geschrieben werden. Möglicherweise ist die Datei in\r\n"
                                         "einer anderen Anwendung geöffnet oder es bestehen keine\r\n"
                                         "Schreibrechte im entsprechenden Verzeichnis."}));
}

TEST_F(UserManagementWindowTest, TheHistoryShowsTheAutomaticImportAsSystemtask)
{
    const QString folder = dir.filePath(QStringLiteral("import/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Turns on the automatic import with this folder as its directory, keeping the configured file
    // name.
    TUserImportConfig import = ConfigurationHandler->getConfiguration().userImportConfig;
    import.initialized = import.activated = true;
    import.directory = folder;
    ConfigurationHandler->setUserImportConfig(import);
    QStringList rows{QStringLiteral("Vorname;Nachname;Nutzeridentifikation;Barcode")};
    const QStringList names{"Lena;Albrecht;LenaA", "Jonathan;Becker;JonasB", "Miriam;Conrad;MiriamC",
                            "Felix;Dietz;FelixD",  "Hanna;Engel;HannaE",     "Paul;Fischer;PaulF",
                            "Sophie;Graf;SophieG", "Tobias;Hahn;TobiasH",    "Clara;Imhof;ClaraI"};
    // Barcodes are padded to three digits: i = 1 gives USR001. Becker's first name changes from
    // Jonas to Jonathan, which the history must show.
    for (int i = 0; i < names.size(); ++i)
        rows << names[i] + QStringLiteral(";USR%1").arg(i, 3, 10, QLatin1Char('0'));
    writeFile(
        folder + import.fileName,
        rows.join(QStringLiteral("\r\n")).replace(u';', ConfigurationHandler->getListSeparator()).toLatin1());
    // The automatic import stores directly and then removes its file.
    UserManager->runAutomaticUserImport();
    ASSERT_FALSE(QFile::exists(folder + import.fileName));

    open();
    EXPECT_TRUE(window->CbAutomaticImport->isChecked());
    select(QStringLiteral("Becker"));
    window->BtnUserHistoryClick();
    const QStringList history = window->textViewer().lines();
    // Ten lines: the modification by Systemtask with its change of firstName, followed by the
    // first version created by Systemtask.
    ASSERT_EQ(history.size(), 10) << history.join(u'\n').toStdString();
    EXPECT_EQ(history[0], QStringLiteral("Datensatzhistorie für: Jonathan Becker"));
    EXPECT_EQ(history[3], QStringLiteral("Modifiziert von: Systemtask"));
    EXPECT_EQ(history[6], QStringLiteral("firstName: \"Jonas\" zu \"Jonathan\""));
    EXPECT_TRUE(history[8].startsWith(QStringLiteral("Erste Version des Datensatzes vom ")));
    EXPECT_EQ(history[9], QStringLiteral("Angelegt von: Systemtask"));
    saveWindowPicture(window->textViewer(), QStringLiteral("history"));

    // Switching the automatic import off is stored with the phase.
    window->CbAutomaticImport->click();
    window->BtnApplyChangesClick();
    EXPECT_FALSE(ConfigurationHandler->getConfiguration().userImportConfig.activated);
}

TEST_F(UserManagementWindowTest, BarcodesGoToTheLabelWindow)
{
    open();
    QStringList labels;
    // Collects the text of EdAlternativText from each barcode dialog shown after this answer is
    // set.
    const auto label = [&labels](QDialog& dialog) {
        labels << dialog.findChild<QLineEdit*>(QStringLiteral("EdAlternativText"))->text();
    };
    // The first answer only saves a picture of the list's barcode dialog.
    modalDialogs.answer([](QDialog& dialog) { saveWindowPicture(dialog, QStringLiteral("labels")); });
    window->BtnUserListBarcodeClick();
    modalDialogs.answer(label);
    select(QStringLiteral("Graf"));
    window->BtnSingleUserBarcodeClick();
    // The administrator has no barcode.
    select(QStringLiteral("Administrator"));
    window->BtnSingleUserBarcodeClick();
    // Two WndBarcode dialogs: one for the list and one for Graf. The administrator's click shows
    // none.
    EXPECT_EQ(modalDialogs.shown, QStringList({"WndBarcode", "WndBarcode"}));
    EXPECT_EQ(labels, QStringList({"Sophie Graf"}));
}

TEST_F(UserManagementWindowTest, HelpOpensTheWindowsTopicOrNamesTheMissingFile)
{
    open();
    window->BtnOnlineHelpClick();
    ASSERT_EQ(help.opened.size(), 1);
    EXPECT_TRUE(help.opened[0].endsWith(QStringLiteral(".html#QXUserManagement")))
        << help.opened[0].toStdString();
    // The part before '#' is the help file itself.
    const QString helpFile = help.opened[0].section(u'#', 0, 0);
    ASSERT_TRUE(QFile::remove(helpFile));
    // After the file has been removed, help names the missing file instead of opening it.
    window->BtnOnlineHelpClick();
    EXPECT_EQ(shownTexts(),
              QStringList({QStringLiteral("Die Datei mit der Online-Hilfe wurde nicht gefunden.\r\n"
                                          "Die Hilfe steht nicht zur Verfügung!\r\n\r\nDatei: %1\r\n\r\n"
                                          "Bitte verwenden Sie das Installationsprogramm, um die\r\n"
                                          "notwendige Datei zu installieren.")
                               .arg(helpFile)}));
}

TEST_F(UserManagementWindowTest, TheAutomaticLogOffDiscardsThePhase)
{
    // The answer runs while the window is shown modally. It edits Fischer, deletes a user and then
    // triggers the automatic log-off.
    modalDialogs.answer([&](QDialog&) {
        EXPECT_TRUE(UserManager->isEditing());
        select(QStringLiteral("Fischer"));
        window->EdCentrifugeLastName->setText(QStringLiteral("Vogel"));
        window->BtnUserDeleteClick();
        window->closeByAutoLogOff();
    });
    // The log-off closes the window as rejected.
    EXPECT_EQ(window->execute(), QDialog::Rejected);
    EXPECT_EQ(modalDialogs.shown, QStringList{"WndUserManagement"});
    // Editing has ended, and the database still holds all ten users with Fischer's name unchanged.
    EXPECT_FALSE(UserManager->isEditing());
    EXPECT_EQ(activeUsers(), 10);
    EXPECT_EQ(storedUserByBarcode(QStringLiteral("USR005")).LAST_NAME, QStringLiteral("Fischer"));
}
