#include "ui/main/FileDialogsClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/FileDialogModelClass.h"
#include "ui/main/InstalledSeam.h"
#include "ui/main/ModalDialogsClass.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace {

class TQtFileDialogs : public TFileDialogs
{
public:
    std::optional<TFileChoice> choose(TFileDialogKind kind, QWidget* parent,
                                      const TFileDialogRequest& request) override
    {
        const std::unique_ptr<QFileDialog> dialog = createFileDialog(kind, parent, request);
        // Among the modal windows, so that a log-off that closes its window closes it too.
        if (execAmongModalDialogs(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        const QStringList filters = dialog->nameFilters();
        return TFileChoice{dialog->selectedFiles().front(),
                           int(std::max<qsizetype>(filters.indexOf(dialog->selectedNameFilter()), 0)) + 1};
    }
};

// Widens the columns of the dialog's file list to what their header and the files in sight
// show, never narrowing one a person has widened; a shown dialog then grows, as far as its
// screen allows, until the list shows every column.
void fitFileListColumns(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !list->model())
        return;
    const QAbstractItemView& rows = *list;
    for (int column = 0; column < list->model()->columnCount(list->rootIndex()); ++column) {
        const int needed = std::max(rows.sizeHintForColumn(column), list->header()->sectionSizeHint(column));
        if (needed > list->columnWidth(column))
            list->setColumnWidth(column, needed);
    }
    const int hidden = list->header()->length() - list->viewport()->width();
    if (!dialog.isVisible() || hidden <= 0)
        return;
    const QRect available = dialog.screen()->availableGeometry();
    const int frame = dialog.frameGeometry().width() - dialog.width();
    dialog.resize(std::min(dialog.width() + hidden, available.width() - frame), dialog.height());
    const int overhang = dialog.frameGeometry().right() - available.right();
    if (overhang > 0)
        dialog.move(std::max(available.left(), dialog.x() - overhang), dialog.y());
}

TQtFileDialogs qtDialogs;
TInstalledSeam<TFileDialogs> seam(qtDialogs);

} // namespace

TFileDialogs& fileDialogs()
{
    return seam.get();
}

void installFileDialogs(TFileDialogs* dialogs)
{
    seam.install(dialogs);
}

// Qt's own dialog, whatever the desktop offers, so that it speaks German throughout.
std::unique_ptr<QFileDialog> createFileDialog(TFileDialogKind kind, QWidget* parent,
                                              const TFileDialogRequest& request)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.initialDir);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new TFileDialogModel(dialog.get()));
    const bool save = kind == TFileDialogKind::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = nameFiltersOf(request.filter);
    dialog->setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog->selectNameFilter(filters[request.filterIndex - 1]);
    dialog->setDefaultSuffix(plainExtension(request.defaultExt));
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    const auto fit = [shown = dialog.get()] { fitFileListColumns(*shown); };
    if (auto* files = dialog->findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, dialog.get(), fit);
    // Once shown, when the dialog knows its size: a folder may have been read before.
    QTimer::singleShot(0, dialog.get(), fit);
    return dialog;
}

QStringList nameFiltersOf(const QString& filter)
{
    // Our filters show their patterns in the caption and name them again after the '|'.
    // Qt takes the patterns from the caption's closing parentheses, so the caption's own
    // are replaced by the ones after the '|', in Qt's space-separated form.
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        filters << QString(parts[i]).remove(shownPatterns) + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

QString plainExtension(const QString& defaultExt)
{
    QString extension = defaultExt;
    if (extension.startsWith(u'*'))
        extension.remove(0, 1);
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    return extension;
}

// A dialog without a folder of its own, or whose folder is gone, starts in the data folder,
// not in whatever folder the program happens to run in.
bool TFileDialog::execute(QWidget* parent)
{
    TFileDialogRequest asked = request;
    if ((asked.initialDir.isEmpty() || !QFileInfo(asked.initialDir).isDir()) && ConfigurationHandler)
        asked.initialDir = ConfigurationHandler->getDataDirectory();
    const std::optional<TFileChoice> chosen = fileDialogs().choose(kind, parent, asked);
    if (!chosen)
        return false;
    fileName = chosen->fileName;
    filterIndex = chosen->filterIndex;
    const QString extension = plainExtension(request.defaultExt);
    if (!extension.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + extension;
    return true;
}

void showFileNotSaved(const QString& fileName)
{
    showError(messageLines({QStringLiteral("Die Datei konnte nicht gespeichert werden:"), fileName}));
}
