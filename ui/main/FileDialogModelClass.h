#pragma once

#include <QIdentityProxyModel>

// What Qt's file dialog shows of the file system, with the dates in German whatever the
// machine's locale: Qt's own file list writes them in the machine's (English month names
// on a machine without a German locale), beside the German texts of the rest.
class TFileDialogModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The file list's column of the dates the files were last changed.
    static constexpr int dateColumn = 3;

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
