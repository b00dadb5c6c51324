#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Adds the lines of a record's change list: one line per differing field, holding the
// key, this record's value and the other record's value, each in double quotes and
// joined by commas.  Values go in as they are, without escaping, as the history windows
// expect them.  Numbers are written in decimal, flags as "0" or "1".
class TChangeListWriter
{
public:
    explicit TChangeListWriter(QStringList& list) : list(list) {}

    TChangeListWriter& change(const char* key, const QString& mine, const QString& other);
    TChangeListWriter& change(const char* key, qint64 mine, qint64 other);
    TChangeListWriter& change(const char* key, qint32 mine, qint32 other);
    TChangeListWriter& change(const char* key, quint32 mine, quint32 other);
    TChangeListWriter& change(const char* key, bool mine, bool other);
    template <typename TOther>
    TChangeListWriter& change(const char* key, TOther mine, TOther other) = delete;

    // True while no line has been added through this writer.
    bool addedNone() const { return added == 0; }

private:
    QStringList& list;
    int added = 0;
};
