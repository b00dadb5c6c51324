#pragma once

#include "ui/evaluation/EvaluationListClass.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

// The formats of a saved list, numbered as the save dialog's filters.
enum class TSavedListFormat
{
    Csv = 1,
    Json = 2,
    Xml = 3
};

// The field key of each column of a list, in column order, and the XML element that holds
// its entries.
struct TSavedListLayout
{
    QStringList keys;
    QString rootName;
};

// Writes rows of a run evaluation list as the lines of a CSV, JSON or XML file or of a
// printed text table.  The values are the texts the grid shows.  The files are read by
// other programs: CSV and JSON are Windows-1252, XML is UTF-8, and either way a value holds
// only what Windows-1252 can (anything else became '?' on the way), lines end in CR LF and
// no byte-order mark comes first.
class TRunListWriter
{
public:
    static const TSavedListLayout& runListLayout();
    static const TSavedListLayout& bagListLayout();
    // The save dialog's filters, in the order of the formats.
    static QString saveDialogFilter();
    // The format of a save dialog filter; CSV for one that is none of them.
    static TSavedListFormat formatOfFilter(int filterIndex);
    // A chosen name without any extension gets the format's; another extension stays.
    static QString fileNameFor(const QString& chosen, TSavedListFormat format);

    // The rows are grid rows of the list, in the order they are written.
    TRunListWriter(TEvaluationList& list, std::vector<int> rows);

    void createCSVFileSaveList(QChar separator, QStringList& lines);
    void createJSNFileSaveList(const TSavedListLayout& layout, QStringList& lines);
    void createXMLFileSaveList(const TSavedListLayout& layout, QStringList& lines);
    // The columns are as wide as their caption or the longest text of any shown row,
    // whichever is longer, so that a printed selection lines up with the whole list.
    void createFilePrintList(QStringList& lines);

    // The bytes of a file of the format with these lines.
    static QByteArray fileContent(const QStringList& lines, TSavedListFormat format);
    // Replaces the file in one step, so that a failed write leaves the old one; false when
    // it cannot be written.
    bool saveList(const QString& fileName, TSavedListFormat format, const TSavedListLayout& layout,
                  QChar separator);

private:
    TEvaluationList& list;
    std::vector<int> rows;
};
