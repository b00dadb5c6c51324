// The user window opened from the main window: new and copied users with the installation's
// initial password, and the user CSV file.
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "tests/support/ScriptedFileDialogs.h"

#include "data/ConfigurationHandlerClass.h"
#include "ui/management/UserManagementWindow.h"

#include <QFile>

namespace {

class MainScreenUsers : public TMainScreenFixture
{
protected:
    void SetUp() override
    {
        TMainScreenFixture::SetUp();
        bootWithoutLogOn();
        logOnAdministrator();
    }

    // Opens the user window from the menu; `administrator` acts on it while it is shown.
    void manageUsers(const std::function<void(TWndUserManagement&)>& administrator)
    {
        dialogs.answer([=](QDialog& shown) { administrator(static_cast<TWndUserManagement&>(shown)); });
        window->command(QStringLiteral("FmUserManagement"))->trigger();
    }

    // The first row whose editor line matches, chosen as a click would.
    static void selectUser(TWndUserManagement& users,
                           const std::function<bool(const TEditListLine&)>& matches)
    {
        for (int row = 0; row < users.listLines().size(); ++row) {
            if (matches(TUserEditor::parseEditListLine(users.listLines()[row]))) {
                ASSERT_TRUE(users.HGUserListSelectCell(row));
                return;
            }
        }
        FAIL() << "no such user";
    }

    // The PC tab of the displayed user: PC use ticked, the log-on name typed, the password
    // edits left as they are.
    static void givePcAccess(TWndUserManagement& users, const QString& logOnName)
    {
        users.PcUserData->setCurrentWidget(users.TsComputer);
        if (!users.CbPcUser->isChecked())
            users.CbPcUser->click();
        users.EdLogOnName->setText(logOnName);
    }

    // The first log-on of a user with the initial password asks for a password of its own.
    void logOnFirstTime(const QString& logOnName)
    {
        window->FmLogOffUserClick();
        boxes.shown.clear();
        const QString initial = installedSettings().initialUserPassword();
        answerLogOn(logOnName, initial);
        answerPasswordChange(initial, newPassword, newPassword);
        window->FmLogOnUserClick();
        ASSERT_TRUE(UserManager->isUserLoggedOn()) << logOnName.toStdString();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(
            QStringLiteral("Ihr Kennwort zur Anmeldung in Quorlane Plus ist abgelaufen.")));
        EXPECT_GT(UserManager->getDaysUntilPasswordChange(), 0);
    }
};

// "Kopieren" makes a new user with the displayed one's log-on name: "Hinzufügen" without a
// change is refused for that name, and the tab that holds it comes forward.
TEST_F(MainScreenUsers, ACopiedUserAddedUnchangedClashesWithItsLogOnName)
{
    bool onComputerTab = false;
    bool logOnNameFocused = false;
    manageUsers([&](TWndUserManagement& users) {
        selectUser(users, [](const TEditListLine& line) { return line.logOnName == "Administrator"; });
        users.PcUserData->setCurrentWidget(users.TsCentrifuge);
        users.BtnUserCopy->click();
        users.BtnUserAdd->click();
        onComputerTab = users.PcUserData->currentWidget() == users.TsComputer;
        logOnNameFocused = users.focusWidget() == users.EdLogOnName;
    });
    EXPECT_EQ(shownTexts(), QStringList({"Die zugewiesene Identifikation für die Anmeldung in\r\n"
                                         "der PC-Software wird bereits verwendet. Diese muss\r\n"
                                         "jedoch eindeutig sein!"}));
    EXPECT_TRUE(onComputerTab);
    EXPECT_TRUE(logOnNameFocused);
}

// A new user and a centrifuge user given PC access both start with the installation's
// initial password, which the edits hold behind the placeholder and the window names to the
// administrator, and must replace it at their first log-on.
TEST_F(MainScreenUsers, UsersWithoutAPasswordStartWithTheInitialOne)
{
    QStringList shownPasswords;
    manageUsers([&](TWndUserManagement& users) {
        selectUser(users, [](const TEditListLine& line) { return line.lastName == "Becker"; });
        givePcAccess(users, QStringLiteral("jbecker"));
        shownPasswords << users.EdFirstPassword->text();
        users.BtnUserNew->click();
        users.EdCentrifugeLastName->setText(QStringLiteral("Neumann"));
        users.EdUserNameExit(users.EdCentrifugeLastName);
        users.EdCentrifugeFirstName->setText(QStringLiteral("Nina"));
        users.EdUserNameExit(users.EdCentrifugeFirstName);
        givePcAccess(users, QStringLiteral("nneumann"));
        shownPasswords << users.EdSecondPassword->text();
        users.BtnUserAdd->click();
        users.BtnApplyChanges->click();
    });
    ASSERT_EQ(boxes.shown.size(), 2u);
    const QString initial = installedSettings().initialUserPassword();
    for (const auto& [shown, logOnName] :
         {std::pair{boxes.shown[0], "jbecker"}, std::pair{boxes.shown[1], "nneumann"}}) {
        EXPECT_EQ(shown.kind, TMessageKind::Information);
        EXPECT_TRUE(shown.text.contains(u'"' + QString::fromLatin1(logOnName) + u'"'))
            << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(initial)) << shown.text.toStdString();
    }
    EXPECT_EQ(shownPasswords, QStringList(2, TUserEditor::passwordPlaceholder));
    logOnFirstTime(QStringLiteral("jbecker"));
    logOnFirstTime(QStringLiteral("nneumann"));
}

// A file with one refused line is taken not at all: the list stays as it was, and the
// message names the line.
TEST_F(MainScreenUsers, ACsvFileWithOneRefusedLineLeavesTheListAsItWas)
{
    const QString separator = ConfigurationHandler->getListSeparator();
    const QString fileName = dir.filePath(QStringLiteral("Anwender.csv"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Jonas Becker (USR001) with the barcode of Lena Albrecht.
    file.write(
        QStringList{QStringList{"Vorname", "Nachname", "Nutzeridentifikation", "Barcode"}.join(separator),
                    QStringList{"Eva", "Neu", "EvaN", "USR100"}.join(separator),
                    QStringList{"Jonas", "Becker", "JonasB", "USR000"}.join(separator)}
            .join(QStringLiteral("\r\n"))
            .toLatin1());
    file.close();
    TScriptedFileDialogs files;
    files.answer(fileName);
    QStringList before;
    QStringList after;
    manageUsers([&](TWndUserManagement& users) {
        before = users.listLines();
        users.BtnUserImport->click();
        after = users.listLines();
        users.BtnApplyChanges->click();
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(shownTexts(), QStringList({"Die Anwenderdaten konnten nicht aus der Datei\r\n" + fileName +
                                         "\r\nimportiert werden, da der Barcode in Zeile 3 bereits von\r\n"
                                         "einem anderen Anwender verwendet wird. Es wurden keine\r\n"
                                         "Anwenderdaten übernommen."}));
    EXPECT_FALSE(UserManager->userBarcodeExists(QStringLiteral("USR100")));
    EXPECT_TRUE(UserManager->userBarcodeExists(QStringLiteral("USR008")));
}

} // namespace
