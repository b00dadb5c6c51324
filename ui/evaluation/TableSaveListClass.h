#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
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

// A list grid read cell by cell while it is written, so that a long list is not copied:
// its captions, one field key per column, the XML root element, the text of a cell and
// every data row of the grid in grid order.
struct TTableGrid
{
    QStringList captions;
    QStringList keys;
    QString rootName;
    std::function<QString(int row, int column)> cellText;
    std::vector<int> gridRows;
};

// The formats of a saved list, numbered as the save dialog's filters.
enum class TSavedListFormat
{
    Csv = 1,
    Json = 2,
    Xml = 3
};

// A list grid saved as CSV, JSON or XML, or printed as a plain text table.  The files are
// read by other programs: CSV and JSON are Windows-1252, XML is UTF-8, every line ends
// with CR LF and no byte-order mark comes first.  Values are escaped for their format, so
// a cell cannot break a field or a line.  Grid texts count as texts of the 8-bit code
// page: a character Windows-1252 lacks is '?' in every format, XML included.
class TTableSaveList
{
public:
    // The save dialog's filters, in the order of TSavedListFormat.
    static const QString saveFilter;
    // CSV for a filter that is none of them.
    static TSavedListFormat formatOfFilter(int filterIndex);
    // A chosen name without any extension gets the format's; another extension stays.
    static QString fileNameFor(const QString& chosen, TSavedListFormat format);

    // Every row of the texts, in their order.
    explicit TTableSaveList(TTableTexts texts);
    // The rows of the grid given, in that order; what the grid reads its cells from must
    // outlive the list.
    TTableSaveList(TTableGrid grid, std::vector<int> rows);

    QStringList createCSVFileSaveList(QChar separator) const;
    QStringList createJSNFileSaveList() const;
    QStringList createXMLFileSaveList() const;
    // Each column as wide as its caption or its longest text in any row of the grid,
    // written or not, so that a printed selection lines up with the whole list; " | "
    // between columns.
    QStringList createFilePrintList() const;

    // The file's bytes in the format; the CSV separator is given.
    QByteArray fileContent(TSavedListFormat format, QChar separator) const;
    // Replaces the file in one step, so that a failed write leaves the old one; false when
    // it cannot be written.  The file is the user's alone (0600), as every file the program
    // writes.
    [[nodiscard]] bool saveToFile(const QString& fileName, TSavedListFormat format, QChar separator) const;

private:
    // The captions first, then the cells of each row written, every column of the grid.
    std::vector<QStringList> captionAndRowTexts() const;

    TTableGrid grid;
    std::vector<int> rows;
};
