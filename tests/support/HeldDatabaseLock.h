#pragma once

#include "data/SqliteConnectionClass.h"

#include <QString>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

// Another connection holding a database's lock, on a thread of its own, until the end of
// the object: by default its write lock, as a second installation on a shared workspace or
// a backup tool holds it (BEGIN IMMEDIATE: others still read but no one writes); or the lock
// that keeps readers out too, as the sqlite3 tool's BEGIN EXCLUSIVE or a writer in the
// middle of its commit holds it; or a reader's, in the middle of its read transaction, which
// lets another writer begin but not commit.
class THeldDatabaseLock
{
public:
    enum class TKind
    {
        Write,
        Exclusive,
        Read
    };

    explicit THeldDatabaseLock(const QString& databaseFile, TKind kind = TKind::Write)
    {
        std::promise<bool> taken;
        held = taken.get_future().share();
        holder = std::thread([this, databaseFile, kind, taken = std::move(taken)]() mutable {
            TSqliteConnection connection;
            const bool locked = connection.open(databaseFile, TSqliteConnection::OpenMode::ReadWrite) &&
                                connection.execute(beginText(kind)) &&
                                (kind != TKind::Read || readSomething(connection));
            taken.set_value(locked);
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return letGo; });
            // The lock only held the others off; closing the connection ends it all the same.
            if (locked)
                static_cast<void>(connection.execute(QStringLiteral("ROLLBACK")));
        });
        held.wait();
    }
    ~THeldDatabaseLock()
    {
        {
            const std::lock_guard lock(mutex);
            letGo = true;
        }
        released.notify_all();
        holder.join();
    }
    THeldDatabaseLock(const THeldDatabaseLock&) = delete;
    THeldDatabaseLock& operator=(const THeldDatabaseLock&) = delete;

    // Whether the lock was taken (by the time the object was made).
    bool isHeld() const { return held.get(); }

private:
    static QString beginText(TKind kind)
    {
        switch (kind) {
        case TKind::Write:
            return QStringLiteral("BEGIN IMMEDIATE");
        case TKind::Exclusive:
            return QStringLiteral("BEGIN EXCLUSIVE");
        case TKind::Read:
            break;
        }
        return QStringLiteral("BEGIN");
    }
    // A deferred transaction takes its read lock with its first read and keeps it.
    static bool readSomething(TSqliteConnection& connection)
    {
        TResultTable rows;
        return connection.query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, rows);
    }

    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    std::shared_future<bool> held;
    std::thread holder;
};
