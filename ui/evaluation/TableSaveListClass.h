#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

// The texts of a list grid as its saved and printed forms take them: the column captions,
// one field key per column, the XML root element and the rows' cell texts in the order
// they are written.
struct TTableTexts
{
    QStringList captions;
    QStringList keys;
    QString rootName;
    std::vector<QStringList> rows;
};

// The formats of a saved list, numbered as the save dialog's filters.
enum class TSaveListFormat
{
    Csv = 1,
    Json = 2,
    Xml = 3
};

// A list grid saved as CSV, JSON or XML, or printed as a plain text table.  CSV and JSON
// are written in the 8-bit code page, XML in UTF-8; every line ends with CR LF.  Values
// are escaped for their format, so a cell cannot break a field or a line.
class TTableSaveList
{
public:
    // The save dialog's filters, in the order of TSaveListFormat.
    static const QString saveFilter;

    explicit TTableSaveList(TTableTexts texts) : table(std::move(texts)) {}

    QStringList createCSVFileSaveList(QChar separator) const;
    QStringList createJSNFileSaveList() const;
    QStringList createXMLFileSaveList() const;
    // Each column padded to the longest of its caption and cells, " | " between columns.
    QStringList createFilePrintList() const;

    // The file's bytes in the format of the filter index; the CSV separator is given.
    QByteArray fileContent(int filterIndex, QChar separator) const;
    // The filter's extension is added to a name that has none; another one stays as typed.
    static QString fileNameForFilter(const QString& chosen, int filterIndex);
    // Replaces the file as a whole or leaves it as it was.
    bool saveToFile(const QString& fileName, int filterIndex, QChar separator) const;

private:
    static TSaveListFormat formatOf(int filterIndex);

    TTableTexts table;
};
