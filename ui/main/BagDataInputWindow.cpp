/*
 * A dialog for entering sample data of one fieldbus device, bound by bus address. record() looks
 * that address up again on every use instead of keeping a pointer. Fenster_initialisieren binds
 * the address, fills the checkable sample list and shows the panel for the device's cycle step.
 * Every button and list signal runs through runGuarded with a description of the action. Entered
 * or chosen codes go through applyText to applyManualBarcode, and a refusal shows the device's
 * display text in a warning panel that shares room with the list.
 */
#include "ui/main/BagDataInputWindow.h"

#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyDataProcessing.h"
#include "data/ResultCodeManagerClass.h"
#include "platform/Windows1252.h"
#include "ui/main/BusDeviceDisplayClass.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/GuardedHandlers.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/StandardPictureLabel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>

namespace {

// One width shared by every step layout. Only the height and the positions below the panels
// change.
constexpr int clientWidth = 307;
constexpr int listTop = 28;

// Dialog height plus the vertical positions of the separator and the close button for one cycle
// step.
struct TStepLayout
{
    int height;
    int separatorTop;
    int closeTop;
};

// The separator and close-button positions equal the constructor's placements, and only the height
// shrinks from the initial 459.
constexpr TStepLayout bagStepLayout{412, 340, 350};
constexpr TStepLayout statusStepLayout{484, 415, 425};

QLabel* heading(QWidget* parent, const char* name, const char16_t* text, const QRect& geometry)
{
    QLabel* label = placedLabel(parent, name, QString::fromUtf16(text), geometry);
    label->setFont(formFont(8, QFont::Bold));
    return label;
}

// Both steps add result codes to the list lines and move the focus to the run-status box.
// layOutFor, however, switches panels only for runResult.
bool isStatusStep(qint32 step)
{
    return step == CycleStep::runResult || step == CycleStep::bagResult;
}

} // namespace

