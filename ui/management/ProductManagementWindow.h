#pragma once

#include "ui/main/FileDialogsClass.h"
#include "ui/management/ProductEditorClass.h"
#include "ui/management/ProductSetValuesClass.h"
#include "ui/management/RecordListClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

class TAlignEdit;
class TColorComboBoxEx;
class TWndTextMessage;

// The modal editor of the products (processing programs), opened from the main window for
// users with the right to manage products (0x40).  Each showing is one editing phase of the
// product manager: it lists the products of the working copy, creates, copies, changes and
// deletes them, sets their centrifuge set-up, colour, set values (also step runs) and
// tolerance limits, shows a product's history, prints product barcodes and imports an old
// product file into an empty list.  "Übernehmen" stores the phase, "Abbrechen" discards it.
class TWndProductManagement : public QDialog
{
    Q_OBJECT

public:
    explicit TWndProductManagement(QWidget* parent = nullptr);

    // Shows the window modally: OK after "Übernehmen", Cancel after "Abbrechen" or an
    // automatic log-off.
    int execute();
    // The automatic log-off presses "Abbrechen": nothing of the phase is stored.
    void closeByAutoLogOff() { reject(); }

    const QStringList& listLines() const { return list->lines; }
    int selectedRow() const { return list->selected; }
    bool isNewMode() const { return list->newMode; }
    int shownStep() const { return stepIndex; }
    int activeLimitsSection() const { return activeSection; }
    // The input that shows a wrong value, while it blinks.
    QWidget* blinkingInput() const { return errorTimer.isActive() ? blinkingEdit : nullptr; }
    const TProductInformation& editedProduct() const { return editor->editedCopy(); }
    TWndTextMessage& textViewer() const { return *historyViewer; }

    void FormShow();
    bool HGProductListSelectCell(int row);
    void HGProductListChangeCellAttributes();
    void CbCentrifugeChange();
    void CbEmulationChange();
    void CbRotorChange();
    void CbBucketChange();
    void BtnProductImportClick();
    void BtnProductListBarcodeClick();
    void BtnProductNewClick();
    void BtnProductCopyClick();
    void BtnProductAddClick();
    void BtnProductStopClick();
    void BtnProductHistoryClick();
    void BtnProductDeleteClick();
    void BtnSingleProductBarcodeClick();
    void BtnOnlineHelpClick();
    void BtnCancelOperationClick();
    void BtnApplyChangesClick();
    // The set-value panel.
    void CbSlowStartClick();
    void CbSlowStopClick();
    void CbBrakeOffClick();
    void CbSpeedSelectChange();
    void EdSpeedInputKey();
    void CbTimeSelectChange();
    void BtnCreateSteprunClick();
    void BtnPreviousStepClick();
    void BtnNextStepClick();
    void BtnAddStepClick();
    void BtnRemoveStepClick();
    // The tolerance sections on the profile picture.
    void ImgProfileBackMouseMove(const QPoint& position);
    void SectionMouseMove();
    void SectionClick(int section);
    void FrameTimeoutTimer();
    void ErrorTimerTimer();

    QTableWidget* HGProductList;
    QPushButton* BtnProductImport;
    QPushButton* BtnProductListBarcode;
    QLineEdit* EdBarcode;
    QLineEdit* EdScreenName;
    QLineEdit* EdDescription;
    TColorComboBoxEx* CbColor;
    QComboBox* CbCentrifuge;
    QComboBox* CbEmulation;
    QComboBox* CbRotor;
    QComboBox* CbBucket;
    QPushButton* BtnProductNew;
    QPushButton* BtnProductCopy;
    QPushButton* BtnProductAdd;
    QPushButton* BtnProductStop;
    QPushButton* BtnProductDelete;
    QPushButton* BtnProductHistory;
    QPushButton* BtnSingleProductBarcode;
    QPushButton* BtnOnlineHelp;
    QPushButton* BtnCancelOperation;
    QPushButton* BtnApplyChanges;

