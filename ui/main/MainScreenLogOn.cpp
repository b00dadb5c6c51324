// The main window's log-on, log-off and password change, the message for a failed
// credential check and the notices of the automatic log-off.
#include "ui/main/MainScreenWindow.h"

#include "ui/main/GuardedHandlers.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/TranslatableResources.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/UserLogOffWindow.h"
#include "ui/main/UserPasswordWindow.h"

#include <QDialog>

namespace {

// The numbers that the user manager leaves for a failed password change.
QString passwordChangeErrorText(int code)
{
    // Maps the user manager's codes for a failed change to texts; any other code falls to the
    // default, which shows the number itself, so code 42 reads "Der Fehlercode lautet: 42".
    switch (code) {
    case umePasswordRepetition:
        return messageLines({QStringLiteral("Die Kennwortwiederholung entspricht nicht der ersten"),
                             QStringLiteral("Eingabe. Das Kennwort wurde nicht verändert.")});
    case umePasswordTooShort:
        // The minimum length is read from the configuration when the message is built, so the text
        // names the setting in force at that moment.
        return messageLines({QStringLiteral("Das Kennwort muss mindestens aus %1 Zeichen bestehen.")
                                 .arg(ConfigurationHandler->getConfiguration().userAccessConfig.minPasswordLength),
                             QStringLiteral("Bitte wählen Sie ein anderes Kennwort.")});
    case umePasswordReused:
        return messageLines({QStringLiteral("Das von Ihnen eingegebene Kennwort kann nicht erneut"),
                             QStringLiteral("verwendet werden. Bitte wählen Sie ein anderes Kennwort.")});
    case umePasswordNotComplex:
        return messageLines({QStringLiteral("Der Aufbau des Kennworts entspricht nicht den vorgegebenen"),
                             QStringLiteral("Regeln. Ein Kennwort muss aus mindestens drei der folgenden"),
                             QStringLiteral("vier Zeichengruppen bestehen: Ziffern, Kleinbuchstaben"),
                             QStringLiteral("Großbuchstaben und Sonderzeichen.")});
    default:
        return messageLines({QStringLiteral("Bei der Aktualisierung des Kennworts ist ein Fehler"),
                             QStringLiteral("aufgetreten. Der Fehlercode lautet: %1").arg(code)});
    }
}

// What follows the busy database's line when another program's lock refused the new password.
const QStringList passwordChangeHeldUp{
    QStringLiteral("Das Kennwort wurde daher nicht geändert. Bitte versuchen"),
    QStringLiteral("Sie es in einem Moment erneut.")};

// Only the code of the first collected error is kept; with nothing collected the result is 0.
qint32 firstErrorCode()
{
    TProgramErrorObject entry;
    return ProgramErrorHandler->getFirstError(entry) ? entry.code : 0;
}

// Id 0 stands for nobody and is not looked up; a user that cannot be read also gives an empty
// name.
QString logOnNameOf(qint64 userId)
{
    TUserInformation user;
    user.ID = userId;
    return userId != 0 && UserManager->getUser(user) ? user.LOG_ON_NAME : QString();
}

// A line per sentence, each short enough for the box to show it unbroken.
QStringList logOffCauseText(qint64 cause)
{
    // These two lines close every known cause's text. An unknown cause, the time-out among them,
    // gives an empty list, which handleAutoLogOffMessage takes as nothing more to tell.
    const QStringList loggedOff{QStringLiteral("Sie wurden daher abgemeldet."),
                                QStringLiteral("Bitte melden Sie sich erneut an.")};
    switch (cause) {
    case locDataFolderChanged:
        return QStringList{QStringLiteral("Das Datenverzeichnis wurde gewechselt."),
                           QStringLiteral("Ihr Anwenderkonto fehlt dort oder wurde geändert.")} +
               loggedOff;
    case locOwnRecordEnded:
        return QStringList{QStringLiteral("Ihr Anwenderkonto ist nicht mehr aktiv.")} + loggedOff;
    case locOwnRecordChanged:
        return QStringList{QStringLiteral("Ihr Anwenderkonto wurde geändert.")} + loggedOff;
    default:
        return {};
    }
}

} // namespace

bool TWndMainScreen::hasRight(quint32 mask) const
{
    return UserManager->hasRight(mask);
}

// The command handlers call this first, so each use of a command moves the automatic log-off
// further away.
void TWndMainScreen::reportUserActivity()
{
    UserManager->resetAutoLogOffDeadline();
}

// Log-on --------------------------------------------------------------------------------------

