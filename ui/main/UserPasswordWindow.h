#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

// What the password dialog is asked for.
enum class PasswordDialogMode
{
    logOn = 0,
    logOnRetry = 1,
    centrifugeRelease = 2,
    passwordChange = 3,
    findingsRelease = 4
};

// The one credential dialog of the program: it collects a log-on name and a password
// (and in the password change a new one twice) and closes with OK or Cancel; the caller
// checks the entries.  After OK the entries are kept for the caller to read; the edits are
// emptied whenever the dialog closes, so that no password stays in a widget.
//
// In the password change and the findings release the name is the logged-on user's and
// cannot be edited, so that a change cannot be aimed at another account.  The last user's
// name is stored by the log-on that succeeded, not here; the log-on retry offers the name
// typed at the last OK.
class TWndPassword : public QDialog
{
    Q_OBJECT

public:
    explicit TWndPassword(QWidget* parent = nullptr);

    // Sets the dialog up for the mode and shows it modally: Accepted for OK, Rejected for Cancel.
    int ShowPasswordDialog(PasswordDialogMode mode);
    // The same in the mode of the last call, its edits holding the entries of the last OK:
    // for a try that the database refused only for the moment, so that nothing is typed twice.
    int showAgainWithEntries();

    PasswordDialogMode dialogMode() const { return mode; }
    const QString& enteredUserName() const { return userName; }
    const QString& enteredPassword() const { return password; }
    const QString& enteredNewPassword() const { return newPassword; }
    const QString& enteredPasswordRepeat() const { return passwordRepeat; }

    void BtnOkClick();
    void BtnCancelClick();

    QLabel* LabHeader;
    QLineEdit* EdUserName;
    QLineEdit* EdPassword;
    QWidget* PanNewPassword;
    QLineEdit* EdNewPassword;
    QLineEdit* EdPasswordRepeat;
    QWidget* PanButtons;
    QPushButton* BtnCancel;
    QPushButton* BtnOk;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString nameForMode() const;
    void setUpForMode(PasswordDialogMode newMode);
    void clearEdits();
    void moveOnFrom(QLineEdit* edit);

    PasswordDialogMode mode = PasswordDialogMode::logOn;
    QString userName;
    QString password;
    QString newPassword;
    QString passwordRepeat;
};
