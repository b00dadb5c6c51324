/*
 * Rewrites the display texts of a QFileSystemModel's date, size and type columns in German, and
 * passes every other role, column or source model through to the base class. Type texts come from
 * the MIME database's per-type XML files. Each is looked up once per type and suffix and then kept
 * in typeTexts.
 */
#include "ui/main/FileDialogModelClass.h"

#include "platform/DayCountDateTime.h"

#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// The type's comment for German readers in the database's file of that type
// ("<data>/mime/text/csv.xml").
QString germanComment(const QMimeType& type)
{
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        QStringLiteral("mime/") + type.name() + QStringLiteral(".xml"));
    // The first readable file with a German comment wins; an empty result sends the caller to its
    // suffix fallback.
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"comment" &&
                xml.attributes().value(QStringLiteral("xml:lang")) == u"de")
                return xml.readElementText().trimmed();
        }
    }
    return {};
}

} // namespace

QVariant TFileDialogModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
    case dateColumn: {
        const QDateTime changed = files->lastModified(file);
        if (!changed.isValid())
            return QString();
        return formatDateTime(u"dd. mmm yyyy hh:nn", fromQDateTime(changed));
    }
    case sizeColumn:
        // Folders keep the source's size text.
        if (files->isDir(file))
            break;
        return QLocale(QLocale::German, QLocale::Germany).formattedDataSize(files->size(file));
    case typeColumn: {
        if (files->isDir(file))
            break;
        const QFileInfo info = files->fileInfo(file);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        // The suffix is part of the key because the fallback text differs by suffix: one unknown
        // type gives "DAT-Datei" for one file and "BIN-Datei" for another.
        const QString key = type.name() + u'/' + info.suffix();
        auto known = typeTexts.constFind(key);
        // data is const, so the cache is mutable and is filled here the first time a key is seen.
        if (known == typeTexts.constEnd())
            known = typeTexts.insert(key, germanTypeText(type, info.suffix()));
        return *known;
    }
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

QString TFileDialogModel::germanTypeText(const QMimeType& type, const QString& suffix)
{
    if (type.isValid()) {
        if (const QString comment = germanComment(type); !comment.isEmpty())
            return comment;
    }
    // A suffix "csv" without a German comment gives "CSV-Datei"; no suffix gives "Datei".
    return suffix.isEmpty() ? QStringLiteral("Datei") : suffix.toUpper() + QStringLiteral("-Datei");
}