TWndBeutelInput::TWndBeutelInput(TFieldbusDeviceAccess& access, QWidget* parent)
    : QDialog(parent, borderWithoutIcons | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      fieldbus(access)
{
    setObjectName(QStringLiteral("WndBeutelInput"));
    setWindowTitle(QStringLiteral("Eingabe von Probendaten"));
    setFont(formFont());
    setFixedSize(clientWidth, 459);
    LabBeutelliste = heading(this, "LabBeutelliste", u" Vorhandene Proben", {16, 8, 276, 17});
    CbBeutelliste = placed(new QListWidget(this), "CbBeutelliste", {16, listTop, 276, listHeight});
    // itemChanged fires when a checkbox toggles. Beutelliste_ausgeben blocks it while refilling,
    // so a refill does not recompute the mask.
    connect(CbBeutelliste, &QListWidget::itemChanged, this, [this] {
        runGuarded(QStringLiteral("Auswählen der Proben"), [this] { CbBeutellisteClickCheck(); });
    });

    // The warning panel sits under a list shrunk to shortListHeight. showBarcodeError and
    // hideBarcodeError swap the two.
    PanBarcodeError = placed(new QWidget(this), "PanBarcodeError",
                             {16, listTop + shortListHeight + 2, 276, listHeight - shortListHeight - 2});
    placed(new TStandardPictureLabel(QStyle::SP_MessageBoxWarning, 32, PanBarcodeError), "ImgBarcodeError",
           {4, 6, 32, 32});
    LabBarcodeError = placedLabel(PanBarcodeError, "LabBarcodeError", {}, {40, 0, 232, 43});
    LabBarcodeError->setWordWrap(true);
    PanBarcodeError->hide();

    buildBagPanel();
    buildStatusPanel();
    BevTrenner = placed(new QFrame(this), "BevTrenner", {8, 340, 291, 2});
    BevTrenner->setFrameShape(QFrame::HLine);
    BevTrenner->setFrameShadow(QFrame::Sunken);
    BtnBeutelClose =
        placedButton(this, "BtnBeutelClose", QStringLiteral("Eingabe beenden"), {182, 350, 109, 25});
    connectClick(BtnBeutelClose, &TWndBeutelInput::BtnBeutelCloseClick,
                 QStringLiteral("Beenden der Eingabe"));
}

void TWndBeutelInput::buildBagPanel()
{
    PanBeutel = placed(new QWidget(this), "PanBeutel", {8, 212, 291, 120});
    heading(PanBeutel, "LabBeutelBearbeiten", u" Liste der Proben bearbeiten", {8, 0, 276, 17});
    placedLabel(PanBeutel, "LabNeuerBeutel", QStringLiteral("Neue Probe:"), {8, 30, 80, 17});
    EdNeuerBeutel = placed(new TAlignEdit(PanBeutel), "EdNeuerBeutel", {90, 28, 194, 21});
    connect(EdNeuerBeutel, &QLineEdit::textChanged, this, [this] {
        runGuarded(QStringLiteral("Bearbeiten der neuen Probe"), [this] { EdNeuerBeutelChange(); });
    });
    BtnBeutelDelete =
        placedButton(PanBeutel, "BtnBeutelDelete", QStringLiteral("Entfernen"), {90, 60, 94, 25});
    BtnBeutelAdd = placedButton(PanBeutel, "BtnBeutelAdd", QStringLiteral("Hinzufügen"), {190, 60, 94, 25});
    connectClick(BtnBeutelDelete, &TWndBeutelInput::BtnBeutelDeleteClick,
                 QStringLiteral("Entfernen der Proben"));
    connectClick(BtnBeutelAdd, &TWndBeutelInput::BtnBeutelAddClick, QStringLiteral("Hinzufügen der Probe"));
    PanBeutel->hide();
}

void TWndBeutelInput::buildStatusPanel()
{
    PanStatus = placed(new QWidget(this), "PanStatus", {8, 212, 291, 195});
    heading(PanStatus, "LabBeutelStatus", u" Einen Probenstatus zuweisen", {8, 0, 276, 17});
    placedLabel(PanStatus, "LabProbenstatus", QStringLiteral("Probenstatus:"), {8, 30, 80, 17});
    CbBeutelStatus = placed(new TEnhComboBox(PanStatus), "CbBeutelStatus", {90, 28, 194, 21});
    BtnBagStatDelete =
        placedButton(PanStatus, "BtnBagStatDelete", QStringLiteral("Löschen"), {90, 58, 94, 25});
    BtnBagStatAdd = placedButton(PanStatus, "BtnBagStatAdd", QStringLiteral("Zuweisen"), {190, 58, 94, 25});
    heading(PanStatus, "LabLaufStatus", u" Einen Laufstatus zuweisen", {8, 100, 276, 17});
    placedLabel(PanStatus, "LabLaufstatus", QStringLiteral("Laufstatus:"), {8, 130, 80, 17});
    CbLaufStatus = placed(new TEnhComboBox(PanStatus), "CbLaufStatus", {90, 128, 194, 21});
    BtnRunStatAdd = placedButton(PanStatus, "BtnRunStatAdd", QStringLiteral("Zuweisen"), {190, 158, 94, 25});
    connectClick(BtnBagStatDelete, &TWndBeutelInput::BtnBagStatDeleteClick,
                 QStringLiteral("Löschen des Probenstatus"));
    connectClick(BtnBagStatAdd, &TWndBeutelInput::BtnBagStatAddClick,
                 QStringLiteral("Zuweisen des Probenstatus"));
    connectClick(BtnRunStatAdd, &TWndBeutelInput::BtnRunStatAddClick,
                 QStringLiteral("Zuweisen des Laufstatus"));
    PanStatus->hide();
}

void TWndBeutelInput::connectClick(QPushButton* button, void (TWndBeutelInput::*click)(),
                                   const QString& failedAction)
{
    // The member pointer and action text are captured per button, so each click runs its handler
    // under runGuarded with its own text.
    connect(button, &QPushButton::clicked, this,
            [this, click, failedAction] { runGuarded(failedAction, [this, click] { (this->*click)(); }); });
}

tZentrifugendaten* TWndBeutelInput::record() const
{
    // Looked up afresh each time. Before any binding, or once the device is no longer found,
    // callers get nullptr and return early.
    return address ? fieldbus.find(*address) : nullptr;
}

// Binding -----------------------------------------------------------------------------------

void TWndBeutelInput::Fenster_initialisieren(const tZentrifugendaten& bound)
{
    // Stored first, because every later step reads the record through record().
    address = bound.busAddress;
    if (const TFieldbusRunLinks* links = fieldbus.runLinks()) {
        // The title changes only when run links exist and a title is produced for the configured
        // name style.
        if (const auto title = deviceWindowTitle(bound, links->configuration.systemConfig.deviceNameStyle))
            setWindowTitle(*title);
    }
    // Re-enables inputs that Fensterelemente_sperren may have locked during an earlier binding.
    setInputsEnabled(true);
    Beutelliste_ausgeben();
    hideBarcodeError();
    layOutFor(bound.cycleStep);
    Schaltflaechen_einstellen();
}

void TWndBeutelInput::layOutFor(qint32 step)
{
    const TStepLayout* layout = nullptr;
    // The bag step clears any half-typed entry and shows the editing panel.
    if (step == CycleStep::bags) {
        layout = &bagStepLayout;
        PanStatus->hide();
        EdNeuerBeutel->clear();
        PanBeutel->show();
    } else if (step == CycleStep::runResult) {
        layout = &statusStepLayout;
        PanBeutel->hide();
        QStringList bagCodes;
        QStringList runCodes;
        if (const TFieldbusRunLinks* links = fieldbus.runLinks()) {
            links->resultCodes.getBagResultBarcodes(bagCodes);
            links->resultCodes.getRunResultBarcodes(runCodes);
        }
        // Each box receives its sorted codes, with the first selected, or none (-1) when there are
        // no codes, so an empty box gives an empty currentText.
        for (auto [box, codes] : {std::pair{CbBeutelStatus, &bagCodes}, std::pair{CbLaufStatus, &runCodes}}) {
            codes->sort();
            box->clear();
            box->addItems(*codes);
            box->setCurrentIndex(codes->isEmpty() ? -1 : 0);
        }
        PanStatus->show();
    }
    // For any other step the size and the visible panels stay as they were.
    if (!layout)
        return;
    setFixedSize(clientWidth, layout->height);
    BevTrenner->move(BevTrenner->x(), layout->separatorTop);
    BtnBeutelClose->move(BtnBeutelClose->x(), layout->closeTop);
}

void TWndBeutelInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    runGuarded(QStringLiteral("Anzeigen der Probendateneingabe"), [this] {
        if (const QScreen* screen = this->screen()) {
            // Centred on the screen's full geometry, recomputed on every show.
            const QRect available = screen->geometry();
            move(available.x() + (available.width() - width()) / 2,
                 available.y() + (available.height() - height()) / 2);
        }
        const tZentrifugendaten* bound = record();
        if (!bound)
            return;
        // The focus goes to the field for the current step's first input.
        if (bound->cycleStep == CycleStep::bags)
            EdNeuerBeutel->setFocus();
        else if (isStatusStep(bound->cycleStep))
            CbLaufStatus->setFocus();
    });
}

