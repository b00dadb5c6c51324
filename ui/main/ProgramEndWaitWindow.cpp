#include "ui/main/ProgramEndWaitWindow.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"

namespace {

const QString refusedBecause =
    QStringLiteral("(ein anderes Programm sperrt sie, oder sie ist schreibgeschützt)");

QString waitingText(int keptEntries, bool onlyTheEndsLogOff)
{
    if (onlyTheEndsLogOff)
        return QStringLiteral("Die Abmeldung bei Programmende wird in der Anmeldehistorie gespeichert. Die "
                              "Datenbank nimmt sie zurzeit nicht an %1; das Programm endet, sobald sie "
                              "gespeichert ist. Ohne Eintrag fehlt die Abmeldung in der Anmeldehistorie.")
            .arg(refusedBecause);
    if (keptEntries == 1)
        return QStringLiteral(
                   "Ein Eintrag der Anmeldehistorie ist noch nicht gespeichert. Die Datenbank nimmt "
                   "ihn zurzeit nicht an %1; das Programm endet, sobald er gespeichert ist. Ohne "
                   "Eintrag fehlt er in der Anmeldehistorie.")
            .arg(refusedBecause);
    return QStringLiteral("%1 Einträge der Anmeldehistorie sind noch nicht gespeichert. Die Datenbank nimmt "
                          "sie zurzeit nicht an %2; das Programm endet, sobald alle gespeichert sind. Ohne "
                          "Eintrag fehlen sie in der Anmeldehistorie.")
        .arg(QString::number(keptEntries), refusedBecause);
}

} // namespace

TWndProgramEndWait::TWndProgramEndWait(qint64 userId, QWidget* parent)
    : QDialog(parent, borderWithoutIcons),
      LabWaiting(placedLabel(this, "LabWaiting", QString(), {16, 16, 370, 68})),
      BtnEndWithoutEntry(placedButton(this, "BtnEndWithoutEntry", QStringLiteral("Ohne Eintrag beenden"),
                                      {150, 96, 140, 25})),
      BtnCancel(placedButton(this, "BtnCancel", QStringLiteral("Abbrechen"), {298, 96, 88, 25})),
      userId(userId), retryTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("WndProgramEndWait"));
    setWindowTitle(QStringLiteral("Programmende"));
    setFont(formFont());
    setFixedSize(402, 137);
    LabWaiting->setWordWrap(true);
    LabWaiting->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    retryTimer->setObjectName(QStringLiteral("retryTimer"));
    retryTimer->setInterval(TAccessHistoryManager::retryIntervalMs);
    connect(retryTimer, &QTimer::timeout, this, &TWndProgramEndWait::retryTimerEvent);
    connect(BtnEndWithoutEntry, &QPushButton::clicked, this, &TWndProgramEndWait::BtnEndWithoutEntryClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TWndProgramEndWait::BtnCancelClick);
}

int TWndProgramEndWait::execute()
{
    if (writeKeptEntries())
        return Accepted;
    retryTimer->start();
    const int result = showModal(*this);
    retryTimer->stop();
    return result;
}

// The automatic log-off while the end waits for its own entry leaves no user to log off at
// the end: the program goes on as after "Abbrechen".  Once that entry is written, the end
// stands and waits for the rest.
void TWndProgramEndWait::retryTimerEvent()
{
    if (UserManager->getCurrentUserId() != userId && endsOwnEntryKept())
        reject();
    else if (writeKeptEntries())
        accept();
}

bool TWndProgramEndWait::endsOwnEntryKept() const
{
    return userId != 0 && AccessHistoryManager->isEntryKept(aeLogOffAtProgramEnd, userId);
}

// What stays kept is told as it stands after each try.
bool TWndProgramEndWait::writeKeptEntries()
{
    const bool written = AccessHistoryManager->writeKeptEntries();
    showKeptEntries();
    return written;
}

void TWndProgramEndWait::showKeptEntries()
{
    const int kept = AccessHistoryManager->keptEntryCount();
    LabWaiting->setText(waitingText(kept, kept == 1 && endsOwnEntryKept()));
}
