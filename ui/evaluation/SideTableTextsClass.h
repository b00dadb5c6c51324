#pragma once

#include "data/RunSearchClass.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The side-table rows of a block of runs or bags gathered per run or bag, in the order in
// which they are added, and joined into the text of a list column.
class TSideTableTexts
{
public:
    explicit TSideTableTexts(const TIdList& ids);

    // Each code as the prefix followed by the code in decimal ("E-12").
    void addCodes(const TListCodes& codes, const QString& prefix);
    void addTexts(const TListTexts& texts);

    // By the place of the run or bag in the ids given.
    bool isEmpty(std::size_t place) const { return parts[place].isEmpty(); }
    QString joined(std::size_t place) const { return parts[place].join(QStringLiteral(", ")); }

private:
    QStringList* partsOf(qint64 id);

    QHash<qint64, std::size_t> placeOfId;
    std::vector<QStringList> parts;
};
