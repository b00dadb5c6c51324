#pragma once

#include "ui/main/FileDialogsClass.h"
#include "ui/management/RecordListClass.h"
#include "ui/management/ResultCodeEditorClass.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <array>
#include <memory>
#include <optional>

class TWndTextMessage;

// The modal editor of the two result-code catalogues, opened from the main window for users
// with the right to manage result codes (0x80): the run codes on the tab "Laufbefunde", the
// bag codes on the tab "Probenbefunde".  Each showing is one editing phase of the result-code
// manager over both catalogues: codes are created, copied, changed, deleted, printed as
// labels and imported from an old result-code file; "Übernehmen" stores the phase,
// "Abbrechen" discards it.
class TWndResultCodeManagement : public QDialog
{
    Q_OBJECT

public:
    enum TTab
    {
        runTab = 0,
        bagTab = 1,
    };

    explicit TWndResultCodeManagement(QWidget* parent = nullptr);
    ~TWndResultCodeManagement() override;

    // Shows the window modally: OK after "Übernehmen", Cancel after "Abbrechen" or an
    // automatic log-off.
    int execute();
    // The automatic log-off presses "Abbrechen": nothing of the phase is stored.
    void closeByAutoLogOff() { reject(); }

    TTab activeTab() const { return active; }
    // The grid's rows of the tab hold these lines in this order.
    const QStringList& listLines(TTab tab) const { return tabs[tab].list->lines; }
    // The data row (0-based) of the tab's displayed code; meaningful while highlighted.
    int selectedRow(TTab tab) const { return tabs[tab].list->selected; }
    bool isNewMode(TTab tab) const { return tabs[tab].list->newMode; }
    TWndTextMessage& textViewer() const { return *historyViewer; }

    void FormShow();
    // A click on a grid row of the active tab; false when the row cannot be chosen or the
    // displayed code cannot be left.
    bool HGRunResultListSelectCell(int row);
    bool HGBagResultListSelectCell(int row);
    void HGRunResultListChangeCellAttributes();
    void HGBagResultListChangeCellAttributes();
    // Before a tab change: false keeps the tab.
    bool PCtrlResultCodesChanging();
    void PCtrlResultCodesChange();
    void BtnResultImportClick();
    void BtnResultListBarcodeClick();
    void BtnResultNewClick();
    void BtnResultCopyClick();
    void BtnResultAddClick();
    void BtnResultStopClick();
    void BtnResultDeleteClick();
    void BtnResultHistoryClick();
    void BtnSingleResultBarcodeClick();
    void BtnOnlineHelpClick();
    void BtnCancelOperationClick();
    void BtnApplyChangesClick();

    QTabWidget* PCtrlResultCodes;
    QTableWidget* HGRunResultList;
    QTableWidget* HGBagResultList;
    QLineEdit* EdResultBarcode;
    QLineEdit* EdResultDescription;
    QPushButton* BtnResultImport;
    QPushButton* BtnResultListBarcode;
    QPushButton* BtnResultNew;
    QPushButton* BtnResultCopy;
    QPushButton* BtnResultAdd;
    QPushButton* BtnResultStop;
    QPushButton* BtnResultDelete;
    QPushButton* BtnResultHistory;
    QPushButton* BtnSingleResultBarcode;
    QPushButton* BtnOnlineHelp;
    QPushButton* BtnCancelOperation;
    QPushButton* BtnApplyChanges;

public slots:
    // Escape and the modal seam's closing end the phase as "Abbrechen" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What each catalogue's tab keeps.
    struct TCatalogueTab
    {
        std::unique_ptr<TResultCodeEditor> editor;
        QTableWidget* grid = nullptr;
        std::optional<TRecordList> list;
    };

    QTableWidget* createTab(TTab tab, const QString& caption, const char* pageName, const char* gridName);
    void createEntryFields();
    void createButtons();

    TCatalogueTab& current() { return tabs[active]; }
    void userActivity();
    // Reads the tab's working-copy lines again; keepId (when listed) becomes the selected code.
    TRecordList::TSteps listSteps(TTab tab);
    void showResultCodeEditorsList(TTab tab, qint64 keepId = 0);
    bool selectCell(TTab tab, int row);
    void setResultDataFromSelection(TTab tab);
    void showResultCodeInformation();
    TEnteredData processEnteredResultData(TTab tab);
    void processResultCodeManagerError();
    void setScreen(bool tabsEnabled, std::optional<bool> entry, bool import, bool listCommands,
                   bool newCommand, bool adding);
    void setScreenForNormalOperation();
    void setScreenForNewDataset();
    void setScreenForCopiedDataset();
    void setScreenForEmptyList();
    void beginNewMode();
    void showBarcodes(const QStringList& codes, const QStringList& labels);

    // The tab that was active when the window was last closed, for the program's run.
    static TTab lastActiveTab;

    std::array<TCatalogueTab, 2> tabs;
    TTab active = runTab;
    TWndTextMessage* historyViewer;
    TOpenDialog openDialog;
    // Set while the window switches tabs itself, so that its own change is no click.
    bool switchingTab = false;
};
