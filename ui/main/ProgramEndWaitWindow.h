#pragma once

#include "data/AccessHistoryInformationClass.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <vector>

// The end of the program waiting for the database to take the access history's kept
// entries: the log-off of the user still logged on ("Abmeldung bei Programmende"), and the
// events it refused before, while another connection holds its lock.  Each keeps the time it
// happened; the access-history manager tries them again every half second, without
// freezing the windows.  The window follows those tries: after each it shows what is still
// kept, and once all are written it closes itself (Accepted) and the program ends.  Each
// entry is in its file for the next start: the person may end at once ("Jetzt beenden",
// Accepted), which the window says loses nothing, or names what only memory holds; or not
// end (Rejected).
class TWndProgramEndWait final : public QDialog
{
    Q_OBJECT

public:
    // The user whom the end logs off; 0 for nobody.
    explicit TWndProgramEndWait(qint64 userId, QWidget* parent = nullptr);

    // Shows the window modally, unless the access history keeps no entry that the end
    // concerns.
    int execute();

    void BtnEndNowClick() { accept(); }
    void BtnCancelClick() { reject(); }

    QLabel* LabWaiting;
    QPushButton* BtnEndNow;
    QPushButton* BtnCancel;

private:
    // What the manager's try wrote and left.
    void followTry(const std::vector<TAccessHistoryInformation>& written);
    bool endsOwnEntryKept() const;
    // The entries of the file in use, which the end waits for, and those that only memory
    // holds, which an end now loses: entries of another file wait in theirs.
    static bool concernsTheEnd();
    void showKeptEntries();

    const qint64 userId;
    bool ownEntryWritten = false;
};
