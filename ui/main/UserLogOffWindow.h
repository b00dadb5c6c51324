#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtGlobal>

// The countdown box of the automatic log-off.  It is not modal: the main window passes it
// the user manager's WM_USER notices (autoLogOffNotice()), which show it with the seconds
// left and hide it on activity, on disarming and on the log-off.  Each show centres it on
// the screen, in front of the window the user works in, with the keyboard, and it keeps
// both for as long as it counts.
class TWndUserLogOff : public QDialog
{
    Q_OBJECT

public:
    explicit TWndUserLogOff(QWidget* parent = nullptr);

    void updateWindow(int seconds);
    // One notice of the automatic log-off (wParam 100 to 104, lParam the seconds left).
    void autoLogOffNotice(quint64 wParam, qint64 lParam);
    void BtnCancelLogOffClick();

    QLabel* LabHeader;
    QLabel* LabMessage;
    QPushButton* BtnCancelLogOff;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showInFront();
};
