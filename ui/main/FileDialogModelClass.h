#pragma once

#include <QHash>
#include <QIdentityProxyModel>

class QMimeType;

// What Qt's file dialog shows of the file system, in German whatever the machine's locale:
// Qt's own file list writes the dates, the sizes ("0 bytes") and the kinds of files ("CSV
// document") in the machine's language, beside the German texts of the rest.
class TFileDialogModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The file list's columns of the sizes, the kinds and the dates the files were last
    // changed.
    static constexpr int sizeColumn = 1;
    static constexpr int typeColumn = 2;
    static constexpr int dateColumn = 3;

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The German description the system's type database gives for the type, else the
    // file name extension's "<EXT>-Datei".
    static QString germanTypeText(const QMimeType& type, const QString& suffix);

private:
    // A description read once per type: the database is a file per type.
    mutable QHash<QString, QString> typeTexts;
};
