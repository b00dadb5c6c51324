#include "ui/evaluation/TableSaveListClass.h"

#include "platform/Windows1252.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

const QString TTableSaveList::saveFilter =
    QStringLiteral("CSV Datei (*.csv)|*.csv|JSON Datei (*.json)|*.json|XML Datei (*.xml)|*.xml");

namespace {

// The field whose value a JSON object holds as the number it shows.
const QString bareJsonKey = QStringLiteral("id");

QString csvValue(const QString& text)
{
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString jsonValue(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            quoted += u'\\' + QString(c);
        else if (c.unicode() < 0x20)
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted + u'"';
}

QString xmlValue(const QString& text)
{
    return QString(text)
        .replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

QString cellOf(const QStringList& row, int column)
{
    return column < row.size() ? row[column] : QString();
}

QByteArray joinedLines(const QStringList& lines, bool utf8)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += (utf8 ? line.toUtf8() : toWindows1252(line)) + "\r\n";
    return bytes;
}

} // namespace

QStringList TTableSaveList::createCSVFileSaveList(QChar separator) const
{
    const auto csvLine = [&](const QStringList& texts) {
        QStringList values;
        for (int column = 0; column < table.captions.size(); ++column)
            values << csvValue(cellOf(texts, column));
        return values.join(separator);
    };
    QStringList lines{csvLine(table.captions)};
    for (const QStringList& row : table.rows)
        lines << csvLine(row);
    return lines;
}

QStringList TTableSaveList::createJSNFileSaveList() const
{
    QStringList lines{QStringLiteral("[")};
    for (std::size_t index = 0; index < table.rows.size(); ++index) {
        lines << QStringLiteral("  {");
        for (int column = 0; column < table.keys.size(); ++column) {
            const QString& key = table.keys[column];
            const QString cell = cellOf(table.rows[index], column);
            QString line = QStringLiteral("  \"%1\": ").arg(key) + (key == bareJsonKey ? cell : jsonValue(cell));
            if (column + 1 < table.keys.size())
                line += u',';
            lines << line;
        }
        lines << (index + 1 < table.rows.size() ? QStringLiteral("  },") : QStringLiteral("  }"));
    }
    lines << QStringLiteral("]");
    return lines;
}

QStringList TTableSaveList::createXMLFileSaveList() const
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                      QStringLiteral("<%1>").arg(table.rootName)};
    for (const QStringList& row : table.rows) {
        lines << QStringLiteral("  <entry>");
        for (int column = 0; column < table.keys.size(); ++column)
            lines << QStringLiteral("    <%1>%2</%1>").arg(table.keys[column], xmlValue(cellOf(row, column)));
        lines << QStringLiteral("  </entry>");
    }
    lines << QStringLiteral("</%1>").arg(table.rootName);
    return lines;
}

QStringList TTableSaveList::createFilePrintList() const
{
    std::vector<qsizetype> widths;
    for (int column = 0; column < table.captions.size(); ++column) {
        qsizetype width = table.captions[column].size();
        for (const QStringList& row : table.rows)
            width = std::max(width, cellOf(row, column).size());
        widths.push_back(width);
    }
    const auto printLine = [&](const QStringList& texts) {
        QStringList padded;
        for (int column = 0; column < table.captions.size(); ++column)
            padded << cellOf(texts, column).leftJustified(widths[std::size_t(column)]);
        return padded.join(QStringLiteral(" | "));
    };
    QStringList lines{printLine(table.captions)};
    for (const QStringList& row : table.rows)
        lines << printLine(row);
    return lines;
}

TSaveListFormat TTableSaveList::formatOf(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return TSaveListFormat::Json;
    case 3:
        return TSaveListFormat::Xml;
    default:
        return TSaveListFormat::Csv;
    }
}

QByteArray TTableSaveList::fileContent(int filterIndex, QChar separator) const
{
    switch (formatOf(filterIndex)) {
    case TSaveListFormat::Json:
        return joinedLines(createJSNFileSaveList(), false);
    case TSaveListFormat::Xml:
        return joinedLines(createXMLFileSaveList(), true);
    default:
        return joinedLines(createCSVFileSaveList(separator), false);
    }
}

QString TTableSaveList::fileNameForFilter(const QString& chosen, int filterIndex)
{
    if (!QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    switch (formatOf(filterIndex)) {
    case TSaveListFormat::Json:
        return chosen + QStringLiteral(".json");
    case TSaveListFormat::Xml:
        return chosen + QStringLiteral(".xml");
    default:
        return chosen + QStringLiteral(".csv");
    }
}

bool TTableSaveList::saveToFile(const QString& fileName, int filterIndex, QChar separator) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = fileContent(filterIndex, separator);
    return file.write(content) == content.size() && file.commit();
}
