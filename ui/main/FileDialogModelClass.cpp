#include "ui/main/FileDialogModelClass.h"

#include "platform/DayCountDateTime.h"

#include <QFileSystemModel>

QVariant TFileDialogModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || index.column() != dateColumn || !files)
        return QIdentityProxyModel::data(index, role);
    const QDateTime changed = files->lastModified(mapToSource(index));
    if (!changed.isValid())
        return QString();
    return formatDateTime(u"dd. mmm yyyy hh:nn", fromQDateTime(changed));
}
