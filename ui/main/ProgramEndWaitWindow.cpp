/*
 * Shows the program's end waiting on the access history, with a text built from the manager's
 * counts of kept and unsaved entries. execute() hooks the manager's OnTried callback only while
 * the dialog is modal, so that after each try followTry closes the dialog or refreshes the text.
 * followTry rejects when someone other than the user the end logs off is now current and that
 * user's own log-off was never seen written, accepts when nothing the end concerns is left, and
 * otherwise shows the new counts.
 */
#include "ui/main/ProgramEndWaitWindow.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"

#include <QStringList>
#include <algorithm>

namespace {

// Added to each sentence that says the database refuses the entries.
const QString refusedBecause = QStringLiteral("(ein anderes Programm sperrt sie)");

// What the end waits for, then what an end now does with it.
QString waitingText(int keptOfFileInUse, int unsaved, bool onlyTheEndsLogOff)
{
    QStringList sentences;
    // The first sentence says what the end waits for; the end's own log-off replaces the one-entry
    // wording, and with nothing kept there is no first sentence.
    if (onlyTheEndsLogOff)
        sentences << QStringLiteral("Die Abmeldung bei Programmende ist noch nicht in der Anmeldehistorie "
                                    "gespeichert: Die Datenbank nimmt sie zurzeit nicht an %1. Das Programm "
                                    "endet, sobald sie gespeichert ist.")
                         .arg(refusedBecause);
    else if (keptOfFileInUse == 1)
        sentences << QStringLiteral(
                         "Ein Eintrag der Anmeldehistorie ist noch nicht gespeichert: Die Datenbank "
                         "nimmt ihn zurzeit nicht an %1. Das Programm endet, sobald er gespeichert "
                         "ist.")
                         .arg(refusedBecause);
    else if (keptOfFileInUse > 1)
        sentences << QStringLiteral(
                         "%1 Einträge der Anmeldehistorie sind noch nicht gespeichert: Die Datenbank "
                         "nimmt sie zurzeit nicht an %2. Das Programm endet, sobald alle "
                         "gespeichert sind.")
                         .arg(QString::number(keptOfFileInUse), refusedBecause);
    // The second sentence says what ending now costs: entries held only in memory are named first;
    // otherwise the kept ones are called safe, matching the number of the first sentence, so kept
    // 3 and unsaved 0 take the last branch.
    if (unsaved == 1)
        sentences << QStringLiteral(
            "Ein Eintrag konnte nicht gesichert werden: Beenden Sie jetzt, fehlt er in "
            "der Anmeldehistorie.");
    else if (unsaved > 1)
        sentences << QStringLiteral(
                         "%1 Einträge konnten nicht gesichert werden: Beenden Sie jetzt, fehlen sie "
                         "in der Anmeldehistorie.")
                         .arg(unsaved);
    else if (onlyTheEndsLogOff)
        sentences << QStringLiteral(
            "Sie ist gesichert: Beenden Sie jetzt, wird sie beim nächsten Programmstart "
            "gespeichert.");
    else if (keptOfFileInUse == 1)
        sentences << QStringLiteral(
            "Er ist gesichert: Beenden Sie jetzt, wird er beim nächsten Programmstart "
            "gespeichert.");
    else
        sentences << QStringLiteral("Sie sind gesichert: Beenden Sie jetzt, werden sie beim nächsten "
                                    "Programmstart gespeichert.");
    // The sentences are joined with a single space into the label's one wrapped text.
    return sentences.join(u' ');
}

} // namespace

TWndProgramEndWait::TWndProgramEndWait(qint64 userId, QWidget* parent)
    : QDialog(parent, borderWithoutIcons),
      LabWaiting(placedLabel(this, "LabWaiting", QString(), {16, 16, 370, 100})),
      BtnEndNow(placedButton(this, "BtnEndNow", QStringLiteral("Jetzt beenden"), {150, 128, 140, 25})),
      BtnCancel(placedButton(this, "BtnCancel", QStringLiteral("Abbrechen"), {298, 128, 88, 25})),
      userId(userId)
{
    setObjectName(QStringLiteral("WndProgramEndWait"));
    setWindowTitle(QStringLiteral("Programmende"));
    setFont(formFont());
    // Fixed to the size that the controls' fixed places above were laid out for.
    setFixedSize(402, 169);
    LabWaiting->setWordWrap(true);
    LabWaiting->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(BtnEndNow, &QPushButton::clicked, this, &TWndProgramEndWait::BtnEndNowClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TWndProgramEndWait::BtnCancelClick);
    // Whole from its first paint, wherever it is shown from.
    showKeptEntries();
}

int TWndProgramEndWait::execute()
{
    // With nothing kept of the file in use and nothing unsaved, the window is never shown and the
    // caller gets Accepted at once.
    if (!concernsTheEnd())
        return Accepted;
    // Refreshed again, since the counts may have changed between construction and this call.
    showKeptEntries();
    // Each try the manager makes while the dialog is open reaches followTry.
    AccessHistoryManager->OnTried = [this](const std::vector<TAccessHistoryInformation>& written) {
        followTry(written);
    };
    const int result = showModal(*this);
    // Taken off as soon as the modal loop returns, so no later try calls into this window.
    AccessHistoryManager->OnTried = nullptr;
    return result;
}

bool TWndProgramEndWait::concernsTheEnd()
{
    // Kept entries of another file do not count, since they wait in their own file.
    return AccessHistoryManager->keptEntryCountOfFileInUse() > 0 ||
           AccessHistoryManager->unsavedEntryCount() > 0;
}

// The automatic log-off while the end waits for its own entry took that entry back and
// leaves no user to log off at the end: the program goes on as after "Abbrechen".  Once that
// entry is written, the end stands and waits for the rest.
void TWndProgramEndWait::followTry(const std::vector<TAccessHistoryInformation>& written)
{
    // Sticky: once any try is seen writing this user's program-end log-off, later tries that write
    // other entries keep it set.
    ownEntryWritten =
        ownEntryWritten || std::any_of(written.begin(), written.end(), [this](const auto& entry) {
            return entry.LOGGED_EVENT == aeLogOffAtProgramEnd && entry.USER_ID == userId;
        });
    // Say the end was to log off user 7, an automatic log-off made someone else current and took
    // back 7's entry, and no try wrote it: the dialog rejects, as after Abbrechen; had a try
    // written it, the end waits on.
    if (UserManager->getCurrentUserId() != userId && !ownEntryWritten)
        reject();
    else if (!concernsTheEnd())
        accept();
    else
        showKeptEntries();
}

bool TWndProgramEndWait::endsOwnEntryKept() const
{
    // With userId 0 nobody is logged off at the end, so no own entry can be kept.
    return userId != 0 && AccessHistoryManager->isEntryKept(aeLogOffAtProgramEnd, userId);
}

void TWndProgramEndWait::showKeptEntries()
{
    const int kept = AccessHistoryManager->keptEntryCountOfFileInUse();
    // The own-log-off wording is chosen only when exactly one entry is kept and it is this user's
    // program-end log-off.
    LabWaiting->setText(
        waitingText(kept, AccessHistoryManager->unsavedEntryCount(), kept == 1 && endsOwnEntryKept()));
}
