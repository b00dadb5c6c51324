#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

class TUserManager;
class TWndTextMessage;

// One stored version of a record, as its history tells it.
struct THistoryVersion
{
    TDateTime timeCreated = 0;
    qint64 createdBy = 0;
    TDateTime timeModified = 0;
    qint64 modifiedBy = 0;
    // The record's change list against the next older version; empty for the oldest.
    QStringList changes;
};

// The record history that the user, product, instrument and result-code editors show in
// the text viewer: the versions of one record, newest first, each with who changed what.
// Creators and modifiers are named by the user manager, also from older versions of
// their own rows; an id that names nobody (0, the automatic import) is the system task, and
// one the database refused to read is told as not readable.
class TRecordHistory
{
public:
    TRecordHistory(const TUserManager& users, const QString& dateFormat, const QString& timeFormat);

    // The stored versions, newest first, each compared with the next older one.
    template <class TRecord>
    static std::vector<THistoryVersion> versionsOf(const TOwnedRecords<TRecord>& newestFirst);

    // The lines for the record named `name`; none without versions.
    QStringList buildLines(const QString& name, const std::vector<THistoryVersion>& newestFirst) const;

    // `key: "older" zu "newer"` from a change-list line made on the newer version.
    static QString changeLine(const QString& changeListLine);

    QString userName(qint64 id) const;

private:
    QString dateOf(TDateTime value) const;
    QString timeOf(TDateTime value) const;
    void addChanges(QStringList& lines, const THistoryVersion& version) const;

    const TUserManager& users;
    QString dateFormat;
    QString timeFormat;
};

template <class TRecord>
std::vector<THistoryVersion> TRecordHistory::versionsOf(const TOwnedRecords<TRecord>& newestFirst)
{
    std::vector<THistoryVersion> versions;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const TRecord& version = *newestFirst[i];
        THistoryVersion entry{
            version.TIME_CREATED, version.CREATED_BY, version.TIME_MODIFIED, version.MODIFIED_BY, {}};
        if (i + 1 < newestFirst.size())
            version.getChanges(*newestFirst[i + 1], entry.changes);
        versions.push_back(std::move(entry));
    }
    return versions;
}

// The history in the text viewer, or the error that there is none yet: a record that was
// never stored has no versions.
void showRecordHistory(TWndTextMessage& viewer, const QStringList& lines);
// The error that a record has no stored version yet.
QString noHistoryText();
// Reads a record's versions with `read`; false when the database refused them, after telling
// why: another program's lock in words of its own, any other failure by `tellFailure`.
bool readRecordHistory(const std::function<bool()>& read, const std::function<void()>& tellFailure);
