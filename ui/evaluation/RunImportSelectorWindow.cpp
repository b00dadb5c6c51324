/*
 * A dialog for picking run protocol files from a folder, importing them through the ASCII import
 * handler and showing each file's outcome in a numbered grid. A folder chosen in the drop-down
 * tree goes to selectFileListDirectory, which lists the folder's matching files. "Dateien
 * hinzufügen" joins the selected names to that folder and hands the paths to the
 * TRunImportFileList, which skips files it already lists and files already in the import folder.
 * The import passes the list's paths to the handler, which posts one notice per file; event()
 * routes each notice to handleImportMessage, which stores the file's state and recolours the grid.
 * The file list and the selection count grid rows from 1, while QTableWidget counts them from 0,
 * hence the ±1 at each crossing.
 */
#include "ui/evaluation/RunImportSelectorWindow.h"

#include "comm/AsciiImportHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "platform/PostedMessage.h"
#include "ui/evaluation/EvaluationGrids.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/TextMessageWindow.h"

#include <QDir>
#include <QFileSystemModel>
#include <QTreeView>

namespace {

// The height and column widths the grid is laid out for.
constexpr int gridDesignHeight = 166;
// Widths of the number, file name and status columns at gridDesignHeight; both are handed to
// scaleListGrid.
const std::vector<int> designColumnWidths = {40, 280, 100};
constexpr int treeHeight = 240;
constexpr TColor selectedRowColor = 0x97E4F9;
constexpr TColor cellColor = 0xFFFFFF;

// The patterns fillFileListView passes to QDir::entryList; only files matching them are offered
// for adding.
const QStringList protocolMasks{QStringLiteral("*.QXP"), QStringLiteral("*.VXP")};

// A read-only folder box that drops down the folder tree; the chosen folder shows in the
// box, the whole tree in the drop-down.
class TDirectoryTreeCombo : public QComboBox
{
public:
    // The model is parented to the combo, so it lives exactly as long as the box.
    explicit TDirectoryTreeCombo(QWidget* parent) : QComboBox(parent), folders(new QFileSystemModel(this))
    {
        // Folders and drives only, without "." and "..", so the tree never lists files.
        folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        // An empty root path puts the model's top level at the computer, with the drives as its
        // children.
        folders->setRootPath(QString());
        auto* tree = new QTreeView(this);
        tree->setHeaderHidden(true);
        setModel(folders);
        setView(tree);
        // QFileSystemModel also has size, type and date columns; hiding them leaves only the names
        // in the tree.
        for (int column = 1; column < folders->columnCount(); ++column)
            tree->hideColumn(column);
        tree->setMinimumHeight(treeHeight);
        // The tree's current index names the chosen folder even when that folder lies below the
        // combo's root level.
        connect(this, &QComboBox::activated, this, [this] { chosen(view()->currentIndex()); });
    }

    // A combo shows one row of its root index, so the root becomes the folder's parent and the
    // current row becomes the folder's own row. A path the model cannot resolve leaves the box as
    // it was.
    void showFolder(const QString& folder)
    {
        const QModelIndex index = folders->index(folder);
        if (!index.isValid())
            return;
        setRootModelIndex(index.parent());
        setCurrentIndex(index.row());
    }

    std::function<void(const QString&)> folderChosen;

    // Before the drop-down opens, the root is reset to the top so the whole tree shows, and the
    // current folder is then marked in that tree.
    void showPopup() override
    {
        const QModelIndex current = folders->index(currentFolder);
        setRootModelIndex(QModelIndex());
        QComboBox::showPopup();
        if (current.isValid())
            view()->setCurrentIndex(current);
    }

    // Set by selectFileListDirectory; showPopup marks this folder in the opened tree.
    QString currentFolder;

private:
    // Shows the folder in the box first, then tells the window through folderChosen, but only when
    // a handler has been set.
    void chosen(const QModelIndex& index)
    {
        const QString folder = folders->filePath(index);
        showFolder(folder);
        if (folderChosen)
            folderChosen(folder);
    }

    QFileSystemModel* folders;
};

// Called by the add, import and close buttons; it pushes the automatic log-off deadline back.
void reportUserActivity()
{
    UserManager->resetAutoLogOffDeadline();
}

} // namespace

// The controls must exist before the DPI scaling and the folder selection, because both of them
// fill those controls.
TWndRunImportSelector::TWndRunImportSelector(QWidget* parent)
    : QDialog(parent, borderWithoutIcons), statusViewer(new TWndTextMessage(this))
{
    setObjectName(QStringLiteral("WndRunImportSelector"));
    setWindowTitle(QStringLiteral("Import von Laufprotokollen"));
    setFont(formFont());
    setFixedSize(600, 414);
    createControls();
    adjustTableLayoutToDpiSetting();
    selectFileListDirectory(QDir::homePath());
}

