/*
 * Tests of the password dialog across its modes. Each test shows the dialog through `show`, which
 * queues a scripted answer with the fixture's modal dialogs and then runs ShowPasswordDialog, so
 * the `person` callback acts on the dialog while it is modally open. The checks read the dialog
 * after it closes, through its entered… accessors and dialogMode, and compare them with the last
 * user the fixture stored ("hmeier") and the logged-on Administrator. The tests cover the layout
 * of each mode, where the name comes from, what OK and Cancel keep, and how Enter walks the
 * fields.
 */
#include "tests/ui/password/PasswordFixture.h"

#include "ui/main/UserPasswordWindow.h"

#include <QTest>

namespace {

class PasswordDialogTest : public TPasswordFixture
{
protected:
    // Shows the dialog in the mode; `person` acts on it while it is shown.
    int show(PasswordDialogMode mode, const std::function<void(TWndPassword&)>& person = {})
    {
        // The lambda captures `person` by reference. That holds only because the scripted answer
        // runs inside ShowPasswordDialog, before `show` returns.
        dialogs.answer([&](QDialog&) {
            if (person)
                person(dialog);
        });
        // Returns the dialog's result, QDialog::Accepted or QDialog::Rejected, which the tests
        // compare directly.
        return dialog.ShowPasswordDialog(mode);
    }