    QWidget* PanSetValues;
    QLabel* LabAcceleration;
    QCheckBox* CbSlowStart;
    TAlignEdit* EdAcceleration;
    QLabel* LabDeceleration;
    QCheckBox* CbSlowStop;
    TAlignEdit* EdDeceleration;
    QComboBox* CbSpeedSelect;
    TAlignEdit* EdSpeedRpm;
    TAlignEdit* EdSpeedRcf;
    QComboBox* CbTimeSelect;
    TAlignEdit* EdRunTime;
    TAlignEdit* EdAceValue;
    QLabel* LabTimerOption;
    QComboBox* CbTimerOption;
    QLabel* LabDelay;
    TAlignEdit* EdDelay;
    QLabel* LabTemperature;
    TAlignEdit* EdTemperature;
    QLabel* LabDeltaTemp;
    TAlignEdit* EdDeltaTemp;
    QCheckBox* CbBrakeOff;
    TAlignEdit* EdBrakeOff;
    QWidget* PanMeridaneSingleRun;
    QPushButton* BtnCreateSteprun;
    QWidget* PanMeridaneStepRun;
    QLabel* LabStepNumber;
    QPushButton* BtnPreviousStep;
    QPushButton* BtnNextStep;
    QPushButton* BtnAddStep;
    QPushButton* BtnRemoveStep;
    QWidget* PanNoSettingsAvailable;
    QLabel* LabNoSettings;

    QWidget* ImgProfileBack;
    std::array<QWidget*, 9> ImgSections{};
    std::array<QWidget*, 9> PanSections{};
    QWidget* GbAceDeviation;
    // The limit inputs in the order of their codes 1 to 24.
    std::array<TAlignEdit*, TProductSetValues::limitCount> EdLimits{};

public slots:
    // Escape and the modal seam's closing end the phase as "Abbrechen" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createListArea();
    void createIdentityInputs();
    void createCommandButtons();
    void createSetValuePanel();
    void createStepPanels();
    void createLimitsPanel();
    void createLimitSection(QWidget* parent, int section, const QString& header, const QString& unit,
                            std::initializer_list<int> codes, bool withRelative);
    TAlignEdit* addValueEdit(QWidget* parent, const char* name, int left, int top);

    void userActivity();
    void fillDeviceTypeList();
    TRecordList::TSteps listSteps();
    void showProductManagersEditorList(qint64 keepId = 0);
    void setSelectionForNewProduct(const QString& barcode);
    void setProductDataFromSelection();
    void processProductManagerError();
    TProductIdentityInputs identityInputs() const;
    TEnteredData processEnteredProductData();
    void showProductInformation();
    QString buildNameOfDisplayedProduct() const;
    void fillList(QComboBox* list, const QStringList& names);
    void setNewDropDownListState(QComboBox* list);
    void setNewColorListState();
    void takeChosenSetup();
    void setScreen(bool grid, std::optional<bool> inputs, bool listCommands, bool newCommand, bool importCommand,
                   bool adding);
    void setScreenForNewDataset();
    void setScreenForCopiedDataset();
    void setScreenForEmptyList();
    void setScreenForNormalOperation();
    void beginNewMode();
    void showBarcodes(const QStringList& codes, const QStringList& labels);

    // The set-value and limit panels.
    void configureSetValuePanel();
    void adjustSetValuePanel();
    void showProductSettings();
    void refreshShownStep();
    void adjustProductSetValues();
    void showProductLimits();
    TSetValueInputs enteredSettings() const;
    bool processEnteredProductSettings();
    bool productSettingsAreValid();
    bool productStepRunDataIsValid();
    bool processEnteredProductLimits();
    // The shown step read and tested before another step is shown.
    bool readShownStep();
    void showSettingsErrorInput(int code);
    void showLimitsErrorInput(int code);
    void blink(QWidget* edit);
    void setProfileOptionForStepRun(bool rising);
    void showSpeedEdit();
    void showTimeEdit();
    void initializeLimitsSelector();
    void resetLimitsSelector(bool locked);
    void activateLimitsSection(int section);
    void showHighlight(int section, bool shown);

    std::optional<TProductEditor> editor;
    std::optional<TProductSetValues> setValues;
    TWndTextMessage* historyViewer;
    TOpenDialog openDialog;
    std::optional<TRecordList> list;
    bool deviceTypesFilled = false;
    int stepIndex = 0;

    // Limits selector.
    std::array<QRect, 9> sectionFrames{};
    int hoveredSection = 0;
    int activeSection = 0;
    bool selectorLocked = false;
    QTimer frameTimer;

    // Blinking of a wrong input.
    QTimer errorTimer;
    QWidget* blinkingEdit = nullptr;
    int errorTicks = 0;
};
