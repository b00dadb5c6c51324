/*
 * Tests the main window's log-on path: the log-on and password dialogs, the messages for refused
 * or expired passwords, which commands each user's rights enable, and the automatic log-off with
 * the windows and questions it must close. Each test builds its users in the fixture's database,
 * boots the window without a log-on, and queues scripted answers with answerLogOn,
 * answerPasswordChange, answerCancel or dialogs.answer before the command that opens the dialogs.
 * Afterwards it checks the dialogs and boxes recorded in dialogs.shown and boxes.shown, the access
 * events, and the user manager's state. Answers are used in the order the dialogs open, so they
 * must be queued in that order.
 */
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/StoredUsers.h"

#include "data/RegistryHandlerClass.h"
#include "platform/PostedMessage.h"
#include "ui/main/QtMessageBoxesClass.h"
#include "ui/main/UserLogOffWindow.h"
#include "ui/main/WorkspaceWindow.h"
#include "ui/management/UserManagementWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <optional>
#include <utility>

namespace {

// The message expected after every wrong password, compared whole, including the CRLF line break.
const QString wrongPasswordText = QStringLiteral("Das eingegebene Kennwort war nicht korrekt!\r\n"
                                                 "Bitte wiederholen Sie die Eingabe.");

// Adds helpers for users with chosen password ages and for the time-out log-off while a modal
// question is open; password is the one every helper-made user gets.
class MainScreenLogOn : public TMainScreenFixture
{
protected:
    // A user whose password was set `daysAgo` days ago and expires in `daysLeft` days.
    qint64 addPcUser(const QString& name, double daysAgo = 1, double daysLeft = 100, quint32 rights = 0x20)
    {
        // Ages are in days on TDateTime, so a fractional value moves the date by part of a day;
        // for example (360, 5) sets the password 360 days back and expiry 5 days ahead, which is
        // what the expiry-warning test reads as "in 5 Tagen".
        const TDateTime now = systemClock().now();
        TUserInformation user = pcUser(name, password, now - daysAgo);
        // A negative daysLeft puts the expiry in the past: -1 makes the password expired one day
        // ago and so forces a change at log-on.
        user.NEXT_PSW_CHANGE = now + daysLeft;
        user.PRIVILEGES = rights;
        return addUser(user);
    }

    // Booted with the user added and logged on, for a password change.
    void bootAndLogOn(const QString& name)
    {
        // The user must be stored before the boot so the boot's user load sees them.
        addPcUser(name);
        bootWithoutLogOn();
        answerLogOn(name, password);
        window->FmLogOnUserClick();
        // ASSERT only ends this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
        // test when the log-on failed.
        ASSERT_TRUE(UserManager->isUserLoggedOn());
    }

    void configureAccess(const std::function<void(TUserAccessConfig&)>& change)
    {
        // Only the user-access part of the stored configuration is handed to the caller; the rest
        // stays as stored.
        reconfigure([&](TProgramConfiguration& stored) { change(stored.userAccessConfig); });
    }

    // The time-out's log-off while a real question box is open, asked from inside the
    // command `ask` runs.  The box is pressed "Ja" as a person would press it afterwards,
    // should the log-off have left it open; whether it did is returned.
    bool logOffWhileAQuestionIsOpen(const std::function<void()>& ask)
    {
        // Real boxes replace the scripted ones so that a genuine modal QMessageBox runs its own
        // event loop, where the queued check below can find it.
        TQtMessageBoxes realBoxes;
        installMessageBoxes(&realBoxes);
        // The guard puts the scripted boxes back on every return from this helper, so later steps
        // of the test record boxes again.
        const auto scriptedAgain = qScopeGuard([this] { installMessageBoxes(&boxes); });
        bool closedByLogOff = false;
        // Queued before ask() because ask() blocks inside the question's modal loop; a zero timer
        // fires from that loop once the box is open.
        QTimer::singleShot(0, [&] {
            // A QPointer becomes null if the log-off deletes the box, so the visibility check
            // below reads no dangling pointer.
            QPointer<QMessageBox> question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_FALSE(question.isNull()) << "no question was asked";
            UserManager->logOffUser();
            // Cause 0 with alnLoggedOff is the notice the time-out log-off sends; sendEvent
            // delivers it synchronously, so its effect can be checked on the next line.
            TPostedMessage notice(WM_USER, alnLoggedOff, 0);
            QCoreApplication::sendEvent(window.get(), &notice);
            // A deleted box and a hidden box both count as closed by the log-off.
            closedByLogOff = !question || !question->isVisible();
            if (!closedByLogOff)
                question->button(QMessageBox::Yes)->click();
        });
        // Returns only after the question's loop ends, either through the log-off or through the
        // Yes click, so closedByLogOff is set by then.
        ask();
        return closedByLogOff;
    }

