#pragma once

#include "comm/Net_type.h"
#include "ui/main/FileDialogsClass.h"
#include "ui/management/InstrumentEditorClass.h"
#include "ui/management/RecordListClass.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <optional>

class TFieldbusSearchPartners;
class TFieldbusTelegramLayer;
class TWndNetworkStatus;
class TWndSearchDevice;
class TWndTextMessage;

// What the instrument window looks at beside the managers: the program's one fieldbus
// telegram layer, which tells whether the fieldbus runs and carries the device search, the
// fieldbus centrifuge records with what the devices reported, and the network status window.
struct TInstrumentWindowLinks
{
    TFieldbusTelegramLayer& layer;
    // What the fieldbus search starts for itself where it does not run.
    TFieldbusSearchPartners& searchPartners;
    const tFieldbusDeviceList& devices;
    // Without one, "Status" shows nothing.
    TWndNetworkStatus* networkStatus = nullptr;
};

// The program's own: its fieldbus road, which must exist.
TInstrumentWindowLinks programInstrumentWindowLinks(TWndNetworkStatus* networkStatus);

// The modal editor of the centrifuges, opened from the main window for users with the right
// to manage instruments (0x10).  Each showing is one editing phase of the instrument
// manager: instruments are created, copied, changed, deleted, imported from an old
// instrument file and found on the fieldbus; "Übernehmen" stores the phase, "Abbrechen"
// discards it.  While communication runs the instruments can only be viewed, their history
// read and a clock update of the network centrifuges requested.
class TWndInstrumentManagement : public QDialog
{
    Q_OBJECT

public:
    TWndInstrumentManagement(const TInstrumentWindowLinks& links, QWidget* parent = nullptr);
    ~TWndInstrumentManagement() override;

    // Shows the window modally: OK after "Übernehmen", Cancel after "Abbrechen" or an
    // automatic log-off.
    int execute();
    // The automatic log-off presses "Abbrechen", also for an open search: nothing of the
    // phase is stored.
    void closeByAutoLogOff();

    // The grid's rows hold these lines in this order.
    const QStringList& listLines() const { return list->lines; }
    // The data row (0-based) of the displayed instrument; meaningful while highlighted.
    int selectedRow() const { return list->selected; }
    bool isNewMode() const { return list->newMode; }
    bool isReadOnly() const { return readOnly; }
    const TInstrumentEditor& editor() const { return instrumentEditor; }
    TWndTextMessage& textViewer() const { return *historyViewer; }

    void FormShow();
    // A click on a grid row; false when the row cannot be chosen or the displayed
    // instrument cannot be left.
    bool HgInstrumentListSelectCell(int row);
    void HgInstrumentListChangeCellAttributes();
    // The user chose another device type.
    void DdDeviceNameChange();
    void BtnImportClick();
    void BtnSearchClick();
    void BtnStatusClick();
    void BtnNewClick();
    void BtnCopyClick();
    void BtnAddClick();
    void BtnStopClick();
    void BtnDeleteClick();
    void BtnHistoryClick();
    void BtnSetTimeClick();
    void BtnOnlineHelpClick();
    void BtnCancelOperationClick();
    void BtnApplyChangesClick();

    QTableWidget* HgInstrumentList;
    QLineEdit* EdSerialNumber;
    QLineEdit* EdDescription;
    QComboBox* DdDeviceName;
    QFrame* PanFieldbusDevice;
    QComboBox* DdFieldbusAddress;
    QComboBox* DdOperationMode;
    QLineEdit* EdConfiguration;
    QLineEdit* EdDeviceSoftware;
    QLineEdit* EdInterfaceSoftware;
    QFrame* PanNetworkDevice;
    QLineEdit* EdNetworkAddress;
    QComboBox* DdDeviceEmulation;
    // The pending-update squares, in the order of the update flags (the user unlock has none).
    std::array<QFrame*, 11> updateIndicators{};
    QPushButton* BtnImport;
    QPushButton* BtnSearch;
    QPushButton* BtnStatus;
    QPushButton* BtnNew;
    QPushButton* BtnCopy;
    QPushButton* BtnAdd;
    QPushButton* BtnStop;
    QPushButton* BtnDelete;
    QPushButton* BtnHistory;
    QPushButton* BtnSetTime;
    QPushButton* BtnOnlineHelp;
    QPushButton* BtnCancelOperation;
    QPushButton* BtnApplyChanges;

public slots:
    // Escape and the modal seam's closing end the phase as "Abbrechen" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createEntryFields();
    QFrame* createFieldbusPanel();
    QFrame* createNetworkPanel();
    void createButtons();

    void userActivity();
    bool isCommunicationRunning() const;
    void fillDeviceTypes();
    // Reads the working copy's lines again; keepId (when listed) becomes the selected instrument.
    TRecordList::TSteps listSteps();
    void showInstrumentManagersEditorList(qint64 keepId = 0);
    void setInstrumentDataFromSelection();
    void showInstrumentInformation();
    void showInterfacePanel(bool fieldbus);
    void showInterfaceData();
    void showUpdatedEmulationList(qint64 deviceTypeId);
    void showUpdateIndicators();
    TInstrumentInputs enteredInputs() const;
    TEnteredData processEnteredInstrumentData();
    void processInstrumentManagerError();
    void enableEntryFields(bool active);
    // Which commands a screen state enables; entry std::nullopt leaves the entry fields as
    // they are.
    struct TScreen
    {
        bool grid = false;
        std::optional<bool> entry;
        bool import = false;
        bool search = false;
        bool status = false;
        bool create = false;
        bool copy = false;
        bool adding = false;
        bool remove = false;
        bool history = false;
        bool setTime = false;
    };
    void setScreen(const TScreen& screen);
    void setScreenForNormalOperation();
    void setScreenForNewDataset();
    void setScreenForCopiedDataset();
    void setScreenForEmptyList();
    void setScreenForActiveCommunication();
    void beginNewMode();
    void addFoundInstruments(TInstrumentsDataArray& found);

    TInstrumentWindowLinks links;
    TInstrumentEditor instrumentEditor;
    TWndTextMessage* historyViewer;
    TOpenDialog openDialog;
    // While the search is shown.
    TWndSearchDevice* openSearch = nullptr;
    std::optional<TRecordList> list;
    bool readOnly = false;
    bool clockRequested = false;
};
