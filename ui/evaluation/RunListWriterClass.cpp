/*
 * Turns rows of a run or sample evaluation list into the lines of a CSV, JSON or XML file or of a
 * text table for printing, and writes such a file. The caller builds a TRunListWriter over the
 * list and the grid rows to write, then calls saveList, which picks the create method for the
 * format, turns the lines into bytes with fileContent and replaces the file. Each value is the
 * text the list gives for a cell. The static helpers map a save dialog filter index to a format
 * and add the format's extension to a chosen name.
 */
#include "ui/evaluation/RunListWriterClass.h"

#include "platform/Windows1252.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// What a value becomes on its way through Windows-1252, which every saved file keeps to.
QString inCodePage(const QString& text)
{
    // Characters outside Windows-1252 come back as they were converted, so the result holds only
    // what that code page can carry.
    return fromWindows1252(toWindows1252(text));
}

// Every field is quoted and inner quotes doubled: ab"c becomes "ab""c", so separators and quotes
// inside a value do not split it.
QString csvField(const QString& text)
{
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString jsonText(const QString& text)
{
    // Two more than the text for the surrounding quotes; escapes can still make it grow.
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            escaped += u'\\' + QString(c);
        else if (c.unicode() < 0x20)
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped + u'"';
}

QString xmlText(const QString& text)
{
    // Reduced to Windows-1252 first, although the file is UTF-8, so XML values hold the same
    // characters as the other formats.
    QString escaped = inCodePage(text);
    // The ampersand goes first; replacing it after the others would turn &lt; into &amp;lt;.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

} // namespace

const TSavedListLayout& TRunListWriter::runListLayout()
{
    // Built once on the first call; the keys are matched to columns by position, so there must be
    // at least as many keys as the list has columns.
    static const TSavedListLayout layout{{"id", "date", "time", "serialNumber", "deviceName", "program",
                                          "userName", "initialFinding", "secondFinding", "error"},
                                         QStringLiteral("runData")};
    return layout;
}

const TSavedListLayout& TRunListWriter::bagListLayout()
{
    static const TSavedListLayout layout{{"id", "barcode", "initialFinding", "secondFinding", "program",
                                          "serialNumber", "deviceName", "runId"},
                                         QStringLiteral("sampleData")};
    return layout;
}

QString TRunListWriter::saveDialogFilter()
{
    return QStringLiteral("CSV Datei (*.csv)|*.csv|JSON Datei (*.json)|*.json|XML Datei (*.xml)|*.xml");
}

TSavedListFormat TRunListWriter::formatOfFilter(int filterIndex)
{
    // Index 1 and any unknown index give CSV.
    switch (filterIndex) {
    case 2:
        return TSavedListFormat::Json;
    case 3:
        return TSavedListFormat::Xml;
    default:
        return TSavedListFormat::Csv;
    }
}

QString TRunListWriter::fileNameFor(const QString& chosen, TSavedListFormat format)
{
    // Only the file name's own suffix counts: "liste" with JSON becomes "liste.json", "liste.txt"
    // stays as it is.
    if (!QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    switch (format) {
    case TSavedListFormat::Csv:
        return chosen + QStringLiteral(".csv");
    case TSavedListFormat::Json:
        return chosen + QStringLiteral(".json");
    default:
        return chosen + QStringLiteral(".xml");
    }
}

TRunListWriter::TRunListWriter(TEvaluationList& shownList, std::vector<int> writtenRows)
    : list(shownList), rows(std::move(writtenRows))
{}

void TRunListWriter::createCSVFileSaveList(QChar separator, QStringList& lines)
{
    QStringList fields;
    // A caption line comes first, then one line per written row in the order of rows.
    for (int column = 0; column < list.columnCount(); ++column)
        fields << csvField(list.columnCaption(column));
    lines << fields.join(separator);
    for (const int row : rows) {
        fields.clear();
        for (int column = 0; column < list.columnCount(); ++column)
            fields << csvField(list.cellText(row, column));
        lines << fields.join(separator);
    }
}

void TRunListWriter::createJSNFileSaveList(const TSavedListLayout& layout, QStringList& lines)
{
    lines << QStringLiteral("[");
    // Each row is one object; every field but the last ends in a comma and every object but the
    // last closes with "},", so two rows give "  {", fields, "  },", "  {", fields, "  }".
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines << QStringLiteral("  {");
        for (int column = 0; column < list.columnCount(); ++column) {
            const QString& key = layout.keys[column];
            const QString text = list.cellText(rows[i], column);
            QString line =
                QStringLiteral("  \"%1\": ").arg(key) + (key == QStringLiteral("id") ? text : jsonText(text));
            if (column + 1 < list.columnCount())
                line += u',';
            lines << line;
        }
        lines << (i + 1 < rows.size() ? QStringLiteral("  },") : QStringLiteral("  }"));
    }
    lines << QStringLiteral("]");
}

void TRunListWriter::createXMLFileSaveList(const TSavedListLayout& layout, QStringList& lines)
{
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines << u'<' + layout.rootName + u'>';
    for (const int row : rows) {
        lines << QStringLiteral("  <entry>");
        for (int column = 0; column < list.columnCount(); ++column) {
            const QString& key = layout.keys[column];
            // The key names both the opening and the closing tag.
            lines << QStringLiteral("    <%1>%2</%1>").arg(key, xmlText(list.cellText(row, column)));
        }
        lines << QStringLiteral("  </entry>");
    }
    lines << QStringLiteral("</") + layout.rootName + u'>';
}

void TRunListWriter::createFilePrintList(QStringList& lines)
{
    std::vector<qsizetype> widths;
    for (int column = 0; column < list.columnCount(); ++column) {
        qsizetype width = list.columnCaption(column).size();
        // The width takes every shown row into account, not only those written.
        for (int row = 1; row <= list.getShownCount(); ++row)
            width = std::max(width, list.cellText(row, column).size());
        widths.push_back(width);
    }
    const auto line = [&](const std::function<QString(int)>& textOf) {
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells << textOf(column).leftJustified(widths[std::size_t(column)]);
        return cells.join(QStringLiteral(" | "));
    };
    lines << line([&](int column) { return list.columnCaption(column); });
    for (const int row : rows)
        lines << line([&](int column) { return list.cellText(row, column); });
}

QByteArray TRunListWriter::fileContent(const QStringList& lines, TSavedListFormat format)
{
    // Every line, the last one included, ends in CR LF.
    const QString text = lines.join(lineEnd) + lineEnd;
    return format == TSavedListFormat::Xml ? text.toUtf8() : toWindows1252(text);
}

bool TRunListWriter::saveList(const QString& fileName, TSavedListFormat format,
                              const TSavedListLayout& layout, QChar separator)
{
    QStringList lines;
    switch (format) {
    case TSavedListFormat::Csv:
        createCSVFileSaveList(separator, lines);
        break;
    case TSavedListFormat::Json:
        createJSNFileSaveList(layout, lines);
        break;
    case TSavedListFormat::Xml:
        createXMLFileSaveList(layout, lines);
        break;
    }
    const QByteArray content = fileContent(lines, format);
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and commit puts it in place; a failed open, a short
    // write or a failed commit each give false.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}
