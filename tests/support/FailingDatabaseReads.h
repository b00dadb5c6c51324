#pragma once

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

// Reads of a database that fail with an I/O error while an object of this class lives, as
// reads of a file on a shared workspace fail when its server stops answering.  SQLite reads
// through a layer of the test's own over its file layer, which refuses every read while
// asked to; only connections opened after installLayer() read through it, so a test opens
// the program's database again after installing it.
class TFailingDatabaseReads
{
public:
    TFailingDatabaseReads() { failing = true; }
    ~TFailingDatabaseReads() { failing = false; }
    TFailingDatabaseReads(const TFailingDatabaseReads&) = delete;
    TFailingDatabaseReads& operator=(const TFailingDatabaseReads&) = delete;

    // SQLite's default from then on, for the rest of the test program; it reads as the layer
    // below it while no object lives.
    static bool installLayer()
    {
        const std::lock_guard lock(mutex);
        if (below)
            return true;
        below = sqlite3_vfs_find(nullptr);
        if (!below)
            return false;
        layer = *below;
        layer.zName = "failing-reads";
        layer.pNext = nullptr;
        layer.xOpen = &open;
        return sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
    }

private:
    // A file opened below gets the same methods but for its reads.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int result = below->xOpen(below, name, file, flags, outFlags);
        if (result == SQLITE_OK && file->pMethods)
            file->pMethods = layered(file->pMethods);
        return result;
    }

    static const sqlite3_io_methods* layered(const sqlite3_io_methods* methods)
    {
        const std::lock_guard lock(mutex);
        std::unique_ptr<sqlite3_io_methods>& own = layeredMethods[methods];
        if (!own) {
            own = std::make_unique<sqlite3_io_methods>(*methods);
            own->xRead = &read;
            belowMethods[own.get()] = methods;
        }
        return own.get();
    }

    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
    {
        if (failing)
            return SQLITE_IOERR_READ;
        const sqlite3_io_methods* methods = nullptr;
        {
            const std::lock_guard lock(mutex);
            methods = belowMethods[file->pMethods];
        }
        return methods->xRead(file, buffer, amount, offset);
    }

    static inline std::atomic<bool> failing{false};
    static inline std::mutex mutex;
    static inline sqlite3_vfs* below = nullptr;
    static inline sqlite3_vfs layer{};
    static inline std::map<const sqlite3_io_methods*, std::unique_ptr<sqlite3_io_methods>> layeredMethods;
    static inline std::map<const sqlite3_io_methods*, const sqlite3_io_methods*> belowMethods;
};
