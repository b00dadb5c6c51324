/*
 * Writes a list grid's rows as CSV, JSON or XML lines, or as a padded text table, and joins them
 * into file bytes. Every writer reads cells through the grid's cell function for the held row
 * numbers, in their order. The captions set the column count for CSV and print, and the keys set
 * it for JSON and XML. fileContent picks the writer and the encoding, and saveToFile hands the
 * bytes to the private-file writer.
 */
#include "ui/evaluation/TableSaveListClass.h"

#include "platform/PrivateFiles.h"
#include "platform/Windows1252.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <numeric>

// Description and pattern pairs are separated by '|', so filter 2 is JSON and filter 3 is XML, as
// formatOfFilter maps them.
const QString TTableSaveList::saveFilter =
    QStringLiteral("CSV Datei (*.csv)|*.csv|JSON Datei (*.json)|*.json|XML Datei (*.xml)|*.xml");

namespace {

// The field whose value a JSON object holds as the number it shows.
const QString bareJsonKey = QStringLiteral("id");

QString csvValue(const QString& text)
{
    // Doubling quotes keeps a quote inside the field: a"b becomes "a""b".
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
    // The round trip through the code page gives XML the same text that the Windows-1252 formats
    // hold.
    QString value = fromWindows1252(toWindows1252(text));
    // & is replaced first so that the & of &lt; and &gt; is not escaped again. Quotes can stay,
    // since the value is element content rather than an attribute.
    return value.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

QByteArray joinedLines(const QStringList& lines, bool utf8)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += (utf8 ? line.toUtf8() : toWindows1252(line)) + "\r\n";
    return bytes;
}

// The texts are shared, so that a copy of the list still reads them.
TTableGrid gridOf(TTableTexts texts)
{
    // The rows are moved into a shared pointer that the cell function captures, so copies of the
    // function share one set of rows.
    const auto rows = std::make_shared<const std::vector<QStringList>>(std::move(texts.rows));
    std::vector<int> gridRows(rows->size());
    // The rows are numbered 0 to n-1, so every text row is written in its order.
    std::iota(gridRows.begin(), gridRows.end(), 0);
    return {std::move(texts.captions), std::move(texts.keys), std::move(texts.rootName),
            [rows](int row, int column) {
                const QStringList& cells = (*rows)[std::size_t(row)];
                // A row shorter than the captions yields empty cells for the missing columns.
                return column < cells.size() ? cells[column] : QString();
            },
            std::move(gridRows)};
}

} // namespace

TSavedListFormat TTableSaveList::formatOfFilter(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return TSavedListFormat::Json;
    case 3:
        return TSavedListFormat::Xml;
    default:
        return TSavedListFormat::Csv;
    }
}

QString TTableSaveList::fileNameFor(const QString& chosen, TSavedListFormat format)
{
    // A name with any suffix is kept: "runs.txt" stays as it is, while "runs" becomes "runs.csv"
    // for CSV.
    if (!QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    switch (format) {
    case TSavedListFormat::Json:
        return chosen + QStringLiteral(".json");
    case TSavedListFormat::Xml:
        return chosen + QStringLiteral(".xml");
    default:
        return chosen + QStringLiteral(".csv");
    }
}

// grid is declared before rows, so it is built first and its gridRows can be copied here.
TTableSaveList::TTableSaveList(TTableTexts texts) : grid(gridOf(std::move(texts))), rows(grid.gridRows)
{}

TTableSaveList::TTableSaveList(TTableGrid grid, std::vector<int> rows)
    : grid(std::move(grid)), rows(std::move(rows))
{}

std::vector<QStringList> TTableSaveList::captionAndRowTexts() const
{
    // The caption line comes first, and its length sets how many cells are read from each row.
    std::vector<QStringList> lines{grid.captions};
    for (const int row : rows) {
        QStringList texts;
        for (int column = 0; column < grid.captions.size(); ++column)
            texts << grid.cellText(row, column);
        lines.push_back(texts);
    }
    return lines;
}

QStringList TTableSaveList::createCSVFileSaveList(QChar separator) const
{
    QStringList lines;
    for (const QStringList& texts : captionAndRowTexts()) {
        QStringList values;
        for (const QString& text : texts)
            values << csvValue(text);
        lines << values.join(separator);
    }
    return lines;
}

QStringList TTableSaveList::createJSNFileSaveList() const
{
    // With no rows, the output is "[" and "]" alone.
    QStringList lines{QStringLiteral("[")};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        lines << QStringLiteral("  {");
        for (int column = 0; column < grid.keys.size(); ++column) {
            const QString& key = grid.keys[column];
            const QString cell = grid.cellText(rows[index], column);
            // A cell of 42 under "id" gives "id": 42, while every other field becomes a quoted
            // string.
            QString line =
                QStringLiteral("  \"%1\": ").arg(key) + (key == bareJsonKey ? cell : jsonValue(cell));
            // A comma follows every field but the last, and the object closer works the same way,
            // so two rows end in "  }," and then "  }".
            if (column + 1 < grid.keys.size())
                line += u',';
            lines << line;
        }
        lines << (index + 1 < rows.size() ? QStringLiteral("  },") : QStringLiteral("  }"));
    }
    lines << QStringLiteral("]");
    return lines;
}

QStringList TTableSaveList::createXMLFileSaveList() const
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                      QStringLiteral("<%1>").arg(grid.rootName)};
    for (const int row : rows) {
        lines << QStringLiteral("  <entry>");
        // Element names are the keys as they stand; only the values are escaped.
        for (int column = 0; column < grid.keys.size(); ++column)
            lines << QStringLiteral("    <%1>%2</%1>")
                         .arg(grid.keys[column], xmlValue(grid.cellText(row, column)));
        lines << QStringLiteral("  </entry>");
    }
    lines << QStringLiteral("</%1>").arg(grid.rootName);
    return lines;
}

QStringList TTableSaveList::createFilePrintList() const
{
    std::vector<qsizetype> widths;
    for (int column = 0; column < grid.captions.size(); ++column) {
        // A caption "ID" and a longest cell "12345" give a width of 5, so the caption is padded to
        // "ID   ".
        qsizetype width = grid.captions[column].size();
        for (const int row : grid.gridRows)
            width = std::max(width, grid.cellText(row, column).size());
        widths.push_back(width);
    }
    QStringList lines;
    for (const QStringList& texts : captionAndRowTexts()) {
        QStringList padded;
        for (int column = 0; column < texts.size(); ++column)
            padded << texts[column].leftJustified(widths[std::size_t(column)]);
        lines << padded.join(QStringLiteral(" | "));
    }
    return lines;
}

QByteArray TTableSaveList::fileContent(TSavedListFormat format, QChar separator) const
{
    switch (format) {
    case TSavedListFormat::Json:
        return joinedLines(createJSNFileSaveList(), false);
    case TSavedListFormat::Xml:
        return joinedLines(createXMLFileSaveList(), true);
    default:
        // Any other format value writes CSV.
        return joinedLines(createCSVFileSaveList(separator), false);
    }
}

bool TTableSaveList::saveToFile(const QString& fileName, TSavedListFormat format, QChar separator) const
{
    return savePrivateFile(fileName, fileContent(format, separator));
}
