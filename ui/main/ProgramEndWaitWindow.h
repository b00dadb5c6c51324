#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The end of the program waiting for the database to take the access history's kept
// entries: the log-off of the user still logged on ("Abmeldung bei Programmende"), and the
// events it refused before, while another connection holds its lock or it cannot be
// written.  Each keeps the time it happened; they are tried again every half second,
// without freezing the windows, and once all are written the window closes itself
// (Accepted) and the program ends.  The person may end without them, which the window says
// are then missing (endWithoutEntry), or not end (Rejected).
class TWndProgramEndWait final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int endWithoutEntry = 2;

    // The user whom the end logs off; 0 for nobody.
    explicit TWndProgramEndWait(qint64 userId, QWidget* parent = nullptr);

    // Shows the window modally, unless the database takes every kept entry at once.
    int execute();

    void retryTimerEvent();
    void BtnEndWithoutEntryClick() { done(endWithoutEntry); }
    void BtnCancelClick() { reject(); }

    QLabel* LabWaiting;
    QPushButton* BtnEndWithoutEntry;
    QPushButton* BtnCancel;

private:
    bool endsOwnEntryKept() const;
    bool writeKeptEntries();
    void showKeptEntries();

    const qint64 userId;
    QTimer* retryTimer;
};
