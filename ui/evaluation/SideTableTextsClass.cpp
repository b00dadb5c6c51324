/*
 * Collects side-table codes and texts per run or bag. A hash maps each id to its place in the id
 * list, and each entry is appended to that place's string list.
 */
#include "ui/evaluation/SideTableTextsClass.h"

TSideTableTexts::TSideTableTexts(const TIdList& ids) : parts(ids.size())
{
    placeOfId.reserve(qsizetype(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        placeOfId.insert(ids[i], i);
}

QStringList* TSideTableTexts::partsOf(qint64 id)
{
    const auto found = placeOfId.constFind(id);
    return found == placeOfId.cend() ? nullptr : &parts[*found];
}

void TSideTableTexts::addCodes(const TListCodes& codes, const QString& prefix)
{
    for (const TListCode& code : codes) {
        // Entries whose owner is not among the ids are skipped.
        if (QStringList* texts = partsOf(code.ownerId))
            texts->append(prefix + QString::number(code.code));
    }
}

void TSideTableTexts::addTexts(const TListTexts& texts)
{
    for (const TListText& text : texts) {
        if (QStringList* found = partsOf(text.ownerId))
            found->append(text.text);
    }
}