void TWndBeutelInput::Fensterfreigabe_pruefen(std::optional<qint32> busAddress)
{
    // Called without an address, it closes for any device. Otherwise it closes only for the bound
    // one.
    if (isVisible() && (!busAddress || busAddress == address))
        BtnBeutelCloseClick();
}

void TWndBeutelInput::refreshBagList(const tZentrifugendaten& changed)
{
    // Changes to other devices, or while hidden, are ignored.
    if (!isVisible() || address != changed.busAddress)
        return;
    Beutelliste_ausgeben();
    Schaltflaechen_einstellen();
}

// List and buttons --------------------------------------------------------------------------

void TWndBeutelInput::Beutelliste_ausgeben()
{
    // Refilling unchecks everything, so the mask is reset to match.
    const QSignalBlocker quiet(CbBeutelliste);
    mask = 0;
    CbBeutelliste->clear();
    const tZentrifugendaten* bound = record();
    if (!bound)
        return;
    const tProzessdaten& run = bound->prozessdaten;
    const TFieldbusRunLinks* links = fieldbus.runLinks();
    // Capped at maxBagCount whatever bagCount says.
    for (int i = 0; i < std::min(run.bagCount, maxBagCount); ++i) {
        QString line = fromWindows1252(run.bags[std::size_t(i)]);
        if (isStatusStep(bound->cycleStep)) {
            // In status steps each line ends with " [code]", with empty brackets when the id is 0
            // or there are no run links.
            const qint64 code = run.bagResultIds[std::size_t(i)];
            line += QStringLiteral(" [") +
                    (code != 0 && links ? links->resultCodes.getBagResultBarcode(code) : QString()) + u']';
        }
        addLine(line);
    }
}