    const QString password = QStringLiteral("Geheim#2026");
};

TEST_F(MainScreenLogOn, FirstLogOnOfTheAdministratorForcesANewPasswordAndFollowsItsRights)
{
    // Before any log-on only the log-on command is usable.
    bootWithoutLogOn();
    EXPECT_TRUE(enabled("FmLogOnUser"));
    EXPECT_FALSE(enabled("FmLogOffUser"));
    EXPECT_FALSE(enabled("FmComStart"));

    answerLogOn(QStringLiteral("Administrator"), initialAdministratorPassword());
    // The administrator's first log-on is expected to open the password dialog a second time in
    // change mode, hence the change answer queued after the log-on answer.
    answerPasswordChange(initialAdministratorPassword(), newPassword, newPassword);
    window->FmLogOnUserClick();

    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword", "WndPassword"}));
    EXPECT_EQ(window->passwordWindow().dialogMode(), PasswordDialogMode::passwordChange);
    // The one box is the expiry notice that comes before the forced change.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Ihr Kennwort zur Anmeldung in Quorlane Plus ist abgelaufen.")));
    ASSERT_TRUE(UserManager->isUserLoggedOn());
    // A count above zero shows the change stored a new expiry date.
    EXPECT_EQ(UserManager->getDaysUntilPasswordChange() > 0, true);
    // The log-on is recorded before the change, both with code 0.
    EXPECT_EQ(accessEvents(), (std::vector<TAccessEvent>{{aeLogOn, 0, "Administrator"},
                                                         {aePasswordChange, 0, "Administrator"}}));
    EXPECT_EQ(RegistryHandler->getLastUser(), QStringLiteral("Administrator"));
    // The device and detail toolbar entries stay off even for the administrator, as does stopping,
    // while communication is not started.
    for (const char* command : {"FmChangeUserPassword", "FmLogOffUser", "FmComStart", "FmWorkspace",
                                "FmConfiguration", "FmLogOnHistory", "FmEvaluateRunData", "FmUserManagement"})
        EXPECT_TRUE(enabled(command)) << command;
    for (const char* command : {"FmLogOnUser", "FmComStop", "TbOpenDevicePanel", "TbOpenDetailedWindow"})
        EXPECT_FALSE(enabled(command)) << command;

    // The new password holds at the next log-on.
    window->FmLogOffUserClick();
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    answerLogOn(QStringLiteral("Administrator"), newPassword);
    window->FmLogOnUserClick();
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

TEST_F(MainScreenLogOn, CommandsFollowTheRightsOfTheUser)
{
    // The user holds only the workspace and communication-stop rights, so every management and
    // configuration command must be off.
    addPcUser(QStringLiteral("kfischer"), 1, 100, UserRight::workspace | UserRight::communicationStop);
    bootWithoutLogOn();
    answerLogOn(QStringLiteral("kfischer"), password);
    window->FmLogOnUserClick();
    ASSERT_TRUE(UserManager->isUserLoggedOn());
    // A password set one day ago with 100 days left brings no expiry box.
    EXPECT_TRUE(boxes.shown.empty());
    for (const char* command : {"FmWorkspace", "FmChangeUserPassword", "FmLogOffUser", "FmProgramInfo",
                                "FmProgramHelp", "FmAppTerminate"})
        EXPECT_TRUE(enabled(command)) << command;
    // Stopping needs communication as well as the right.
    for (const char* command : {"FmComStart", "FmComStop", "FmConfiguration", "FmLogOnHistory",
                                "FmInstrumentManagement", "FmUserManagement", "FmProductManagement",
                                "FmResultCodeManagement", "FmEvaluateRunData", "FmLogOnUser"})
        EXPECT_FALSE(enabled(command)) << command;
}

TEST_F(MainScreenLogOn, FourWrongPasswordsLockTheAccountAndCloseTheDialog)
{
    // With the limit set to 3, the first three wrong passwords get the wrong-password message and
    // the dialog again; the fourth failure locks the account and closes the dialog, so four
    // dialogs show and the fifth queued answer stays unused.
    configureAccess([](TUserAccessConfig& access) { access.maxFailedLogOn = 3; });
    addPcUser(QStringLiteral("kfischer"));
    bootWithoutLogOn();
    for (int i = 0; i < 5; ++i)
        answerLogOn(QStringLiteral("kfischer"), QStringLiteral("Falsch#1"));
    window->FmLogOnUserClick();

    // Four dialogs: the first log-on and three retries.
    EXPECT_EQ(dialogs.shown.size(), 4);
    // The dialog's last mode stays logOnRetry, since the lock ends the loop rather than switching
    // modes.
    EXPECT_EQ(window->passwordWindow().dialogMode(), PasswordDialogMode::logOnRetry);
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.mid(0, 3), QStringList(3, wrongPasswordText));
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("Für die den angegebenen Anwendernamen wurde die Maximalzahl")));
    // All four failures are recorded alike, the locking one included.
    EXPECT_EQ(accessEvents(), std::vector<TAccessEvent>(4, {aeLogOnFailed, umeWrongPassword, "kfischer"}));
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    // Only a log-on that succeeded is offered as the last user.
    EXPECT_TRUE(RegistryHandler->getLastUser().isEmpty());
}

