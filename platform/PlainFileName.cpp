/*
 * Rejects any name that could leave its folder, including names with embedded NUL characters.
 */
#include "platform/PlainFileName.h"

bool isPlainFileName(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0));
}