void TWndRunImportSelector::createControls()
{
    auto* folders = placed(new TDirectoryTreeCombo(this), "LsDirTreeCombo", {8, 8, 584, 21});
    // Choosing a folder in the tree refills the file list with that folder's protocol files.
    folders->folderChosen = [this](const QString& folder) { selectFileListDirectory(folder); };
    // The member is typed as QComboBox; selectFileListDirectory casts it back to
    // TDirectoryTreeCombo.
    LsDirTreeCombo = folders;
    LsFileListView = placed(new QListWidget(this), "LsFileListView", {8, 34, 584, 196});
    LsFileListView->setViewMode(QListView::ListMode);
    LsFileListView->setFlow(QListView::TopToBottom);
    // Top-to-bottom flow with wrapping lays the names out in columns across the box.
    LsFileListView->setWrapping(true);
    LsFileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LsFileListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LsFileListView->setContextMenuPolicy(Qt::NoContextMenu);

    // minimumGridRows counts the title row, which QTableWidget keeps in its header, so the grid
    // gets one data row fewer.
    HgFileList = placed(new QTableWidget(TRunImportFileList::minimumGridRows - 1, 3, this), "HgFileList",
                        {8, 240, 446, gridDesignHeight});
    HgFileList->setHorizontalHeaderLabels(
        {QStringLiteral("Nr."), QStringLiteral("Dateiname"), QStringLiteral("Status")});
    setUpListGrid(HgFileList);

    BtnAddFilesToList =
        placedButton(this, "BtnAddFilesToList", QStringLiteral("Dateien hinzufügen"), {462, 240, 130, 25});
    BtnImportSelectedFiles =
        placedButton(this, "BtnImportSelectedFiles", QStringLiteral("Laufdaten importieren"), {462, 270, 130, 25});
    BtnImportStatusInfo =
        placedButton(this, "BtnImportStatusInfo", QStringLiteral("Information"), {462, 300, 130, 25});
    BtnCloseImportWindow =
        placedButton(this, "BtnCloseImportWindow", QStringLiteral("Schließen"), {462, 381, 130, 25});

    // Qt's row is 0-based, while HgFileListSelectCell expects grid row k to show file k - 1.
    connect(HgFileList, &QTableWidget::cellClicked, this, [this](int row, int) { HgFileListSelectCell(row + 1); });
    connect(BtnAddFilesToList, &QPushButton::clicked, this, &TWndRunImportSelector::BtnAddFilesToListClick);
    connect(BtnImportSelectedFiles, &QPushButton::clicked, this,
            &TWndRunImportSelector::BtnImportSelectedFilesClick);
    connect(BtnImportStatusInfo, &QPushButton::clicked, this, &TWndRunImportSelector::BtnImportStatusInfoClick);
    connect(BtnCloseImportWindow, &QPushButton::clicked, this,
            &TWndRunImportSelector::BtnCloseImportWindowClick);
}

int TWndRunImportSelector::execute()
{
    return showModal(*this);
}

void TWndRunImportSelector::adjustTableLayoutToDpiSetting()
{
    scaleListGrid(HgFileList, gridDesignHeight, designColumnWidths);
}

void TWndRunImportSelector::selectFileListDirectory(const QString& folder)
{
    // The folder is stored first because fillFileListView reads it from directory.
    directory = folder;
    auto* folders = static_cast<TDirectoryTreeCombo*>(LsDirTreeCombo);
    folders->currentFolder = folder;
    folders->showFolder(folder);
    fillFileListView();
}

void TWndRunImportSelector::fillFileListView()
{
    LsFileListView->clear();
    // Returns bare file names, hidden and system files included, sorted by name without regard to
    // case. BtnAddFilesToListClick joins each name to directory.
    LsFileListView->addItems(QDir(directory).entryList(protocolMasks, QDir::Files | QDir::Hidden | QDir::System,
                                                       QDir::Name | QDir::IgnoreCase));
}

void TWndRunImportSelector::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWndRunImportSelector::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

// Each showing starts with an empty list and the folder read afresh. Import stays disabled until
// files are added, and Information stays disabled until a failed row is chosen. Registering sends
// the handler's notices to this window.
void TWndRunImportSelector::FormShow()
{
    files.clear();
    fillFileListView();
    showFileList();
    BtnImportSelectedFiles->setEnabled(false);
    BtnImportStatusInfo->setEnabled(false);
    AsciiImportHandler->registerNotificationWindow(this);
}

void TWndRunImportSelector::FormHide()
{
    // Unlike FormShow, this checks the handler for null before unregistering.
    files.clear();
    if (AsciiImportHandler)
        AsciiImportHandler->unregisterNotificationWindow(this);
}