TEST_F(MainScreenLogOn, EachRefusedLogOnHasItsMessageAndIsRecordedUnderTheTypedName)
{
    addPcUser(QStringLiteral("kfischer"));
    // Made through pcUser so that PC access can be switched off before the user is stored.
    TUserInformation noPc = pcUser(QStringLiteral("nopc"), password, systemClock().now() - 1);
    noPc.setPcAccess(false);
    addUser(noPc);
    addPcUser(QStringLiteral("changed"));
    // A row changed behind the program's back no longer matches its fingerprint.
    alterDatabase(QStringLiteral("UPDATE USERS SET LAST_NAME = 'Schmidt' WHERE LOG_ON_NAME = 'changed'"));
    ASSERT_TRUE(UserManager->loadUsers());
    bootWithoutLogOn();

    struct Case
    {
        const char* name;
        qint32 code;
        const char* firstLine;
        // Whether the dialog is offered again.
        bool retried;
    };
    // Only an unknown name brings the dialog back for another try; a user without PC access or
    // with invalid stored data ends the log-on after one dialog.
    const Case cases[] = {
        {"niemand", umeNoSuchLogOnName, "Die eingegebene Identifikation wurde in den Nutzerdaten", true},
        // The centrifuge-only users have no log-on name: an empty one is no account either.
        {"", umeNoSuchLogOnName, "Die eingegebene Identifikation wurde in den Nutzerdaten", true},
        {"nopc", umeNoPcAccess, "Der Anwender ist nicht für die Bedienung der PC-Software", false},
        {"changed", umeUserDataInvalid, "Die gespeicherten Daten dieses Anwenders sind nicht gültig.", false},
    };
    for (const Case& c : cases) {
        // The trace names the failing case, since all cases share the assertions.
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        boxes.shown.clear();
        // Events are counted per case so that each case adds exactly one.
        const size_t eventsBefore = accessEvents().size();
        answerLogOn(QLatin1String(c.name), password);
        window->FmLogOnUserClick();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
        // section(..., 0, 0) keeps only the text before the first CRLF, so only the first line of
        // each message is compared.
        EXPECT_EQ(boxes.shown[0].text.section(QStringLiteral("\r\n"), 0, 0), QString::fromUtf8(c.firstLine));
        EXPECT_EQ(dialogs.shown.size(), c.retried ? 2 : 1);
        const std::vector<TAccessEvent> events = accessEvents();
        ASSERT_EQ(events.size(), eventsBefore + 1);
        // The event carries the name as it was typed, the empty name as well.
        EXPECT_EQ(events.back(), TAccessEvent(aeLogOnFailed, c.code, QLatin1String(c.name)));
        EXPECT_FALSE(UserManager->isUserLoggedOn());
    }
}