void TWndMainScreen::FmLogOnUserClick()
{
    runGuarded(QStringLiteral("Anmelden"), [this] {
        // Only the first showing is a plain log-on; every later round of the loop shows the retry
        // form.
        PasswordDialogMode mode = PasswordDialogMode::logOn;
        // The loop ends once someone is logged on or the dialog's result is Rejected, whether by
        // the person's cancel or by reportUserAccessError after a failure that retrying cannot
        // mend.
        do {
            const int result = password->ShowPasswordDialog(mode);
            mode = PasswordDialogMode::logOnRetry;
            // A cancelled dialog still refreshes the menu, since a lock-out inside the loop may
            // have logged someone off.
            if (result != QDialog::Accepted) {
                initializeWindowItems();
                break;
            }
            const QString name = password->enteredUserName();
            // The continue goes to the loop's condition: the dialog comes back only if the
            // failure's handler left its result other than Rejected.
            if (!UserManager->logOnUser(name, password->enteredPassword())) {
                reportUserAccessError(aeLogOnFailed);
                continue;
            }
            // Only a name that logged on is offered again; a failed write leaves the old one,
            // which costs the next person only typing the name.
            static_cast<void>(RegistryHandler->saveLastUser(name));
            initializeWindowItems();
            // The log-on is recorded with code 0 under the id that has just logged on.
            AccessHistoryManager->logAccessEvent(aeLogOn, 0, UserManager->getCurrentUserId());
            const int failed = UserManager->getPreviousFailedLogOns();
            // The count is shown only when the configuration asks for it and at least one failed
            // attempt happened. Example: 3 failures give "insgesamt 3 gescheiterte
            // Anmeldeversuche".
            if (ConfigurationHandler->getConfiguration().userAccessConfig.reportFailedLogOn && failed != 0)
                showInformation(
                    messageLines({QStringLiteral("Seit der letzten erfolgreichen Anmeldung hat die Software"),
                                  QStringLiteral("insgesamt %1 gescheiterte Anmeldeversuche protokolliert!")
                                      .arg(failed)}));
            // The password change follows the log-on, so an expired password is dealt with before
            // the person goes on working.
            offerPasswordChange();
        } while (password->result() != QDialog::Rejected && !UserManager->isUserLoggedOn());
    });
}

void TWndMainScreen::offerPasswordChange()
{
    const int days = UserManager->getDaysUntilPasswordChange();
    // Zero days means the password has expired: the change is not offered but started after the
    // warning.
    if (days == 0) {
        showWarning(messageLines({QStringLiteral("Ihr Kennwort zur Anmeldung in Quorlane Plus ist abgelaufen."),
                                  QStringLiteral("Bitte legen Sie nun ein neues Kennwort fest!")}));
        runPasswordChange();
        return;
    }
    QStringList question;
    // One day takes its own wording. Up to ten days the number goes into the text, so 7 gives "in
    // 7 Tagen"; 11 or more asks nothing.
    if (days == 1)
        question = {QStringLiteral("Ihr Kennwort zur Anmeldung in Quorlane Plus läuft in einem"),
                    QStringLiteral("Tag ab. Möchten Sie jetzt ein neues Kennwort anlegen?")};
    else if (days <= 10)
        question = {QStringLiteral("Ihr Kennwort zur Anmeldung in Quorlane Plus läuft in %1 Tagen ab.").arg(days),
                    QStringLiteral("Möchten Sie jetzt ein neues Kennwort anlegen?")};
    else
        return;
    if (showWarning(messageLines(question), TMessageButtons::YesNo) == TMessageAnswer::Yes)
        runPasswordChange();
}

// The failed check's message; the loop of the password dialog ends where the message says
// that trying again does not help.  Every failure is recorded under the typed name.
void TWndMainScreen::reportUserAccessError(qint32 event)
{
    // The code is read first, before the message boxes and the access history can touch the
    // collector.
    const qint32 code = firstErrorCode();
    const QString typedName = password->enteredUserName();
    // Setting the result to Rejected is what ends the dialog loops in FmLogOnUserClick and
    // runPasswordChange.
    if (reportFailedLogOn(code, typedName))
        password->setResult(QDialog::Rejected);
    // The failure is recorded under the name as typed, even when no user has that name.
    AccessHistoryManager->logAccessEventForName(typedName, event, code);
}

