/*
 * Builds the findings dialog and drives it. initializeFindingsSelector lets the selector manager
 * prepare the chosen ids, fills both combo boxes and writes the first history text. Hinzufügen
 * hands the chosen barcode and comment to the manager as a pending finding and disables the
 * inputs. Übernehmen writes that finding, under a user release when the configuration asks for
 * one, and closes with accept. The barcode and description boxes mirror each other through the
 * manager, with signals blocked so that each change syncs the other box only once, and each of the
 * three buttons first resets the automatic log-off deadline.
 */
#include "ui/evaluation/FindingsSelectorWindow.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/UserRelease.h"

#include <QSignalBlocker>
#include <QTextOption>

namespace {

// The access-history event of a failed release.
constexpr qint32 findingsReleaseAccessEvent = 510;

// Replaces each \r\n pair by \n in a copy, so the history holds one line end per break; a lone \r
// is left as it is.
QString shownLines(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Lays out the fixed 400 by 408 dialog with absolute rectangles and connects the two combo boxes
// and the three buttons; the password dialog is held by reference, so it must outlive this window.
TWndFindingsSelector::TWndFindingsSelector(QWidget* parent, TWndPassword& password,
                                           std::function<void(qint32 event)> reportUserAccessError)
    : QDialog(parent, borderWithoutIcons),
      password(password),
      reportUserAccessError(std::move(reportUserAccessError))
{
    setObjectName(QStringLiteral("WndFindingsSelector"));
    setWindowTitle(QStringLiteral("Befundverwaltung"));
    setFont(formFont());
    setFixedSize(400, 408);
    MemResultHistory = placed(new QTextEdit(this), "MemResultHistory", {8, 8, 384, 180});
    MemResultHistory->setReadOnly(true);
    // A history to read, never to type in: it takes no focus and shows no cursor.
    MemResultHistory->setFocusPolicy(Qt::NoFocus);
    MemResultHistory->setTextInteractionFlags(Qt::NoTextInteraction);
    placedLabel(this, "LabResultBarcode", QStringLiteral("Befundcode"), {8, 198, 120, 16});
    CbResultBarode = placed(new QComboBox(this), "CbResultBarode", {8, 216, 120, 22});
    placedLabel(this, "LabResultDescription", QStringLiteral("Beschreibung"), {136, 198, 256, 16});
    CbResultDescription = placed(new QComboBox(this), "CbResultDescription", {136, 216, 256, 22});
    placedLabel(this, "LabResultComment", QStringLiteral("Kommentar"), {8, 246, 384, 16});
    MemResultComment = placed(new QPlainTextEdit(this), "MemResultComment", {8, 264, 384, 96});
    BtnAddResult = placedButton(this, "BtnAddResult", QStringLiteral("Hinzufügen"), {8, 372, 120, 25});
    BtnCancelOperation =
        placedButton(this, "BtnCancelOperation", QStringLiteral("Abbrechen"), {140, 372, 120, 25});
    BtnApplyChanges = placedButton(this, "BtnApplyChanges", QStringLiteral("Übernehmen"), {272, 372, 120, 25});
    // Programmatic index changes in buildSelectorContent and the two sync methods run under
    // QSignalBlocker, so only a user's pick reaches these handlers.
    connect(CbResultBarode, &QComboBox::currentIndexChanged, this, &TWndFindingsSelector::CbResultBarodeChange);
    connect(CbResultDescription, &QComboBox::currentIndexChanged, this,
            &TWndFindingsSelector::CbResultDescriptionChange);
    connect(BtnAddResult, &QPushButton::clicked, this, &TWndFindingsSelector::BtnAddResultClick);
    connect(BtnCancelOperation, &QPushButton::clicked, this, &TWndFindingsSelector::BtnCancelOperationClick);
    connect(BtnApplyChanges, &QPushButton::clicked, this, &TWndFindingsSelector::BtnApplyChangesClick);
}

// When prepare does not report prepared, its code is returned at once and no widget is touched.
// Otherwise the comment is cleared, the inputs are enabled and the lists are refilled. One id
// shows that set's history left-aligned; several ids show the manager's multiple-selection text
// centred.
int TWndFindingsSelector::initializeFindingsSelector(qint32 kind, const TIdList& ids)
{
    const TFindingsSelectorManager::Preparation prepared = selector.prepare(kind, ids);
    if (prepared != TFindingsSelectorManager::prepared)
        return prepared;
    MemResultComment->clear();
    setInputsEnabled(true);
    buildSelectorContent();
    // buildSelectorContent sets both boxes to index 0 with signals blocked, and the lists are
    // sorted apart, so the first description need not belong to the first barcode until this sync
    // runs.
    syncSelectorOnBarcode();
    if (ids.size() == 1) {
        prepareOutputForSingleSet();
        addToHistory(selector.buildHistoryText());
    } else {
        prepareOutputForMultipleSet();
        addToHistory(TFindingsSelectorManager::multipleSelectionText());
    }
    return prepared;
}

int TWndFindingsSelector::execute()
{
    return showModal(*this);
}

// Both blockers last to the end of the function, so clearing, filling and setting the index call
// no change handler.
void TWndFindingsSelector::buildSelectorContent()
{
    const QSignalBlocker barcodes(CbResultBarode);
    const QSignalBlocker descriptions(CbResultDescription);
    CbResultBarode->clear();
    CbResultBarode->addItems(selector.getBarcodes());
    CbResultDescription->clear();
    CbResultDescription->addItems(selector.getDescriptions());
    CbResultBarode->setCurrentIndex(0);
    CbResultDescription->setCurrentIndex(0);
}

void TWndFindingsSelector::CbResultBarodeChange()
{
    syncSelectorOnBarcode();
}

void TWndFindingsSelector::CbResultDescriptionChange()
{
    syncSelectorOnDescription();
}

// The two lists are sorted apart, so a choice in one is found by text in the other.
void TWndFindingsSelector::syncSelectorOnBarcode()
{
    // The blocker keeps the new index from calling CbResultDescriptionChange, which would sync
    // back onto the barcode box; when findText finds no match it returns -1 and the description
    // box shows no entry.
    const QSignalBlocker blocker(CbResultDescription);
    CbResultDescription->setCurrentIndex(
        CbResultDescription->findText(selector.getDescriptionForBarcode(CbResultBarode->currentText())));
}

void TWndFindingsSelector::syncSelectorOnDescription()
{
    const QSignalBlocker blocker(CbResultBarode);
    // Mirror of syncSelectorOnBarcode: the barcode box is blocked while it is set from the chosen
    // description.
    CbResultBarode->setCurrentIndex(
        CbResultBarode->findText(selector.getBarcodeForDescription(CbResultDescription->currentText())));
}

void TWndFindingsSelector::prepareOutputForSingleSet()
{
    MemResultHistory->clear();
    // The single-set look uses formFont(8) and left alignment, the multiple-set look formFont(10)
    // centred; both clear the history first, so the next addToHistory starts on an empty text.
    MemResultHistory->setFont(formFont(8));
    MemResultHistory->document()->setDefaultTextOption(QTextOption(Qt::AlignLeft));
}

void TWndFindingsSelector::prepareOutputForMultipleSet()
{
    MemResultHistory->clear();
    MemResultHistory->setFont(formFont(10));
    MemResultHistory->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
}

void TWndFindingsSelector::addToHistory(const QString& text)
{
    // Appends by rebuilding the whole plain text from the current text and the new piece; no
    // separator is inserted, so each piece brings its own line breaks.
    MemResultHistory->setPlainText(MemResultHistory->toPlainText() + shownLines(text));
}

void TWndFindingsSelector::setInputsEnabled(bool enabled)
{
    // The apply and cancel buttons are not in this list, so after Hinzufügen the user can still
    // write or drop the pending finding.
    for (QWidget* input : std::initializer_list<QWidget*>{CbResultBarode, CbResultDescription, MemResultComment,
                                                          BtnAddResult})
        input->setEnabled(enabled);
}

void TWndFindingsSelector::BtnAddResultClick()
{
    UserManager->resetAutoLogOffDeadline();
    // The inputs stay disabled until apply or cancel, so one finding is added per opening; the
    // history then shows the text that will be written.
    setInputsEnabled(false);
    const QString added =
        selector.addPendingFinding(CbResultBarode->currentText(), MemResultComment->toPlainText());
    // With several ids the centred notice is replaced: the history is cleared, switched to the
    // left-aligned look and prefixed with a line saying the text below goes to every chosen
    // record.
    if (selector.getIds().size() > 1) {
        prepareOutputForSingleSet();
        addToHistory(QStringLiteral("Die folgende Information wird bei allen ausgewählten Datensätzen "
                                    "hinzugefügt:\r\n\r\n"));
    }
    addToHistory(added);
}

void TWndFindingsSelector::BtnApplyChangesClick()
{
    UserManager->resetAutoLogOffDeadline();
    // When nothing was added, no release is asked and nothing is written.
    if (selector.hasPendingFinding()) {
        // A refused release returns without accept, so the dialog stays open with the finding
        // still pending.
        if (!findingsUpdateAllowed())
            return;
        // Refused, the finding stays pending in the open selector for another try.
        const TLockRefusalWatch lock(*DatabaseHandler);
        // lock.refused() tells whether the failed write was refused under another program's lock;
        // it picks the message shown.
        if (!selector.writePendingFinding()) {
            showWriteRefusal(lock.refused());
            return;
        }
    }
    setInputsEnabled(true);
    accept();
}

void TWndFindingsSelector::showWriteRefusal(bool byLock)
{
    // A lock refusal gets the retry text; any other failure shows the code of the first error held
    // by ProgramErrorHandler.
    if (byLock) {
        showError(databaseRefusalText(
            true, {QStringLiteral("Der Befund wurde daher noch keinem Datensatz zugewiesen."),
                   QStringLiteral("Bitte versuchen Sie es später erneut.")}));
        return;
    }
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    showError(messageLines({QStringLiteral("Der Befund konnte nicht in der Datenbank gespeichert werden."),
                            QStringLiteral("Es wurde keinem Datensatz ein Befund zugewiesen."),
                            QStringLiteral("Der Fehlercode lautet: %1").arg(error.code)}));
}

void TWndFindingsSelector::BtnCancelOperationClick()
{
    UserManager->resetAutoLogOffDeadline();
    setInputsEnabled(true);
    reject();
}

bool TWndFindingsSelector::findingsUpdateAllowed()
{
    // With the findings password switched off in the user access configuration, every user may
    // assign findings without a release.
    if (!ConfigurationHandler->getConfiguration().userAccessConfig.findigsPassword)
        return true;
    // Older errors are cleared first, so an error left after the check comes from the release
    // itself.
    ProgramErrorHandler->clearErrors();
    // Asks for a user with findingsRight through the shared password dialog; a failure is reported
    // with access event 510 through the callback handed to the constructor.
    return askUserRelease(*UserManager, password,
                          {PasswordDialogMode::findingsRelease, findingsRight, findingsReleaseAccessEvent,
                           {QStringLiteral("Sie verfügen nicht über die notwendigen Rechte, um einen"),
                            QStringLiteral("Befund zuzuweisen!")}},
                          reportUserAccessError);
}
