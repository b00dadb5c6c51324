/*
 * A modal dialog that runs a fieldbus device search through TFieldbusDeviceSearch and lists each
 * found bus address with its type name. BtnStartSearchClick calls the search directly: it reports
 * each address it checks to the status label and gives the search a callback that returns
 * stopRequested. Stop, Escape and the automatic log-off only set flags that the running search and
 * the code after it read. After a confirmation, accepting turns the found devices into instruments
 * through buildInstruments, and FormShow resets the state on each showing.
 */
#include "ui/management/SearchDeviceWindow.h"

#include "data/SetupManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/management/RecordGridClass.h"

namespace {

constexpr int clientWidth = 330;
constexpr int clientHeight = 388;
// The grid always has one row for each bus address up to lastAddress, whether it is filled or not.
constexpr int gridRows = TFieldbusDeviceSearch::lastAddress;

} // namespace

TWndSearchDevice::TWndSearchDevice(TFieldbusTelegramLayer& layer, TFieldbusSearchPartners& partners,
                                   QWidget* parent)
    : QDialog(parent, borderWithoutIcons),
      search(layer, partners, [](int interfaceCode) {
          // The interface code becomes a character by counting up from '0', so 3 is looked up as
          // '3'.
          return SetupManager->getDeviceTypeNameByInterfaceCode(QChar(u'0' + interfaceCode));
      })
{
    setObjectName(QStringLiteral("WndSearchDevice"));
    setWindowTitle(QStringLiteral("Zentrifugensuche"));
    setFont(formFont());
    setFixedSize(clientWidth, clientHeight);
    HgSearchGrid =
        TRecordGrid::create(this, "HgSearchGrid", {8, 8, 314, 280},
                            {QStringLiteral("Busadresse"), QStringLiteral("Zentrifugentyp")}, {90}, gridRows);
    LabSearchStatus = placedLabel(this, "LabSearchStatus", {}, {8, 296, 314, 17});
    BtnStartSearch = placedButton(this, "BtnStartSearch", QStringLiteral("Suche starten"), {8, 320, 152, 25});
    BtnStopSearch = placedButton(this, "BtnStopSearch", QStringLiteral("Suche abbrechen"), {170, 320, 152, 25});
    BtnSearchAccept =
        placedButton(this, "BtnSearchAccept", QStringLiteral("Suchergebnis übernehmen"), {8, 354, 152, 25});
    BtnSearchDiscard =
        placedButton(this, "BtnSearchDiscard", QStringLiteral("Suchergebnis verwerfen"), {170, 354, 152, 25});
    connect(BtnStartSearch, &QPushButton::clicked, this, &TWndSearchDevice::BtnStartSearchClick);
    connect(BtnStopSearch, &QPushButton::clicked, this, &TWndSearchDevice::BtnStopSearchClick);
    connect(BtnSearchAccept, &QPushButton::clicked, this, &TWndSearchDevice::BtnSearchAcceptClick);
    connect(BtnSearchDiscard, &QPushButton::clicked, this, &TWndSearchDevice::BtnSearchDiscardClick);
}

int TWndSearchDevice::execute()
{
    return showModal(*this);
}

void TWndSearchDevice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWndSearchDevice::FormShow()
{
    closeAfterSearch = false;
    found.clear();
    instruments.clear();
    // The grid is emptied but keeps its gridRows rows, and only starting and discarding are
    // offered.
    TRecordGrid::showRows(*HgSearchGrid, {}, gridRows);
    Freigaben_setzen(startBit | discardBit);
    LabSearchStatus->setText(QStringLiteral("Suchvorgang nicht gestartet"));
}

void TWndSearchDevice::Freigaben_setzen(int buttons)
{
    // Each button is enabled when its bit is set, so 0 disables all four.
    BtnStartSearch->setEnabled(buttons & startBit);
    BtnStopSearch->setEnabled(buttons & stopBit);
    BtnSearchAccept->setEnabled(buttons & acceptBit);
    BtnSearchDiscard->setEnabled(buttons & discardBit);
}

