/*
 * Turns the stored versions of one record into the lines of its history text, then reads and shows
 * that history. buildLines walks the versions newest first. It names each creator or modifier
 * through userName and writes each change through changeLine. showRecordHistory puts the lines
 * into the text viewer, or shows an error when there are none. readRecordHistory runs the caller's
 * read inside a lock-refusal watch, so that another program's lock is told apart from other
 * failures.
 */
#include "ui/management/RecordHistoryClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/TextMessageWindow.h"

namespace {

// The text between the quoted fields of a change-list line.
const QString separator = QStringLiteral("\",\"");

} // namespace

TRecordHistory::TRecordHistory(const TUserManager& users, const QString& dateFormat,
                               const QString& timeFormat)
    : users(users), dateFormat(dateFormat), timeFormat(timeFormat)
{}

QString TRecordHistory::userName(qint64 id) const
{
    TUserInformation user;
    user.ID = id;
    // Id 0 is answered without any database read.
    if (id == 0)
        return QStringLiteral("Systemtask");
    // Errors are cleared before the read, so that databaseAnswered after a failed getUser tells
    // about this read only.
    ProgramErrorHandler->clearErrors();
    if (users.getUser(user))
        return user.FIRST_NAME + u' ' + user.LAST_NAME;
    // A read the database refused names nobody: least of all the system task.
    return databaseAnswered() ? QStringLiteral("Systemtask") : QStringLiteral("(nicht lesbar)");
}

QString TRecordHistory::dateOf(TDateTime value) const
{
    return formatStoredDateTime(dateFormat, value);
}

QString TRecordHistory::timeOf(TDateTime value) const
{
    return formatStoredDateTime(timeFormat, value);
}

// The line holds "key","newer","older"; values are not escaped, so a value that itself
// holds the separator is split at its first one.
QString TRecordHistory::changeLine(const QString& changeListLine)
{
    // The outer quotes are cut off first. For "Name","B","A" the inner text is Name","B","A:
    // afterKey is 4 and afterNewer is 8, which gives key Name, newer B and older A, and so Name:
    // "A" zu "B".
    const QString inner = changeListLine.mid(1, changeListLine.size() - 2);
    const qsizetype afterKey = inner.indexOf(separator);
    const qsizetype afterNewer = inner.indexOf(separator, afterKey + separator.size());
    // A line with fewer than three fields comes back unchanged.
    if (afterKey < 0 || afterNewer < 0)
        return changeListLine;
    const QString key = inner.left(afterKey);
    const QString newer = inner.mid(afterKey + separator.size(), afterNewer - afterKey - separator.size());
    const QString older = inner.mid(afterNewer + separator.size());
    return QStringLiteral("%1: \"%2\" zu \"%3\"").arg(key, older, newer);
}

void TRecordHistory::addChanges(QStringList& lines, const THistoryVersion& version) const
{
    // A version without changes adds nothing, not even the heading or the empty line before it.
    if (version.changes.isEmpty())
        return;
    lines << QString() << QStringLiteral("Änderungen am Datensatz:");
    for (const QString& change : version.changes)
        lines << changeLine(change);
}

QStringList TRecordHistory::buildLines(const QString& name,
                                       const std::vector<THistoryVersion>& newestFirst) const
{
    if (newestFirst.empty())
        return {};
    const THistoryVersion& newest = newestFirst.front();
    QStringList lines{QStringLiteral("Datensatzhistorie für: %1").arg(name), QString()};
    // A single version is both the newest and the oldest, so it is told by its creation time and
    // creator and has no change list.
    if (newestFirst.size() == 1) {
        lines << QStringLiteral("Aktueller Datensatz vom %1 um %2")
                     .arg(dateOf(newest.timeCreated), timeOf(newest.timeCreated))
              << QStringLiteral("Angelegt von: %1").arg(userName(newest.createdBy)) << QString()
              << QStringLiteral("Keine früheren Versionen in der Datenbank!");
        return lines;
    }
    lines << QStringLiteral("Aktueller Datensatz vom %1 um %2")
                 .arg(dateOf(newest.timeModified), timeOf(newest.timeModified))
          << QStringLiteral("Modifiziert von: %1").arg(userName(newest.modifiedBy));
    addChanges(lines, newest);
    // The loop skips the first and the last version. With two versions it does not run at all, and
    // only index 0 and index 1 are told.
    for (std::size_t i = 1; i + 1 < newestFirst.size(); ++i) {
        const THistoryVersion& version = newestFirst[i];
        lines << QString()
              << QStringLiteral("Vorheriger Datensatz vom %1 um %2")
                     .arg(dateOf(version.timeModified), timeOf(version.timeModified))
              << QStringLiteral("Modifiziert von: %1").arg(userName(version.modifiedBy));
        addChanges(lines, version);
    }
    // The oldest version gets no change list, because versionsOf compares each version only with
    // an older one.
    const THistoryVersion& oldest = newestFirst.back();
    lines << QString()
          << QStringLiteral("Erste Version des Datensatzes vom %1 um %2")
                 .arg(dateOf(oldest.timeCreated), timeOf(oldest.timeCreated))
          << QStringLiteral("Angelegt von: %1").arg(userName(oldest.createdBy));
    return lines;
}

QString noHistoryText()
{
    return messageLines({QStringLiteral("Für den gewählten Datensatz gibt es noch keine Einträge"),
                         QStringLiteral("in der Datenbank. Die Historie kann nur für gespeicherte"),
                         QStringLiteral("Datensätze angezeigt werden!")});
}

void showRecordHistory(TWndTextMessage& viewer, const QStringList& lines)
{
    // Empty lines mean that buildLines had no versions, so the user gets the no-history error
    // instead of an empty viewer.
    if (lines.isEmpty()) {
        showError(noHistoryText());
        return;
    }
    viewer.showText(messageLines(lines));
}

bool readRecordHistory(const std::function<bool()>& read, const std::function<void()>& tellFailure)
{
    // The watch spans the read, so that refused() tells whether this read met another program's
    // lock.
    const TLockRefusalWatch lock(*DatabaseHandler);
    if (read())
        return true;
    // Only a failure that is not a lock refusal goes to tellFailure. A refusal gets the shared
    // refusal text with the history sentence added.
    if (lock.refused())
        showError(databaseRefusalText(
            true, {QStringLiteral("Die Historie des Datensatzes kann daher im Moment nicht gelesen werden.")}));
    else
        tellFailure();
    return false;
}
