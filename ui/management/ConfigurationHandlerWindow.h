#pragma once

#include "data/ProgramConfigurationClass.h"
#include "ui/main/FileDialogsClass.h"
#include "ui/management/ConfigurationTreeClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>

class TFieldbusPortSearch;

// The modal dialog "Konfiguration Datenerfassung" in which an administrator edits the
// program options.  It works on a copy of the configuration in memory; only "Übernehmen",
// after the entry checks, hands the copy to the configuration handler, which saves it and
// sets off what the changes require.  Each page can be seen by everyone and changed only
// under its right.
class TWndConfigurationHandler : public QDialog
{
    Q_OBJECT

public:
    explicit TWndConfigurationHandler(QWidget* parent = nullptr);
    ~TWndConfigurationHandler() override;

    // Shows the window modally: OK after "Übernehmen", Cancel after "Abbrechen".
    int execute();
    // The automatic log-off closes the window as "Abbrechen" does.
    void closeByAutoLogOff() { BtnCfgCancelClick(); }

    // The search for the fieldbus interface's serial port, with the progress window it
    // shows; without one "Automatisch einrichten" stays disabled.
    void setPortSearch(TFieldbusPortSearch* search);
    // Opens the help page at a topic; the system's browser unless a test puts its own in.
    std::function<void(const QUrl& page)> openHelp;

    // The copy being edited while the window is shown; nullptr while it is hidden.
    TProgramConfiguration* workingCopy() const { return working.get(); }
    int selectedNode() const { return selected; }
    // The special barcodes that "Barcode" hands to the label window, with their texts.
    void collectSpecialBarcodes(QStringList& codes, QStringList& texts) const;
    // -1 for all rows, else the row (1 to 11).
    int specialBarcodeSelection() const { return specialSelection; }

    void FormShow();
    void FormHide();
    void selectNode(int node);
    void initializeConfigWindow();
    void storeConfigurationData();
    bool checkEnteredData();
    void BtnCfgHilfeClick();
    void BtnCfgCancelClick();
    void BtnCfgAcceptClick();

    // General page.
    void initializePortList(const TProgramConfiguration& configuration);
    void DdOptPortChange(int index);
    void PmListeResetClick();
    void BtnPortSearchClick();
    // Log-on page.
    void QuickSetClick(int tag);
    void LabCfgSystemUserQuickClick(const QPoint& globalPosition);
    // Error page.
    void TsListSelectChange(int tab);
    void BtnErrorLockClick(bool tick);
    // Bag-barcode page.
    void RbBclBagsOption(int tag);
    void BtnBclBagsRegExpClick();
    void BtnBclBagsDirClick();
    // Special-barcode page; rows count from 1, 0 is the title row.
    void HGBclSonderCodeEnterRow(int row);
    void HGBclSonderCodeFixedCellClick(int row);
    void removeTableSelector();
    void BtnBclSonderClick();
    // Run-log and export pages.
    void chooseRunLogFolder(const QString& folder);
    void chooseExportFolder(const QString& folder);
    void BtnDateinamentest(int tag);
    void CbCfgExportContentClick(int row);
    void DdCfgExportFeldChange(int field);
    void BtnCfgExportAddClick();
    void BtnCfgExportDeleteClick();
    void BtnCfgExportQueryClick();
    void BtnCfgExportAddCloseClick();
    void PanCfgExportFileClick();

    QLabel* PanCfgDetailSelect;
    QTreeWidget* TvCfgDetailSelect;
    QLabel* PanCfgDetailHeader;
    QStackedWidget* PanCfgPages;
    QPushButton* BtnCfgHilfe;
    QPushButton* BtnCfgCancel;
    QPushButton* BtnCfgAccept;
    // The pages, by TConfigurationPage.
    std::array<QWidget*, configurationPageCount> pages{};

    QComboBox* DdOptSprache;
    QComboBox* DdOptPort;
    QMenu* PmPortList;
    QAction* PmListeReset;
    QPushButton* BtnPortSearch;
    QTimeEdit* DtSchichtende;
    QCheckBox* CbCfgWindowChar;
    QLineEdit* EdCfgDezimalChar;
    QLineEdit* EdCfgListenChar;
    QComboBox* CbCfgDeviceIdent;
    QCheckBox* CbCfgSystemAutostart;
    QCheckBox* CbCfgAutoTimeAdjustment;

    QComboBox* CbCfgSystemPswLength;
    QComboBox* CbCfgSystemPswValid;
    QComboBox* CbCfgSystemPswFail;
    QCheckBox* CbComplexPassword;
    QCheckBox* CbCfgSystemLogOut;
    QSpinBox* SeCfgSystemLogOutTime;
    QCheckBox* CbCfgSystemLogOutWarn;
    QCheckBox* CbPasswordInputForFindings;
    QCheckBox* CbReportFailedLogOn;
    QCheckBox* CbShowLastUserName;
    QCheckBox* CbLockUserPermanently;
    QLabel* LabCfgSystemUserQuick;
    QMenu* QuickSetPopUp;

    QComboBox* CbCfgDevicePinLength;
    QComboBox* CbCfgDevicePinValid;
    QComboBox* CbCfgDevicePinFail;

