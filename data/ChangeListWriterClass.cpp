/*
 * Writes a change line only when the two values differ as text; every numeric overload turns its
 * values into decimal text and ends in the string overload, so the counter behind addedNone rises
 * once per written line.
 */
#include "data/ChangeListWriterClass.h"

TChangeListWriter& TChangeListWriter::change(const char* key, const QString& mine, const QString& other)
{
    if (mine != other) {
        const QLatin1String separator("\",\"");
        // Key Speed with 10 and 12 gives the line "Speed","10","12".
        list.append(QLatin1Char('"') + QLatin1String(key) + separator + mine + separator + other +
                    QLatin1Char('"'));
        ++added;
    }
    return *this;
}

TChangeListWriter& TChangeListWriter::change(const char* key, qint64 mine, qint64 other)
{
    return change(key, QString::number(mine), QString::number(other));
}

TChangeListWriter& TChangeListWriter::change(const char* key, qint32 mine, qint32 other)
{
    return change(key, qint64(mine), qint64(other));
}

TChangeListWriter& TChangeListWriter::change(const char* key, quint32 mine, quint32 other)
{
    return change(key, QString::number(mine), QString::number(other));
}

TChangeListWriter& TChangeListWriter::change(const char* key, bool mine, bool other)
{
    return change(key, qint32(mine ? 1 : 0), qint32(other ? 1 : 0));
}
