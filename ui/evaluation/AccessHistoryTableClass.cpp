/*
 * Holds the access-history search. search asks the manager to load the period, then copies its
 * lines and splits each into five cells, which cellText, saveList and the window's grid read. The
 * raw lines stay beside the cells because only they keep the trailing mark that isFailure checks.
 * The failure check comes before clear, which is how a failed query keeps the previous rows.
 */
#include "ui/evaluation/AccessHistoryTableClass.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/CommaText.h"

namespace {

constexpr int periodDays = 30;

const char16_t* const captions[] = {u"ID", u"Datum", u"Uhrzeit", u"Anwender/Identifikation", u"Meldung"};

// The items after the message are the mark; a line without a message has fewer items.
QStringList cellsOf(const QString& line)
{
    QStringList items = splitCommaText(line);
    // Pads short lines with empty cells and cuts longer ones to five, which drops the mark: a line
    // of six items keeps only its first five.
    items.resize(TAccessHistoryTable::ColumnCount);
    return items;
}

} // namespace

TAccessHistoryTable::TAccessHistoryTable(TAccessHistoryManager& manager, const TClock& clock)
    : manager(manager), searchPeriod(clock.now() - periodDays, clock.now())
{}

QString TAccessHistoryTable::columnCaption(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf16(captions[column]) : QString();
}

TListLoad TAccessHistoryTable::search()
{
    const bool found = manager.loadAccessHistory(searchPeriod.getStart(), searchPeriod.getEnd());
    // No rows found while the error handler reports success is an empty period, not a failure.
    if (!found && !ProgramErrorHandler->succeeded())
        return TListLoad::Failed;
    clear();
    manager.getAccessHistoryLines(loadedLines);
    for (const QString& line : loadedLines)
        cells.push_back(cellsOf(line));
    return cells.empty() ? TListLoad::NoRows : TListLoad::Rows;
}

void TAccessHistoryTable::clear()
{
    loadedLines.clear();
    cells.clear();
}

QString TAccessHistoryTable::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QString();
    return cells[std::size_t(row)][column];
}

bool TAccessHistoryTable::isFailure(int row) const
{
    return row >= 0 && row < loadedLines.size() && loadedLines[row].endsWith(u'+');
}

TTableSaveList TAccessHistoryTable::saveList() const
{
    TTableTexts texts;
    for (int column = 0; column < ColumnCount; ++column)
        texts.captions << columnCaption(column);
    texts.keys = {QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("user"),
                  QStringLiteral("message")};
    texts.rootName = QStringLiteral("accessHistory");
    texts.rows = cells;
    return TTableSaveList(std::move(texts));
}