void TWndSearchDevice::BtnStartSearchClick()
{
    Freigaben_setzen(stopBit);
    stopRequested = false;
    // While searching is set, reject asks for a stop rather than closing the dialog.
    searching = true;
    found = search.search(
        [this](int address) {
            LabSearchStatus->setText(QStringLiteral("Prüfe Zentrifugenadresse %1").arg(address));
        },
        [this] { return stopRequested; });
    searching = false;
    QList<QStringList> rows;
    for (const TFoundDevice& device : found)
        rows << QStringList{QString::number(device.address), device.typeName};
    TRecordGrid::showRows(*HgSearchGrid, rows, gridRows);
    // "Suchergebnis übernehmen" is offered only when something was found.
    Freigaben_setzen(found.empty() ? startBit | discardBit : startBit | acceptBit | discardBit);
    LabSearchStatus->setText(QStringLiteral("Suchvorgang abgeschlossen"));
    // An automatic log-off during the search closes the dialog once the search has returned,
    // without any message.
    if (closeAfterSearch) {
        QDialog::reject();
        return;
    }
    // A search that the user stopped reports nothing, even when it found nothing.
    if (found.empty() && !stopRequested)
        reportNothingFound();
}

void TWndSearchDevice::reportNothingFound()
{
    // When the interface gave no answer, the message points at its connections; otherwise it
    // points at the devices.
    if (!search.interfaceAnswered())
        showInformation(messageLines({QStringLiteral("Die Suche hat keine Zentrifuge gefunden, da das Feldbus-Interface"),
                                      QStringLiteral("nicht geantwortet hat. Bitte prüfen Sie die Anschlüsse und die"),
                                      QStringLiteral("Spannungsversorgung des Interfaces.")}));
    else
        showInformation(messageLines({QStringLiteral("Die Suche hat keine Zentrifuge gefunden: An keiner Busadresse"),
                                      QStringLiteral("hat eine Zentrifuge geantwortet. Bitte prüfen Sie, ob die"),
                                      QStringLiteral("Zentrifugen eingeschaltet und am Bus angeschlossen sind.")}));
}

void TWndSearchDevice::BtnStopSearchClick()
{
    // All buttons stay disabled until the running search returns and BtnStartSearchClick enables
    // them again.
    Freigaben_setzen(0);
    stopRequested = true;
}

void TWndSearchDevice::closeByAutoLogOff()
{
    // The flag covers a running search: reject then only asks for a stop, and the search's caller
    // closes the dialog afterwards.
    closeAfterSearch = true;
    reject();
}

void TWndSearchDevice::reject()
{
    // Escape during a search stops it instead of closing the dialog.
    if (searching) {
        BtnStopSearchClick();
        return;
    }
    QDialog::reject();
}

void TWndSearchDevice::BtnSearchAcceptClick()
{
    const QString question =
        messageLines({QStringLiteral("Die Software wird jetzt die gefundenen Zentrifugen zur"),
                      QStringLiteral("Liste vorhandener Zentrifugen hinzufügen. Ist eine der"),
                      QStringLiteral("gefundenen Busadressen bereits verwendet, so wird diese"),
                      QStringLiteral("Zentrifuge nicht hinzugefügt.")});
    // Cancelling the confirmation closes the dialog without taking the result.
    if (askConfirmation(question, TMessageButtons::OkCancel) != TMessageAnswer::Ok) {
        QDialog::reject();
        return;
    }
    Suchergebnis_auswerten();
    // The check follows the conversion, so the warning refers to the devices just added.
    if (search.unknownTypeFound())
        showWarning(messageLines({QStringLiteral("Bei der Suche wurden Zentrifugen mit der allgemeinen"),
                                  QStringLiteral("Gerätekennung gefunden. Diese Zentrifugen sind jetzt"),
                                  QStringLiteral("als Velocor K4 angemeldet. Bitte prüfen Sie die"),
                                  QStringLiteral("Einstellungen und passen Sie diese bei Bedarf an!")}));
    accept();
}

void TWndSearchDevice::BtnSearchDiscardClick()
{
    QDialog::reject();
}

void TWndSearchDevice::Suchergebnis_auswerten()
{
    TFieldbusDeviceSearch::buildInstruments(found, *SetupManager, instruments);
}