    QCheckBox* CbRequestLoadingUser;
    QCheckBox* CbRequestUnloadingUser;
    QCheckBox* CbRequestStatusInfo;
    QCheckBox* CbRequestUserPin;
    QCheckBox* CbCfgAblaufCheckTemp;
    QCheckBox* CbCfgAblaufRepeat;
    QSpinBox* SeCfgAblaufRepeatTime;
    QLabel* ImgCfgProcessFlow;

    QCheckBox* CbCfgAblaufLockAktiv;
    QListWidget* CbCfgAblaufLock;
    QTabBar* TsListSelect;
    QListWidget* CbCfgLegacyLock;
    QListWidget* CbCfgDeviceLock;
    QPushButton* BtnCheckError;
    QPushButton* BtnUncheckError;

    QCheckBox* CbBclUserHideCode;

    // By tag: registered bags, ISBT 128, syntax, length, no check.
    std::array<QRadioButton*, 5> RbBclBags{};
    QWidget* PanBclBagsTabData;
    QLabel* DlBclBagsDir;
    QPushButton* BtnBclBagsDir;
    QWidget* PanBclBagsSyntax;
    QLineEdit* EdBclBagsRegExp;
    QPushButton* BtnBclBagsRegExp;
    QWidget* PanBclBagsCharCount;
    QLineEdit* EdBclBagsCharCount;

    QTableWidget* HGBclSonderCode;
    QPushButton* BtnBclSonder;

    QCheckBox* CbCfgLaufDateiEnable;
    QLabel* DlCfgLaufDateiVerzeichnis;
    QPushButton* BtnCfgLaufDateiVerzeichnis;
    QTreeView* DtCfgLaufDateiDirTree;
    QLineEdit* EdCfgLaufDateiName;
    QPushButton* BtnCfgLaufDateiTest;
    QCheckBox* CbCfgLaufSubDir;
    QComboBox* DdCfgLaufSubDir;
    QComboBox* DdCfgLaufZeit;
    QComboBox* DdCfgLaufWerte;

    QCheckBox* CbCfgExportEnable;
    QLabel* DlCfgExportVerzeichnis;
    QPushButton* BtnCfgExportVerzeichnis;
    QTreeView* DtCfgExportDirTree;
    QLineEdit* EdCfgExportDatei;
    QPushButton* BtnCfgExportTest;
    QComboBox* DdCfgExportFeld;
    QLineEdit* EdCfgExportHeader;
    QPushButton* BtnCfgExportAdd;
    QPushButton* BtnCfgExportDelete;
    QPushButton* BtnCfgExportQuery;
    QListWidget* CbCfgExportContent;
    QWidget* PanCfgExportAdd;
    QLabel* LabCfgExportAdd1;
    QLabel* LabCfgExportAdd2;
    QLineEdit* EdCfgExportAdd1;
    QLineEdit* EdCfgExportAdd2;
    QPushButton* BtnCfgExportAddClose;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    QWidget* addPage(TConfigurationPage page, const char* name);
    void buildGeneralPage();
    void buildLogOnPage();
    void buildDeviceAccessPage();
    void buildProcessPage();
    void buildErrorPage();
    void buildUserBarcodePage();
    void buildBagBarcodePage();
    void buildSpecialBarcodePage();
    void buildRunLogPage();
    void buildExportPage();
    QTreeView* folderTree(QWidget* page, const char* name, const QRect& geometry,
                          const std::function<void(const QString&)>& choose);
    // A plain option: changes report activity and nothing else.
    void watchPlainOptions(const QList<QWidget*>& controls);
    // A change handler that recomputes enabling: nothing while the pages load.
    void watchEnablingOption(QCheckBox* box, void (TWndConfigurationHandler::*enable)());

    void resetUserLogOffTimer();
    void reportActivity();

    void loadSystemPages(const TProgramConfiguration& configuration);
    void loadDevicePages(const TProgramConfiguration& configuration);
    void loadErrorPage(const TFlowControlConfig& flow);
    void loadBarcodePages(const TBarcodeConfig& codes);
    void loadFilePages(const TProgramConfiguration& configuration);
    void storeSystemPages(TProgramConfiguration& configuration) const;
    void storeDevicePages(TProgramConfiguration& configuration) const;
    void storeBarcodePages(TBarcodeConfig& codes) const;
    void storeFilePages(TProgramConfiguration& configuration) const;
    void enablePagesByRights();

    void enableSystemConfigOptions();
    void enableUserConfigOptions();
    void enableFlowControlConfigOptions();
    void CbFlowControlOptionsClick();
    void enableErrorHandlingConfigOptions();
    void enableActiveRunLogFileOptions();
    void enableActiveExportFileOptions();

    void layOutBagOptions();
    void showBagScheduleFile(const QString& path);
    void paintSpecialBarcodeRows();
    void showFolder(QLabel* label, QString& folder, const QString& chosen);
    void toggleFolderTree(QTreeView* tree, const QString& folder);

    void showSelectedExportFields();
    void Sondereingabe_anzeigen();
    int Einfuegeposition_bestimmen() const;

    std::unique_ptr<TProgramConfiguration> working;
    TFieldbusPortSearch* portSearch = nullptr;
    bool loading = false;
    int selected = 0;
    int languageAtShow = -1;
    int specialSelection = -1;
    // The column of the export list in hand, -1 for none.
    int exportCurrent = -1;
    QString bagSchedulePath;
    QString runLogFolder;
    QString exportFolder;
    QFileSystemModel* folders;
    TOpenDialog bagScheduleDialog;
};
