#include "ui/main/FileDialogsClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/InstalledSeam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

class TQtFileDialogs : public TFileDialogs
{
public:
    std::optional<TFileChoice> choose(TFileDialogKind kind, QWidget* parent,
                                      const TFileDialogRequest& request) override
    {
        QFileDialog dialog(parent, request.title, request.initialDir);
        const bool save = kind == TFileDialogKind::Save;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        const QStringList filters = nameFiltersOf(request.filter);
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
        dialog.setDefaultSuffix(plainExtension(request.defaultExt));
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return TFileChoice{dialog.selectedFiles().front(),
                           int(std::max<qsizetype>(filters.indexOf(dialog.selectedNameFilter()), 0)) + 1};
    }
};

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
