#pragma once

#include "platform/DayCountDateTime.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The end of the program waiting for the database to take the log-off of the user still
// logged on ("Abmeldung bei Programmende") while it refuses it: another connection holds its
// lock, or it cannot be written.  The entry keeps the time the end was confirmed and is tried
// again every half second, without freezing the windows; once it is written the window
// closes itself (Accepted) and the program ends.  The person may end without the entry,
// which the window says is then missing (endWithoutEntry), or not end (Rejected).
class TWndProgramEndWait final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int retryIntervalMs = 500;
    static constexpr int endWithoutEntry = 2;

    TWndProgramEndWait(TDateTime endTime, qint64 userId, QWidget* parent = nullptr);

    // Shows the window modally, unless the entry is written at the first try.
    int execute();

    void retryTimerEvent();
    void BtnEndWithoutEntryClick() { done(endWithoutEntry); }
    void BtnCancelClick() { reject(); }

    QLabel* LabWaiting;
    QPushButton* BtnEndWithoutEntry;
    QPushButton* BtnCancel;

private:
    bool tryWrite();

    const TDateTime endTime;
    const qint64 userId;
    QTimer* retryTimer;
};