// Whether the dialog loop ends.
bool TWndMainScreen::reportFailedLogOn(qint32 errorCode, const QString& typedName)
{
    // True means trying again cannot help: no users, no PC access, a lock-out or invalid user
    // data. A wrong name, a wrong password before the lock-out and unknown codes return false.
    switch (errorCode) {
    case umeListEmpty:
        showError(messageLines({QStringLiteral("Es befinden sich keine Anwender in der Anwendertabelle."),
                                QStringLiteral("Eine Anmeldung in der Software ist daher nicht möglich!")}));
        return true;
    case umeNoSuchLogOnName:
        showError(messageLines({QStringLiteral("Die eingegebene Identifikation wurde in den Nutzerdaten"),
                                QStringLiteral("nicht gefunden. Bitte überprüfen Sie die Eingabe.")}));
        return false;
    case umeNoPcAccess:
        showError(messageLines({QStringLiteral("Der Anwender ist nicht für die Bedienung der PC-Software"),
                                QStringLiteral("zugelassen. Bitte überprüfen Sie die Eingabe oder wenden"),
                                QStringLiteral("Sie sich an einen Administrator.")}));
        return true;
    case umeWrongPassword:
        if (!UserManager->isUserLockedOut(typedName)) {
            showError(messageLines({QStringLiteral("Das eingegebene Kennwort war nicht korrekt!"),
                                    QStringLiteral("Bitte wiederholen Sie die Eingabe.")}));
            return false;
        }
        // The password check during a password change runs under the logged-on person's name; if
        // that check locked the account, its owner is logged off and loses every window needing a
        // right.
        if (UserManager->isUserLoggedOn() && logOnNameOf(UserManager->getCurrentUserId()) == typedName) {
            showError(messageLines({QStringLiteral("Für den angemeldeten Anwender wurde die Maximalzahl falscher"),
                                    QStringLiteral("Kennworteingaben erreicht. Der Anwender ist nun gesperrt"),
                                    QStringLiteral("Bitte wenden Sie sich an einen Administrator, um die Sperre"),
                                    QStringLiteral("aufheben zu lassen.")}));
            // This log-off records no aeLogOff event of its own; the access history gets the
            // failed event from reportUserAccessError.
            UserManager->logOffUser();
            closeWindowsNeedingARight();
            initializeWindowItems();
        } else {
            showError(messageLines({QStringLiteral("Für die den angegebenen Anwendernamen wurde die Maximalzahl"),
                                    QStringLiteral("gescheiterter Anmeldeversuche erreicht. Der Anwender ist nun"),
                                    QStringLiteral("gesperrt. Bitte wenden Sie sich an einen Administrator, um"),
                                    QStringLiteral("die Sperre aufheben zu lassen.")}));
        }
        return true;
    case umeLogOnLocked:
        showError(messageLines({QStringLiteral("Dieses Anwenderkonto ist auf Grund mehrfacher falscher"),
                                QStringLiteral("Eingaben des Kennworts gesperrt. Bitte wenden Sie sich"),
                                QStringLiteral("an einen Administrator, um die Sperre aufheben zu lassen.")}));
        return true;
    case umeUserDataInvalid:
        showError(messageLines(userDataInvalidMessage()));
        return true;
    default:
        showError(messageLines({QStringLiteral("Bei der Durchführung der Anwenderanmeldung ist ein Fehler"),
                                QStringLiteral("aufgetreten. Der Fehlercode lautet: %1").arg(errorCode)}));
        return false;
    }
}

// Log-off and password change ----------------------------------------------------------------

void TWndMainScreen::FmLogOffUserClick()
{
    runGuarded(QStringLiteral("Abmelden"), [this] {
        // Recorded before the log-off, while the current user's id is still set.
        AccessHistoryManager->logAccessEvent(aeLogOff, 0, UserManager->getCurrentUserId());
        logOffCurrentUser();
    });
}

void TWndMainScreen::logOffCurrentUser()
{
    // The menu is refreshed last, so that it shows the state with nobody logged on.
    UserManager->logOffUser();
    closeWindowsNeedingARight();
    initializeWindowItems();
}

void TWndMainScreen::FmChangeUserPasswordClick()
{
    runGuarded(QStringLiteral("Ändern des Kennworts"), [this] { runPasswordChange(); });
}

