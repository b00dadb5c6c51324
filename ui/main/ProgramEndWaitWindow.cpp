#include "ui/main/ProgramEndWaitWindow.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"

#include <algorithm>

namespace {

const QString refusedBecause = QStringLiteral("(ein anderes Programm sperrt sie)");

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
      userId(userId)
{
    setObjectName(QStringLiteral("WndProgramEndWait"));
    setWindowTitle(QStringLiteral("Programmende"));
    setFont(formFont());
    setFixedSize(402, 137);
    LabWaiting->setWordWrap(true);
    LabWaiting->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(BtnEndWithoutEntry, &QPushButton::clicked, this, &TWndProgramEndWait::BtnEndWithoutEntryClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TWndProgramEndWait::BtnCancelClick);
}

int TWndProgramEndWait::execute()
{
    if (AccessHistoryManager->keptEntryCount() == 0)
        return Accepted;
    showKeptEntries();
    AccessHistoryManager->OnTried = [this](const std::vector<TAccessHistoryInformation>& written) {
        followTry(written);
    };
    const int result = showModal(*this);
    AccessHistoryManager->OnTried = nullptr;
    return result;
}

// The automatic log-off while the end waits for its own entry took that entry back and
// leaves no user to log off at the end: the program goes on as after "Abbrechen".  Once that
// entry is written, the end stands and waits for the rest.
void TWndProgramEndWait::followTry(const std::vector<TAccessHistoryInformation>& written)
{
    ownEntryWritten =
        ownEntryWritten || std::any_of(written.begin(), written.end(), [this](const auto& entry) {
            return entry.LOGGED_EVENT == aeLogOffAtProgramEnd && entry.USER_ID == userId;
        });
    if (UserManager->getCurrentUserId() != userId && !ownEntryWritten)
        reject();
    else if (AccessHistoryManager->keptEntryCount() == 0)
        accept();
    else
        showKeptEntries();
}

bool TWndProgramEndWait::endsOwnEntryKept() const
{
    return userId != 0 && AccessHistoryManager->isEntryKept(aeLogOffAtProgramEnd, userId);
}

void TWndProgramEndWait::showKeptEntries()
{
    const int kept = AccessHistoryManager->keptEntryCount();
    LabWaiting->setText(waitingText(kept, kept == 1 && endsOwnEntryKept()));
}
