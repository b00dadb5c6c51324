/*
 * Runs the searches of run evaluation against the database through the run and bag lists, which
 * share one search period. Run searches and bag searches by period build their filter from the
 * held dates. The cross-loads take the ids in one list's tab rows as the filter of the other list.
 * Filter lists are read straight from the database handler.
 */
#include "ui/evaluation/RunSearchManagerClass.h"

#include <QSet>
#include <algorithm>

namespace {

const QString allEntries = QStringLiteral("<alle>");
// The product that stands for "no product given" is no choice for a filter.
const QString noneProduct = QStringLiteral("none");

} // namespace

TRunSearchManager::TRunSearchManager(TDatabaseHandler& handler, const TClock& clock)
    : database(handler), dates(clock.now(), clock.now()), runList(handler), bagList(handler)
{}

TListLoad TRunSearchManager::searchRuns()
{
    return runList.loadNewRunsTableFromDatabase(period());
}

TListLoad TRunSearchManager::searchBags(const QString& barcodeText)
{
    // Any barcode text wins, and the period is then ignored.
    if (!barcodeText.isEmpty())
        return bagList.loadNewBagsTableByBarcode(barcodeText);
    return bagList.loadNewBagsTableFromDatabase(period());
}

TListLoad TRunSearchManager::loadBagsOfRunsOfTab()
{
    return bagList.loadNewBagsTableFromDatabase(TRunSearch::runIds(runList.idsOfTab()));
}

TListLoad TRunSearchManager::loadRunsOfBagsOfTab()
{
    return runList.loadNewRunsTableFromDatabase(TRunSearch::runIds(bagList.runIdsOfTab()));
}

std::optional<QStringList> TRunSearchManager::filterList(TFilterTextColumn column)
{
    QStringList texts;
    if (!database.queryFilterTexts(column, texts))
        return std::nullopt;
    // Going through a set drops duplicates but leaves no defined order, which the sort below
    // restores.
    texts = QSet<QString>(texts.begin(), texts.end()).values();
    // Only the product column drops "none", and it is matched without case, so "None" and "NONE"
    // go too.
    if (column == TFilterTextColumn::ProductScreenName)
        texts.removeIf(
            [](const QString& text) { return text.compare(noneProduct, Qt::CaseInsensitive) == 0; });
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Texts that are equal but for case fall back to the exact comparison, so "ABC" comes
        // before "abc" and the order never depends on the set.
        return order != 0 ? order < 0 : a < b;
    });
    // "<alle>" is prepended after sorting so that it always stays first.
    texts.prepend(allEntries);
    return texts;
}

void TRunSearchManager::releaseTables()
{
    runList.releaseTable();
    bagList.releaseTable();
}