void TWndMainScreen::runPasswordChange()
{
    // Without a logged-on user there is no password to change.
    if (!UserManager->isUserLoggedOn())
        return;
    // Starting from Refused makes the first round show a fresh dialog.
    TPasswordChange outcome = TPasswordChange::Refused;
    do {
        // After a change held up by another program's lock, the dialog comes back with what was
        // typed, so the person only confirms again.
        const int answer = outcome == TPasswordChange::HeldUp
                               ? password->showAgainWithEntries()
                               : password->ShowPasswordDialog(PasswordDialogMode::passwordChange);
        if (answer == QDialog::Accepted) {
            // The loop ends on a stored change or on a dialog result of Rejected; a refused change
            // otherwise shows the dialog anew.
            outcome = changePasswordOnce();
        } else if (UserManager->getDaysUntilPasswordChange() == 0) {
            // A forced change that was refused leaves nobody working under the old password.
            AccessHistoryManager->logAccessEvent(aeLogOff, 0, UserManager->getCurrentUserId());
            // Cancelling a forced change logs the person off and records it as a log-off.
            logOffCurrentUser();
        }
    } while (password->result() != QDialog::Rejected && outcome != TPasswordChange::Changed);
}

// Recorded as done only once the new password is stored; a store that failed is recorded
// as a failed change.
TWndMainScreen::TPasswordChange TWndMainScreen::changePasswordOnce()
{
    // The old password is checked again through a full log-on under the typed name; repeated
    // failures here can lock the account like failed log-ons do.
    if (!UserManager->logOnUser(password->enteredUserName(), password->enteredPassword())) {
        reportUserAccessError(aePasswordChangeFailed);
        return TPasswordChange::Refused;
    }
    const QString& newPassword = password->enteredNewPassword();
    // The repeat must match and the password must not be a reused one; otherwise the collector's
    // first code picks the text.
    if (UserManager->checkNewPassword(newPassword, password->enteredPasswordRepeat()) &&
        UserManager->checkPasswordReused(newPassword)) {
        // The watch spans only the store, so refused() tells whether another program's lock turned
        // the new password away.
        const TLockRefusalWatch lock(*DatabaseHandler);
        if (UserManager->changePassword(newPassword)) {
            AccessHistoryManager->logAccessEvent(aePasswordChange, 0, UserManager->getCurrentUserId());
            return TPasswordChange::Changed;
        }
        // Both taken before the access history's record, which clears the collector and may
        // meet the lock itself.
        const bool heldUp = lock.refused();
        const qint32 code = firstErrorCode();
        AccessHistoryManager->logAccessEvent(aePasswordChangeFailed, code, UserManager->getCurrentUserId());
        showError(heldUp ? databaseRefusalText(true, passwordChangeHeldUp) : passwordChangeErrorText(code));
        // HeldUp makes runPasswordChange show the dialog again with the entries kept; any other
        // failure shows it fresh.
        return heldUp ? TPasswordChange::HeldUp : TPasswordChange::Refused;
    }
    showError(passwordChangeErrorText(firstErrorCode()));
    return TPasswordChange::Refused;
}

// Windows that need a right -----------------------------------------------------------------

int TWndMainScreen::showWithRight(QDialog& window, const std::function<int()>& execute,
                                  const std::function<void()>& close)
{
    // Registered before the window runs, so that closeWindowsNeedingARight finds it while it is
    // open; removed by its address once execute returns, whatever the result.
    rightsWindows.push_back({&window, close});
    const int result = execute();
    std::erase_if(rightsWindows, [&](const TRightsWindow& open) { return open.window == &window; });
    return result;
}

// Nobody keeps working under an account that was logged off, nor answers a question asked
// under it: what a window opened from inside it goes with it, a question as if closed
// without an answer, and so does a question still open elsewhere.
void TWndMainScreen::closeWindowsNeedingARight()
{
    // A copy is walked because closing windows lets their execute calls return, and showWithRight
    // then erases their entries from rightsWindows. The newest window, opened innermost, is closed
    // first.
    const std::vector<TRightsWindow> open = rightsWindows;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        // An entry without a window is passed over.
        if (!it->window)
            continue;
        // What was opened from inside it goes first, such as a label window or a question.
        closeModalDialogsOpenedIn(*it->window);
        if (it->window)
            it->close();
    }
    // Questions open outside these windows are closed after them.
    closeOpenQuestions();
}

void TWndMainScreen::handleAutoLogOffMessage(quint64 wParam, qint64 lParam)
{
    // Every notice goes to the log-off window, the countdown included; only the log-off itself
    // closes windows here.
    userLogOff->autoLogOffNotice(wParam, lParam);
    if (wParam != alnLoggedOff)
        return;
    closeWindowsNeedingARight();
    initializeWindowItems();
    // The countdown told of the time-out before it came; any other cause is told now.
    const QStringList why = logOffCauseText(lParam);
    if (!why.isEmpty())
        showInformation(messageLines(why));
}