void TWndBeutelInput::addLine(const QString& text)
{
    auto* item = new QListWidgetItem(text, CbBeutelliste);
    // The item is checkable but not selectable, so checks are the only selection.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

std::vector<int> TWndBeutelInput::checkedLines() const
{
    std::vector<int> lines;
    for (int i = 0; i < CbBeutelliste->count(); ++i) {
        if (CbBeutelliste->item(i)->checkState() == Qt::Checked)
            lines.push_back(i);
    }
    return lines;
}

void TWndBeutelInput::Schaltflaechen_einstellen()
{
    // The run status can be assigned only while no bag is checked.
    const bool anyChecked = !checkedLines().empty();
    BtnBeutelAdd->setEnabled(!EdNeuerBeutel->text().isEmpty());
    BtnBeutelDelete->setEnabled(anyChecked);
    BtnRunStatAdd->setEnabled(!anyChecked);
    // Assigning needs a checked bag without a code, and deleting needs one with a code, per
    // CbBeutellisteClickCheck.
    BtnBagStatAdd->setEnabled(mask & checkedWithoutCode);
    BtnBagStatDelete->setEnabled(mask & checkedWithCode);
}

void TWndBeutelInput::CbBeutellisteClickCheck()
{
    mask = 0;
    const tZentrifugendaten* bound = record();
    for (const int line : checkedLines()) {
        // The list line equals the bag index, because lines are added in bag order from 0.
        const bool coded =
            bound && line < maxBagCount && bound->prozessdaten.bagResultIds[std::size_t(line)] != 0;
        mask |= coded ? checkedWithCode : checkedWithoutCode;
    }
    Schaltflaechen_einstellen();
}

void TWndBeutelInput::EdNeuerBeutelChange()
{
    Schaltflaechen_einstellen();
    // Typing a new code hides an earlier refusal and restores the list height.
    if (PanBarcodeError->isVisible())
        hideBarcodeError();
}

void TWndBeutelInput::showBarcodeError(const tZentrifugendaten& bound)
{
    // The list shrinks first so the panel has room, and the message is the record's display text.
    CbBeutelliste->setFixedHeight(shortListHeight);
    LabBarcodeError->setText(fromWindows1252(bound.pcDisplayText));
    PanBarcodeError->show();
}

void TWndBeutelInput::hideBarcodeError()
{
    PanBarcodeError->hide();
    CbBeutelliste->setFixedHeight(listHeight);
}

// Commands ----------------------------------------------------------------------------------

// What is typed or chosen goes through the fieldbus part's barcode checks; none when there
// is nothing to check or no device to check it for.
std::optional<bool> TWndBeutelInput::applyText(int bagIndex, const QString& text)
{
    tZentrifugendaten* bound = record();
    TFieldbusRunLinks* links = fieldbus.runLinks();
    if (text.isEmpty() || !bound || !links)
        return std::nullopt;
    // Callers pass 0 for a new bag, the list line for a bag status and -1 for the run status. The
    // text goes out in Windows-1252.
    return applyManualBarcode(*links, *bound, bagIndex, toWindows1252(text));
}

void TWndBeutelInput::BtnBeutelAddClick()
{
    const QString text = EdNeuerBeutel->text();
    const std::optional<bool> taken = applyText(0, text);
    if (!taken)
        return;
    // An accepted code is appended locally without refilling the list. A value from applyText
    // means record() was found just before, for the refusal message.
    if (*taken) {
        addLine(text);
        EdNeuerBeutel->clear();
    } else {
        showBarcodeError(*record());
    }
    Schaltflaechen_einstellen();
}

void TWndBeutelInput::BtnBeutelDeleteClick()
{
    tZentrifugendaten* bound = record();
    if (!bound)
        return;
    int removed = 0;
    for (const int line : checkedLines())
        removeBagAt(*bound, line - removed++);
    Beutelliste_ausgeben();
    Schaltflaechen_einstellen();
}

void TWndBeutelInput::BtnBagStatAddClick()
{
    const QString code = CbBeutelStatus->currentText();
    if (code.isEmpty() || !record())
        return;
    bool taken = true;
    for (const int line : checkedLines()) {
        // The loop stops at the first refusal, and a missing result counts as one. With nothing
        // checked, taken stays true and no error shows.
        taken = applyText(line, code).value_or(false);
        if (!taken)
            break;
    }
    // The list is refilled even after a partial run, so the codes applied so far are shown.
    Beutelliste_ausgeben();
    Schaltflaechen_einstellen();
    if (!taken)
        showBarcodeError(*record());
}

void TWndBeutelInput::BtnBagStatDeleteClick()
{
    tZentrifugendaten* bound = record();
    if (!bound)
        return;
    for (const int line : checkedLines())
        clearBagResultCode(*bound, line);
    Beutelliste_ausgeben();
    Schaltflaechen_einstellen();
}

void TWndBeutelInput::BtnRunStatAddClick()
{
    // The run status uses index -1. Once it is accepted, the inputs are locked.
    const std::optional<bool> taken = applyText(-1, CbLaufStatus->currentText());
    if (!taken)
        return;
    if (*taken)
        Fensterelemente_sperren();
    else
        showBarcodeError(*record());
}

// The run's result is given: the window only waits to be closed.
void TWndBeutelInput::Fensterelemente_sperren()
{
    setInputsEnabled(false);
}

void TWndBeutelInput::setInputsEnabled(bool enabled)
{
    // The close button is not in this list, so it stays usable while everything else is locked.
    for (QWidget* input : std::initializer_list<QWidget*>{CbBeutelliste, EdNeuerBeutel, BtnBeutelAdd,
                                                          BtnBeutelDelete, BtnBagStatAdd, BtnBagStatDelete,
                                                          BtnRunStatAdd, CbBeutelStatus, CbLaufStatus})
        input->setEnabled(enabled);
}

void TWndBeutelInput::BtnBeutelCloseClick()
{
    // The dialog is only hidden, so the same instance can be bound and shown again.
    hide();
}