    static void type(QLineEdit* edit, const QString& text)
    {
        // Focus is set before typing, as a user clicking into the field would, so later
        // focusWidget checks start from this edit.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    TWndPassword dialog;
};

} // namespace

// Compares each mode's title, header, button text, prefilled name, whether the name can be edited,
// whether the new-password panel shows, the size and the initial focus. All checks run while the
// dialog is open.
TEST_F(PasswordDialogTest, EachModeSetsUpTheDialog)
{
    struct TCase
    {
        PasswordDialogMode mode;
        const char* title;
        const char* header;
        const char* ok;
        const char* name;
        bool nameEditable;
        bool newPassword;
    };
    // logOn prefills "hmeier", the last user the fixture saved. logOnRetry offers the name typed
    // at the last OK; no OK has happened in this test yet, so it starts empty.
    const TCase cases[] = {
        {PasswordDialogMode::logOn, "Systemanmeldung", "Bitte gültiges Kennwort eingeben!", "Anmelden",
         "hmeier", true, false},
        // The name of the last OK, none so far.
        {PasswordDialogMode::logOnRetry, "Systemanmeldung", "Bitte gültiges Kennwort eingeben!", "Anmelden",
         "", true, false},
        {PasswordDialogMode::centrifugeRelease, "Zentrifugenfreigabe", "Bitte gültiges Kennwort eingeben!",
         "Freigeben", "", true, false},
        // Not the last user typed, but the logged-on user.
        {PasswordDialogMode::passwordChange, "Kennwortänderung", "Bitte neues Kennwort eingeben!", "Ändern",
         "Administrator", false, true},
        {PasswordDialogMode::findingsRelease, "Befundfreigabe", "Bitte gültiges Kennwort eingeben!",
         "Freigeben", "Administrator", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.title);
        show(c.mode, [&](TWndPassword& shown) {
            EXPECT_EQ(shown.windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(shown.LabHeader->text(), QString::fromUtf8(c.header));
            EXPECT_EQ(shown.BtnOk->text(), QString::fromUtf8(c.ok));
            EXPECT_EQ(shown.EdUserName->text(), QString::fromUtf8(c.name));
            EXPECT_EQ(shown.EdUserName->isReadOnly(), !c.nameEditable);
            EXPECT_EQ(shown.PanNewPassword->isVisible(), c.newPassword);
            // Only the height depends on the new-password panel: 206 with it (passwordChange), 146
            // without it (every other mode).
            EXPECT_EQ(shown.size(), QSize(331, c.newPassword ? 206 : 146));
            // A non-empty first character means a name is prefilled. Focus then starts in the
            // password field, otherwise in the name field. For example, logOn with "hmeier"
            // focuses EdPassword, and centrifugeRelease with "" focuses EdUserName.
            EXPECT_EQ(shown.focusWidget(), c.name[0] ? shown.EdPassword : shown.EdUserName);
            EXPECT_EQ(shown.BtnCancel->text(), QStringLiteral("Abbrechen"));
        });
        // The dialog still reports its mode after it has closed.
        EXPECT_EQ(dialog.dialogMode(), c.mode);
    }
}

TEST_F(PasswordDialogTest, WithoutTheLastNameTheLogOnStartsEmptyAndTheRetryOffersTheTypedName)
{
    // With showLastUserName off, the saved "hmeier" must not appear at log-on.
    reconfigure([](TProgramConfiguration& configuration) {
        configuration.userAccessConfig.showLastUserName = false;
    });
    show(PasswordDialogMode::logOn, [](TWndPassword& shown) {
        EXPECT_TRUE(shown.EdUserName->text().isEmpty());
        EXPECT_EQ(shown.focusWidget(), shown.EdUserName);
        // The wrong password does not matter here. Only the name typed before OK is carried into
        // the retry.
        type(shown.EdUserName, QStringLiteral("kneumann"));
        type(shown.EdPassword, QStringLiteral("Falsch#1"));
        shown.BtnOk->click();
    });
    show(PasswordDialogMode::logOnRetry, [](TWndPassword& shown) {
        EXPECT_EQ(shown.EdUserName->text(), QStringLiteral("kneumann"));
        EXPECT_EQ(shown.focusWidget(), shown.EdPassword);
    });
}

TEST_F(PasswordDialogTest, OkKeepsTheEntriesAndTheNameButNoPasswordInTheDialog)
{
    // Typed values survive the dialog through its accessors, while every edit field is emptied
    // once it closes.
    const int result = show(PasswordDialogMode::centrifugeRelease, [](TWndPassword& shown) {
        type(shown.EdUserName, QStringLiteral("kfischer"));
        type(shown.EdPassword, QStringLiteral("Geheim#1"));
        shown.BtnOk->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.enteredUserName(), QStringLiteral("kfischer"));
    EXPECT_EQ(dialog.enteredPassword(), QStringLiteral("Geheim#1"));
    // Only a log-on that succeeded stores the last user, not the dialog.
    EXPECT_EQ(RegistryHandler->getLastUser(), QStringLiteral("hmeier"));
    for (QLineEdit* edit :
         {dialog.EdUserName, dialog.EdPassword, dialog.EdNewPassword, dialog.EdPasswordRepeat})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();

    // The password change stays the logged-on user's.
    show(PasswordDialogMode::passwordChange,
         [](TWndPassword& shown) { EXPECT_EQ(shown.EdUserName->text(), QStringLiteral("Administrator")); });
}

// The first round accepts a log-on with the prefilled "hmeier" and "Erstes#1". The second round is
// cancelled, so the accessors still return the first round's values rather than "kfischer" and
// "Zweites#2".
TEST_F(PasswordDialogTest, CancelChangesNothing)
{
    show(PasswordDialogMode::logOn, [](TWndPassword& shown) {
        type(shown.EdPassword, QStringLiteral("Erstes#1"));
        shown.BtnOk->click();
    });
    const int result = show(PasswordDialogMode::centrifugeRelease, [](TWndPassword& shown) {
        type(shown.EdUserName, QStringLiteral("kfischer"));
        type(shown.EdPassword, QStringLiteral("Zweites#2"));
        shown.BtnCancel->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(RegistryHandler->getLastUser(), QStringLiteral("hmeier"));
    EXPECT_EQ(dialog.enteredUserName(), QStringLiteral("hmeier"));
    EXPECT_EQ(dialog.enteredPassword(), QStringLiteral("Erstes#1"));
    // The typed password is cleared from the field even though Cancel kept the earlier entered
    // values.
    EXPECT_TRUE(dialog.EdPassword->text().isEmpty());
}

TEST_F(PasswordDialogTest, EnterMovesFromTheNameToThePasswordAndThenPressesOk)
{
    const int result = show(PasswordDialogMode::centrifugeRelease, [](TWndPassword& shown) {
        type(shown.EdUserName, QStringLiteral("kfischer"));
        // Return in the name field moves focus on instead of accepting. Only Enter in the password
        // field (Qt::Key_Enter, the keypad key) presses OK.
        QTest::keyClick(shown.EdUserName, Qt::Key_Return);
        EXPECT_EQ(shown.focusWidget(), shown.EdPassword);
        QTest::keyClicks(shown.EdPassword, QStringLiteral("Geheim#1"));
        // A star for each character typed.
        EXPECT_EQ(shown.EdPassword->displayText(), QStringLiteral("********"));
        QTest::keyClick(shown.EdPassword, Qt::Key_Enter);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.enteredPassword(), QStringLiteral("Geheim#1"));
}

TEST_F(PasswordDialogTest, EnterWalksThePasswordChangeAndPressesChange)
{
    // In passwordChange the name field is read-only and prefilled with Administrator. Nothing is
    // typed there; Return only moves focus through the four fields in order.
    const int result = show(PasswordDialogMode::passwordChange, [](TWndPassword& shown) {
        QLineEdit* order[] = {shown.EdUserName, shown.EdPassword, shown.EdNewPassword,
                              shown.EdPasswordRepeat};
        const char* typed[] = {"", "Alt#2024", "Neu#2025", "Neu#2025"};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClicks(order[i], QString::fromLatin1(typed[i]));
            QTest::keyClick(order[i], Qt::Key_Return);
            // The fourth Return has no next field to check; it presses Change and accepts the
            // dialog.
            if (i < 3) {
                EXPECT_EQ(shown.focusWidget(), order[i + 1]) << i;
            }
        }
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.enteredUserName(), QStringLiteral("Administrator"));
    EXPECT_EQ(dialog.enteredPassword(), QStringLiteral("Alt#2024"));
    EXPECT_EQ(dialog.enteredNewPassword(), QStringLiteral("Neu#2025"));
    EXPECT_EQ(dialog.enteredPasswordRepeat(), QStringLiteral("Neu#2025"));
}