// The retry offers the name that was refused, not the last one that logged on: a password
// typed again must not count against another account.
TEST_F(MainScreenLogOn, TheRetryOffersTheNameJustTyped)
{
    addPcUser(QStringLiteral("kneumann"));
    bootWithoutLogOn();
    // An earlier successful log-on sets the last user, which must survive the refused one below.
    logOnAdministrator();
    window->FmLogOffUserClick();
    QString offered;
    answerLogOn(QStringLiteral("kneumann"), QStringLiteral("Falsch#1"));
    // The second answer handles the retry dialog: it reads the offered name and rejects, which
    // ends the retry loop.
    dialogs.answer([&](QDialog& dialog) {
        offered = static_cast<TWndPassword&>(dialog).EdUserName->text();
        dialog.reject();
    });
    window->FmLogOnUserClick();
    EXPECT_EQ(shownTexts(), QStringList({wrongPasswordText}));
    EXPECT_EQ(offered, QStringLiteral("kneumann"));
    // Only a log-on that succeeded is kept for the next start.
    EXPECT_EQ(RegistryHandler->getLastUser(), QStringLiteral("Administrator"));
}

TEST_F(MainScreenLogOn, APasswordThatExpiresSoonIsOfferedForAChange)
{
    // Set 360 days ago and expiring in 5, so the log-on warns and offers a change instead of
    // forcing one.
    addPcUser(QStringLiteral("kfischer"), 360, 5);
    bootWithoutLogOn();
    // No keeps the old password, so only the log-on dialog shows and the user stays logged on.
    boxes.answer(TMessageAnswer::No);
    answerLogOn(QStringLiteral("kfischer"), password);
    window->FmLogOnUserClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Ihr Kennwort zur Anmeldung in Quorlane Plus läuft in 5 Tagen ab.\r\n"
                                                  "Möchten Sie jetzt ein neues Kennwort anlegen?"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(UserManager->isUserLoggedOn());

    // Yes opens the change; a repetition that differs changes and records nothing.
    window->FmLogOffUserClick();
    boxes.shown.clear();
    dialogs.shown.clear();
    const size_t eventsBefore = accessEvents().size();
    boxes.answer(TMessageAnswer::Yes);
    answerLogOn(QStringLiteral("kfischer"), password);
    // The repeated password differs from the new one by a trailing character, so the change is
    // refused.
    answerPasswordChange(password, newPassword, newPassword + u'x');
    window->FmLogOnUserClick();
    // Three dialogs: the log-on, the change, and one more shown after the refused repetition with
    // no scripted answer left.
    EXPECT_EQ(dialogs.shown.size(), 3);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Die Kennwortwiederholung entspricht nicht der ersten\r\n"
                                                  "Eingabe. Das Kennwort wurde nicht verändert."));
    // Only the log-on adds an event; the refused change records nothing.
    EXPECT_EQ(accessEvents().size(), eventsBefore + 1);
    // The expiry stays 5 days away, showing the password was not changed.
    EXPECT_EQ(UserManager->getDaysUntilPasswordChange(), 5);
}

TEST_F(MainScreenLogOn, RefusingTheForcedChangeLogsOffAgain)
{
    // Expired a day ago, so the log-on forces a change; cancelling that change dialog logs the
    // user off again.
    addPcUser(QStringLiteral("kfischer"), 400, -1);
    bootWithoutLogOn();
    answerLogOn(QStringLiteral("kfischer"), password);
    answerCancel();
    window->FmLogOnUserClick();
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    // The brief log-on is recorded, followed by its log-off.
    EXPECT_EQ(accessEvents(), (std::vector<TAccessEvent>{{aeLogOn, 0, "kfischer"}, {aeLogOff, 0, "kfischer"}}));
    EXPECT_TRUE(enabled("FmLogOnUser"));
}

