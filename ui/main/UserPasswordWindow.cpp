/*
 * One modal password dialog serves log-on, a retried log-on, centrifuge release, findings release
 * and password change. ShowPasswordDialog sets the title, header, OK caption, prefilled name and
 * height for the mode, then shows the dialog modal. OK copies the four edits into fields before
 * accepting, and done() empties the edits on every close, so the typed text lives on only in those
 * fields; showAgainWithEntries puts it back after a fresh set-up. The dialog's event filter
 * catches Return and Enter in an edit, to step to the next edit or press OK.
 */
#include "ui/main/UserPasswordWindow.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"

#include <QKeyEvent>

namespace {

// The three parts stack from the top, so a password change is 100 + 60 + 46 = 206 pixels high and
// every other mode 146.
constexpr int clientWidth = 331;
constexpr int upperHeight = 100;
constexpr int newPasswordHeight = 60;
constexpr int buttonsHeight = 46;

// Title, header and OK caption of one mode, read as UTF-8.
struct TModeLook
{
    const char* title;
    const char* header;
    const char* okCaption;
};

TModeLook lookOf(PasswordDialogMode mode)
{
    switch (mode) {
    case PasswordDialogMode::logOn:
    case PasswordDialogMode::logOnRetry:
        return {"Systemanmeldung", "Bitte gültiges Kennwort eingeben!", "Anmelden"};
    case PasswordDialogMode::centrifugeRelease:
        return {"Zentrifugenfreigabe", "Bitte gültiges Kennwort eingeben!", "Freigeben"};
    case PasswordDialogMode::passwordChange:
        return {"Kennwortänderung", "Bitte neues Kennwort eingeben!", "Ändern"};
    case PasswordDialogMode::findingsRelease:
        break;
    }
    // Findings release ends up here, as does any value outside the switch.
    return {"Befundfreigabe", "Bitte gültiges Kennwort eingeben!", "Freigeben"};
}

// In these modes the name edit shows the logged-on user and is read-only.
bool namesLoggedOnUser(PasswordDialogMode mode)
{
    return mode == PasswordDialogMode::passwordChange || mode == PasswordDialogMode::findingsRelease;
}

QLineEdit* addEdit(QWidget* parent, const char* name, const QString& caption, int top, bool hidden)
{
    // The caption stands 3 pixels below the edit's top, at x 16, and the edit at x 112.
    placedLabel(parent, "", caption, {16, top + 3, 90, 17});
    QLineEdit* edit = placed(new QLineEdit(parent), name, {112, top, 201, 24});
    edit->setFont(formFont(10));
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TWndPassword::TWndPassword(QWidget* parent) : QDialog(parent, borderWithoutIcons | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WndPassword"));
    setFont(formFont());

    auto* upper = placed(new QWidget(this), "PanUpper", {0, 0, clientWidth, upperHeight});
    LabHeader = placedLabel(upper, "LabHeader", {}, {16, 8, clientWidth - 32, 22});
    LabHeader->setFont(formFont(11));
    EdUserName = addEdit(upper, "EdUserName", QStringLiteral("Identifikation"), 38, false);
    EdPassword = addEdit(upper, "EdPassword", QStringLiteral("Kennwort"), 68, true);

    PanNewPassword =
        placed(new QWidget(this), "PanNewPassword", {0, upperHeight, clientWidth, newPasswordHeight});
    EdNewPassword = addEdit(PanNewPassword, "EdNewPassword", QStringLiteral("Neues Kennwort"), 2, true);
    EdPasswordRepeat = addEdit(PanNewPassword, "EdPasswordRepeat", QStringLiteral("Wiederholung"), 32, true);

    // The geometry is set per mode in setUpForMode: below the new-password panel, or in its place.
    PanButtons = placed(new QWidget(this), "PanButtons", {});
    BtnCancel = placedButton(PanButtons, "BtnCancel", QStringLiteral("Abbrechen"), {16, 10, 90, 26});
    BtnOk = placedButton(PanButtons, "BtnOk", {}, {clientWidth - 16 - 90, 10, 90, 26});
    connect(BtnOk, &QPushButton::clicked, this, &TWndPassword::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TWndPassword::BtnCancelClick);

    // The dialog sees every key of its edits first.
    for (QLineEdit* edit : {EdUserName, EdPassword, EdNewPassword, EdPasswordRepeat})
        edit->installEventFilter(this);
}

QString TWndPassword::nameForMode() const
{
    const QString& lastUser = RegistryHandler->getLastUser();
    switch (mode) {
    case PasswordDialogMode::logOn:
        return ConfigurationHandler->getConfiguration().userAccessConfig.showLastUserName ? lastUser
                                                                                          : QString();
    case PasswordDialogMode::logOnRetry:
        // The name that was just refused: offering another account would let a retyped
        // password count against that one.
        return userName;
    case PasswordDialogMode::centrifugeRelease:
        return {};
    case PasswordDialogMode::passwordChange:
    case PasswordDialogMode::findingsRelease:
        break;
    }
    // Password change and findings release name the current user, or the last user when nobody is
    // logged on (ID 0) or the lookup fails.
    TUserInformation user;
    user.ID = UserManager->getCurrentUserId();
    return user.ID != 0 && UserManager->getUser(user) ? user.LOG_ON_NAME : lastUser;
}

int TWndPassword::ShowPasswordDialog(PasswordDialogMode newMode)
{
    setUpForMode(newMode);
    return showModal(*this);
}

int TWndPassword::showAgainWithEntries()
{
    // setUpForMode clears the edits and prefills the name, so the saved entries must be written
    // after it; they replace that name.
    setUpForMode(mode);
    EdUserName->setText(userName);
    EdPassword->setText(password);
    EdNewPassword->setText(newPassword);
    EdPasswordRepeat->setText(passwordRepeat);
    return showModal(*this);
}

void TWndPassword::setUpForMode(PasswordDialogMode newMode)
{
    mode = newMode;
    // Cleared before the name is prefilled, so that nothing from an earlier use stays in the other
    // edits.
    clearEdits();
    const TModeLook look = lookOf(mode);
    setWindowTitle(QString::fromUtf8(look.title));
    LabHeader->setText(QString::fromUtf8(look.header));
    BtnOk->setText(QString::fromUtf8(look.okCaption));
    EdUserName->setText(nameForMode());
    EdUserName->setReadOnly(namesLoggedOnUser(mode));
    const bool changing = mode == PasswordDialogMode::passwordChange;
    PanNewPassword->setVisible(changing);
    // The buttons move up into the space of the hidden new-password panel, and the fixed size
    // follows them.
    const int buttonsTop = changing ? upperHeight + newPasswordHeight : upperHeight;
    PanButtons->setGeometry(0, buttonsTop, clientWidth, buttonsHeight);
    setFixedSize(clientWidth, buttonsTop + buttonsHeight);
}

// The dialog takes the keyboard when it opens, so that a name or password typed at once
// goes into it, whatever else came onto the screen at the same moment.
void TWndPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    (EdUserName->text().isEmpty() ? EdUserName : EdPassword)->setFocus();
    raise();
    activateWindow();
}

void TWndPassword::clearEdits()
{
    for (QLineEdit* edit : {EdUserName, EdPassword, EdNewPassword, EdPasswordRepeat})
        edit->clear();
}

void TWndPassword::done(int result)
{
    // Every close (OK, cancel or any other) empties the edits. BtnOkClick has already copied them
    // into the fields before accept() gets here.
    clearEdits();
    QDialog::done(result);
}

void TWndPassword::BtnOkClick()
{
    userName = EdUserName->text();
    password = EdPassword->text();
    newPassword = EdNewPassword->text();
    passwordRepeat = EdPasswordRepeat->text();
    accept();
}

void TWndPassword::BtnCancelClick()
{
    reject();
}

void TWndPassword::moveOnFrom(QLineEdit* edit)
{
    // Return in the name goes on to the password. In a password change it steps on to the new
    // password and then its repeat. From the last edit of the mode it presses OK: for a log-on,
    // Return in the password clicks OK.
    if (edit == EdUserName)
        EdPassword->setFocus();
    else if (mode == PasswordDialogMode::passwordChange && edit == EdPassword)
        EdNewPassword->setFocus();
    else if (mode == PasswordDialogMode::passwordChange && edit == EdNewPassword)
        EdPasswordRepeat->setFocus();
    else
        BtnOk->click();
}

bool TWndPassword::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // The filter is installed only on the four edits, so the cast holds. Returning true ends the
    // key here, and the edit never receives it.
    moveOnFrom(static_cast<QLineEdit*>(watched));
    return true;
}