void TWndRunImportSelector::showFileList()
{
    HgFileList->clearContents();
    // gridRowCount includes the title row, which here is the header. Example: 3 files give max(4,
    // 10) = 10, so 9 rows, of which 6 stay empty; 12 files give 13, so 12 rows. Empty rows have no
    // items.
    HgFileList->setRowCount(files.gridRowCount() - 1);
    for (int index = 0; index < files.count(); ++index) {
        HgFileList->setItem(index, 0, new QTableWidgetItem(QString::number(index + 1)));
        HgFileList->setItem(index, 1, new QTableWidgetItem(files.fileName(index)));
        HgFileList->setItem(index, 2, new QTableWidgetItem(files.statusText(index)));
    }
    HgFileListChangeCellAttributes();
}

void TWndRunImportSelector::BtnAddFilesToListClick()
{
    reportUserActivity();
    const QList<QListWidgetItem*> chosen = LsFileListView->selectedItems();
    // Nothing selected: no message, and the list is unchanged.
    if (chosen.isEmpty())
        return;
    QStringList paths;
    for (const QListWidgetItem* item : chosen)
        paths << QDir(directory).filePath(item->text());
    // Files already in the run-log import folder count as imported before and are skipped, just
    // like files already listed.
    const int added = files.addFiles(paths, ConfigurationHandler->getRunLogImportDirectory());
    // A row chosen before may show another file now.
    files.clearSelection();
    BtnImportStatusInfo->setEnabled(false);
    showFileList();
    // Enabled whenever the list holds any file, even when this click added none.
    BtnImportSelectedFiles->setEnabled(files.count() > 0);
    showInformation(TRunImportFileList::addedMessage(added));
}

void TWndRunImportSelector::BtnImportSelectedFilesClick()
{
    reportUserActivity();
    // Once an import has started, this button stays disabled until files are added again or the
    // window is shown anew.
    BtnImportSelectedFiles->setEnabled(false);
    files.clearSelection();
    BtnImportStatusInfo->setEnabled(false);
    HgFileListChangeCellAttributes();
    // The notices name files by their place in the list, which a file added while the
    // import pumps messages would shift.
    BtnAddFilesToList->setEnabled(false);
    // The handler's notices arrive as posted events while this call runs; event() handles them.
    AsciiImportHandler->importFiles(files.paths());
    BtnAddFilesToList->setEnabled(true);
}

bool TWndRunImportSelector::event(QEvent* event)
{
    // Every posted message is consumed here, even one with a different msg, so none reaches
    // QDialog::event; only runImportMessage is acted on.
    if (event->type() == TPostedMessage::eventType()) {
        const auto* message = static_cast<TPostedMessage*>(event);
        if (message->msg == runImportMessage)
            handleImportMessage(message->wParam, message->lParam);
        return true;
    }
    return QDialog::event(event);
}

void TWndRunImportSelector::handleImportMessage(quint64 wParam, qint64 lParam)
{
    // Only the done notice with lParam inside the list is used. lParam is the file's place in the
    // paths given to importFiles, which is also its index in files.
    if (wParam != runImportFileDone || lParam < 0 || lParam >= files.count())
        return;
    const int index = int(lParam);
    files.setState(index, AsciiImportHandler->getImportStatus(index));
    // Only the status cell's text changes; the rest of the grid and the selection stay as they
    // are.
    if (QTableWidgetItem* status = HgFileList->item(index, 2))
        status->setText(files.statusText(index));
    HgFileListChangeCellAttributes();
}

void TWndRunImportSelector::HgFileListSelectCell(int row)
{
    if (!files.clickRow(row))
        return;
    // Information is offered only when the row now selected shows a failed file.
    BtnImportStatusInfo->setEnabled(files.selectedFileFailed());
    HgFileListChangeCellAttributes();
}

void TWndRunImportSelector::HgFileListChangeCellAttributes()
{
    // Rows run from 1 to rowCount so they can be compared with selectedRow. The selected row takes
    // the highlight colour in all three cells; otherwise the status cell shows the file's state
    // colour and the other cells stay plain. Rows without items are skipped.
    for (int row = 1; row < HgFileList->rowCount() + 1; ++row) {
        const bool selected = row == files.selectedRow();
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem* cell = HgFileList->item(row - 1, column);
            if (!cell)
                continue;
            const TColor colour =
                selected ? selectedRowColor : column == 2 ? files.statusColour(row - 1) : cellColor;
            cell->setBackground(windowsColor(colour));
        }
    }
}

void TWndRunImportSelector::BtnImportStatusInfoClick()
{
    // Repeats the button's enabled condition; the report is for file selectedRow - 1.
    if (!files.selectedFileFailed())
        return;
    statusViewer->showText(files.failureReport(files.selectedRow() - 1));
}

void TWndRunImportSelector::BtnCloseImportWindowClick()
{
    reportUserActivity();
    accept();
}