// The minute's user import is no log-on of the person's: an import that changes their record
// logs them off and says why, where it was to take them on to the version it made.
TEST_F(MainScreenLogOn, AUserImportThatChangesThePersonsRecordLogsThemOffAndSaysWhy)
{
    const QString folder = dir.filePath(QStringLiteral("import/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The import is switched on and pointed at the test's folder; both flags are set so it runs on
    // the next clock pulse.
    reconfigure([&](TProgramConfiguration& stored) {
        stored.userImportConfig.initialized = stored.userImportConfig.activated = true;
        stored.userImportConfig.directory = folder;
    });
    TUserInformation karla;
    // Only the ID is filled in, so readEditUser can load the stored record into it.
    karla.ID = addPcUser(QStringLiteral("kweber"));
    // She also operates centrifuges, under a name the import file lists.
    UserManager->startEditing();
    ASSERT_TRUE(UserManager->readEditUser(karla));
    karla.setOperatesCentrifuge(true);
    karla.USER_NAME = QStringLiteral("KarlaW");
    karla.BARCODE = QStringLiteral("USR901");
    ASSERT_TRUE(UserManager->updateEditUser(karla));
    ASSERT_TRUE(UserManager->commitEditing());
    bootWithoutLogOn();
    answerLogOn(QStringLiteral("kweber"), password);
    window->FmLogOnUserClick();
    ASSERT_TRUE(UserManager->isUserLoggedOn());

    const QString file = folder + QStringLiteral("UserImport.csv");
    // The separators are replaced with the configured list separator so the file parses on any
    // locale, and the text is written as Latin-1.
    writeFile(file,
              QStringLiteral("Vorname;Nachname;Nutzeridentifikation;Barcode\r\nKarla;Weber;KarlaW;USR901")
                  .replace(u';', ConfigurationHandler->getListSeparator())
                  .toLatin1());
    // A single clock pulse runs the import, which consumes the file.
    window->clockPulseTimerEvent();
    EXPECT_FALSE(QFile::exists(file));
    const QString told =
        QStringLiteral("Ihr Anwenderkonto wurde geändert.\r\nSie wurden daher abgemeldet.\r\n"
                       "Bitte melden Sie sich erneut an.");
    // The notice may come later through the event loop, so the check waits for it; on failure the
    // stream prints every text shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTexts().contains(told); }))
        << shownTexts().join(u'\n').toStdString();
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    EXPECT_EQ(accessEvents().back(), (TAccessEvent{aeLogOff, 0, QStringLiteral("kweber")}));
}

TEST_F(MainScreenLogOn, APasswordChangeWithAWrongCurrentPasswordIsRecordedAsFailed)
{
    addPcUser(QStringLiteral("kfischer"));
    bootWithoutLogOn();
    answerLogOn(QStringLiteral("kfischer"), password);
    window->FmLogOnUserClick();
    // The wrong current password refuses the change; answerCancel then closes the dialog offered
    // again.
    answerPasswordChange(QStringLiteral("Falsch#1"), newPassword, newPassword);
    answerCancel();
    window->FmChangeUserPasswordClick();
    EXPECT_EQ(shownTexts(), QStringList({wrongPasswordText}));
    EXPECT_EQ(accessEvents().back(), TAccessEvent(aePasswordChangeFailed, umeWrongPassword, "kfischer"));
    // A failed change keeps the user logged on.
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

// A new password that the database refuses keeps the old one, says so with the store's code
// and is recorded as a failed change.
TEST_F(MainScreenLogOn, ANewPasswordThatCannotBeStoredIsReportedWithItsCode)
{
    ASSERT_NO_FATAL_FAILURE(bootAndLogOn(QStringLiteral("kfischer")));
    // The trigger aborts only updates that change the password hash, so other updates of the user
    // row still work.
    alterDatabase(QStringLiteral("CREATE TRIGGER refuse_password BEFORE UPDATE ON USERS "
                                 "WHEN NEW.PASSWORD_HASH IS NOT OLD.PASSWORD_HASH "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    answerPasswordChange(password, newPassword, newPassword);
    answerCancel();
    window->FmChangeUserPasswordClick();
    // Three dialogs: the log-on, the change, and the change offered again and cancelled.
    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword", "WndPassword", "WndPassword"}));
    const TAccessEvent failed = accessEvents().back();
    EXPECT_EQ(std::get<0>(failed), aePasswordChangeFailed);
    // The shown message must carry the same non-zero code the event recorded.
    ASSERT_NE(std::get<1>(failed), 0);
    EXPECT_EQ(shownTexts(),
              QStringList({QStringLiteral("Bei der Aktualisierung des Kennworts ist ein Fehler\r\n"
                                          "aufgetreten. Der Fehlercode lautet: %1")
                               .arg(std::get<1>(failed))}));
    // A new log-on with the old password proves the old one was kept.
    window->FmLogOffUserClick();
    answerLogOn(QStringLiteral("kfischer"), password);
    window->FmLogOnUserClick();
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

// A new password that another program's lock keeps from the database keeps the old one and
// says so; the dialog comes again with what was typed, and "Ändern" once the lock is gone
// stores the new one.
TEST_F(MainScreenLogOn, ANewPasswordTheLockHeldUpIsOfferedAgainWithTheEntries)
{
    ASSERT_NO_FATAL_FAILURE(bootAndLogOn(QStringLiteral("kfischer")));
    // A short lock wait makes the held lock fail the change quickly instead of blocking the test.
    DatabaseHandler->setLockWait(250);
    // Held in an optional so the dialog answer can release the lock by resetting it.
    std::optional<THeldDatabaseLock> lock(std::in_place, databaseFile(), THeldDatabaseLock::TKind::Exclusive);
    ASSERT_TRUE(lock->isHeld());
    answerPasswordChange(password, newPassword, newPassword);
    QStringList offeredAgain;
    // The re-offered dialog records its four fields, releases the lock, and presses OK to store
    // the same entries again.
    dialogs.answer([&](QDialog& dialog) {
        auto& shown = static_cast<TWndPassword&>(dialog);
        offeredAgain = {shown.EdUserName->text(), shown.EdPassword->text(), shown.EdNewPassword->text(),
                        shown.EdPasswordRepeat->text()};
        lock.reset();
        shown.BtnOk->click();
    });
    window->FmChangeUserPasswordClick();
    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword", "WndPassword", "WndPassword"}));
    EXPECT_EQ(offeredAgain, QStringList({QStringLiteral("kfischer"), password, newPassword, newPassword}));
    EXPECT_EQ(shownTexts(),
              QStringList({QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm "
                                          "benutzt.\r\nDas Kennwort wurde daher nicht geändert. "
                                          "Bitte versuchen\r\nSie es in einem Moment erneut.")}));
    // The last event is the successful change made after the lock was gone.
    EXPECT_EQ(std::get<0>(accessEvents().back()), aePasswordChange);

    window->FmLogOffUserClick();
    // Logging on with the new password proves it was stored.
    answerLogOn(QStringLiteral("kfischer"), newPassword);
    window->FmLogOnUserClick();
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

TEST_F(MainScreenLogOn, AutomaticLogOffClosesTheWindowsThatNeedARight)
{
    addPcUser(QStringLiteral("kfischer"), 1, 100, UserRight::workspace);
    bootWithoutLogOn();
    answerLogOn(QStringLiteral("kfischer"), password);
    window->FmLogOnUserClick();
    ASSERT_TRUE(UserManager->isUserLoggedOn());

    // The countdown shows and hides with the notices.
    window->handleAutoLogOffMessage(alnSecondsLeft, 12);
    EXPECT_TRUE(window->userLogOffWindow().isVisible());
    window->handleAutoLogOffMessage(alnUserActivity, 0);
    EXPECT_FALSE(window->userLogOffWindow().isVisible());

    bool closedByLogOff = false;
    // Runs while the workspace dialog is open: a late seconds-left notice arrives before the
    // logged-off notice, which must still hide the countdown.
    dialogs.answer([&](QDialog& workspace) {
        // The time-out logs off while the workspace window is open.
        UserManager->logOffUser();
        window->handleAutoLogOffMessage(alnSecondsLeft, 1);
        TPostedMessage notice(WM_USER, alnLoggedOff, 0);
        QCoreApplication::sendEvent(window.get(), &notice);
        closedByLogOff = !workspace.isVisible();
    });
    window->FmWorkspaceClick();
    // The workspace opens without a further password dialog, so only the log-on dialog comes
    // before it.
    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword", "WndWorkspace"}));
    EXPECT_TRUE(closedByLogOff);
    EXPECT_FALSE(window->userLogOffWindow().isVisible());
    EXPECT_TRUE(enabled("FmLogOnUser"));
    EXPECT_FALSE(enabled("FmWorkspace"));
}

// A log-off the program made for another cause than the time-out is told in the standard
// box, a line per sentence: the box breaks none of them, so that no word stands alone on a
// line and no sentence breaks in its middle.
TEST_F(MainScreenLogOn, ALogOffTheProgramMadeIsToldInWholeSentences)
{
    bootWithoutLogOn();
    TQtMessageBoxes realBoxes;
    // Real boxes are needed so the message label's real font and width can be measured.
    installMessageBoxes(&realBoxes);
    const auto scriptedAgain = qScopeGuard([this] { installMessageBoxes(&boxes); });
    const std::pair<qint64, QStringList> causes[] = {
        {locDataFolderChanged,
         {"Das Datenverzeichnis wurde gewechselt.", "Ihr Anwenderkonto fehlt dort oder wurde geändert.",
          "Sie wurden daher abgemeldet.", "Bitte melden Sie sich erneut an."}},
        {locOwnRecordEnded,
         {"Ihr Anwenderkonto ist nicht mehr aktiv.", "Sie wurden daher abgemeldet.",
          "Bitte melden Sie sich erneut an."}},
        {locOwnRecordChanged,
         {"Ihr Anwenderkonto wurde geändert.", "Sie wurden daher abgemeldet.",
          "Bitte melden Sie sich erneut an."}},
    };
    for (const auto& [cause, sentences] : causes) {
        SCOPED_TRACE(cause);
        QStringList shown;
        QStringList broken;
        // Queued before the notice, since the box's modal loop blocks sendEvent until OK is
        // clicked.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "nobody was told";
            // The standard box shows its text in a child label with this object name; its width is
            // what each line must fit.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            shown = box->text().split(u'\n');
            const QFontMetrics metrics(label->font());
            const int room = label->contentsRect().width();
            // Any line wider than the label's content rectangle would be wrapped by the label;
            // such lines are collected with their widths for the failure message.
            for (const QString& line : std::as_const(shown)) {
                if (const int width = metrics.horizontalAdvance(line); width > room)
                    broken << QStringLiteral("%1 (%2 px of %3)").arg(line).arg(width).arg(room);
            }
            // Clicking OK ends the box's loop so sendEvent returns and the loop moves to the next
            // cause.
            box->button(QMessageBox::Ok)->click();
        });
        TPostedMessage notice(WM_USER, alnLoggedOff, cause);
        QCoreApplication::sendEvent(window.get(), &notice);
        EXPECT_EQ(shown, sentences);
        // The screen width is printed because the room in the box depends on the screen.
        EXPECT_EQ(broken, QStringList())
            << "on a screen " << QApplication::primaryScreen()->size().width() << " px wide";
    }
}

// Nothing opened under the user stays: a label window shown from inside the user window
// closes with it.
TEST_F(MainScreenLogOn, AutomaticLogOffClosesALabelWindowOpenedInsideTheUserWindow)
{
    bootWithoutLogOn();
    logOnAdministrator();
    // A QPointer, since the users window may be deleted by the time the second answer runs.
    QPointer<QDialog> users;
    bool labelsClosed = false;
    bool usersClosed = false;
    // The answers are used in order: the first opens the label window from the users window, and
    // the second, running inside that nested window, logs off.
    dialogs.answer([&](QDialog& shown) {
        users = &shown;
        static_cast<TWndUserManagement&>(shown).BtnUserListBarcode->click();
    });
    dialogs.answer([&](QDialog& labels) {
        UserManager->logOffUser();
        TPostedMessage notice(WM_USER, alnLoggedOff, 0);
        QCoreApplication::sendEvent(window.get(), &notice);
        labelsClosed = !labels.isVisible();
        usersClosed = users && !users->isVisible();
    });
    window->command(QStringLiteral("FmUserManagement"))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndUserManagement", "WndBarcode"}));
    EXPECT_TRUE(labelsClosed);
    EXPECT_TRUE(usersClosed);
    // Closing the users window is expected to end its edit session too.
    EXPECT_FALSE(UserManager->isEditing());
    EXPECT_TRUE(enabled("FmLogOnUser"));
}

// The delete question of the user window, open when the time-out logs the user off, goes
// with the window as "Nein": nobody answers it for the user, and the user asked about
// stays as stored.
TEST_F(MainScreenLogOn, AutomaticLogOffClosesAQuestionOpenInTheUserWindowAsNo)
{
    bootWithoutLogOn();
    logOnAdministrator();
    // A snapshot of the users table before, compared after, shows that the delete question went
    // unanswered.
    const QString usersBefore = usersTableState(databaseFile());
    bool usersClosed = false;
    dialogs.answer([&](QDialog& shown) {
        // Nested inside the users dialog's answer: the delete question opens from the users
        // window, and the log-off happens while it is open.
        EXPECT_TRUE(logOffWhileAQuestionIsOpen([&] {
            static_cast<TWndUserManagement&>(shown).BtnUserDelete->click();
        })) << "the question outlived the log-off";
        usersClosed = !shown.isVisible();
    });
    window->command(QStringLiteral("FmUserManagement"))->trigger();
    EXPECT_TRUE(usersClosed);
    EXPECT_FALSE(UserManager->isEditing());
    EXPECT_EQ(usersTableState(databaseFile()), usersBefore);
    EXPECT_TRUE(enabled("FmLogOnUser"));
}

// A question of the main window itself is closed too: the end asked under the user who was
// logged off does not end the program, nor records a log-off at the end.
TEST_F(MainScreenLogOn, AutomaticLogOffClosesTheEndsQuestionAsNo)
{
    bootWithoutLogOn();
    logOnAdministrator();
    const std::size_t eventsBefore = accessEvents().size();
    // Starts as true, so only a close() that returns false passes the check below.
    bool ended = true;
    EXPECT_TRUE(logOffWhileAQuestionIsOpen([&] { ended = window->close(); }))
        << "the question outlived the log-off";
    EXPECT_FALSE(ended);
    // No log-off at program end was recorded.
    EXPECT_EQ(accessEvents().size(), eventsBefore);
}

TEST_F(MainScreenLogOn, ClosingWithAUserLoggedOnAsksFirst)
{
    addPcUser(QStringLiteral("kfischer"));
    bootWithoutLogOn();
    answerLogOn(QStringLiteral("kfischer"), password);
    window->FmLogOnUserClick();
    const size_t eventsBefore = accessEvents().size();

    // No keeps the program running: close() returns false, nothing is recorded, and the registry
    // handler is still there.
    boxes.answer(TMessageAnswer::No);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(accessEvents().size(), eventsBefore);
    EXPECT_NE(RegistryHandler, nullptr);

    boxes.answer(TMessageAnswer::Yes);
    // Yes ends the program: the registry handler is released and the log-off at program end is
    // recorded.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(RegistryHandler, nullptr);
    EXPECT_EQ(accessEvents().back(), TAccessEvent(aeLogOffAtProgramEnd, 0, "kfischer"));
}

} // namespace
