#include "ui/main/ProgramEndWaitWindow.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"

TWndProgramEndWait::TWndProgramEndWait(TDateTime endTime, qint64 userId, QWidget* parent)
    : QDialog(parent, borderWithoutIcons),
      LabWaiting(
          placedLabel(this, "LabWaiting",
                      QStringLiteral("Die Abmeldung bei Programmende wird in der Anmeldehistorie "
                                     "gespeichert. Die Datenbank nimmt sie zurzeit nicht an (ein "
                                     "anderes Programm sperrt sie, oder sie ist schreibgeschützt); das "
                                     "Programm endet, sobald sie gespeichert ist. Ohne Eintrag fehlt "
                                     "die Abmeldung in der Anmeldehistorie."),
                      {16, 16, 370, 68})),
      BtnEndWithoutEntry(placedButton(this, "BtnEndWithoutEntry", QStringLiteral("Ohne Eintrag beenden"),
                                      {150, 96, 140, 25})),
      BtnCancel(placedButton(this, "BtnCancel", QStringLiteral("Abbrechen"), {298, 96, 88, 25})),
      endTime(endTime), userId(userId), retryTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("WndProgramEndWait"));
    setWindowTitle(QStringLiteral("Programmende"));
    setFont(formFont());
    setFixedSize(402, 137);
    LabWaiting->setWordWrap(true);
    LabWaiting->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    retryTimer->setObjectName(QStringLiteral("retryTimer"));
    retryTimer->setInterval(retryIntervalMs);
    connect(retryTimer, &QTimer::timeout, this, &TWndProgramEndWait::retryTimerEvent);
    connect(BtnEndWithoutEntry, &QPushButton::clicked, this, &TWndProgramEndWait::BtnEndWithoutEntryClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TWndProgramEndWait::BtnCancelClick);
}

int TWndProgramEndWait::execute()
{
    if (tryWrite())
        return Accepted;
    retryTimer->start();
    const int result = showModal(*this);
    retryTimer->stop();
    return result;
}

// The automatic log-off while the end waits leaves no user to log off at the end: the
// program goes on as after "Abbrechen".
void TWndProgramEndWait::retryTimerEvent()
{
    if (UserManager->getCurrentUserId() != userId)
        reject();
    else if (tryWrite())
        accept();
}

bool TWndProgramEndWait::tryWrite()
{
    return AccessHistoryManager->tryLogAccessEventAt(endTime, aeLogOffAtProgramEnd, 0, userId);
}
