#pragma once

#include "platform/RegFileFormat.h"

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// One change to the store: the key, and the value to set in it (none: the key only).
struct TRegistryWrite
{
    QString path;
    QString name;
    std::optional<TRegistryValue> value;
};

// The per-user registry of the program: keys with typed values, kept in one text file in
// the registry line format (RegFileFormat.h).  Key paths are separated by backslashes
// and, like names, compared without regard to letter case; a key exists when it or a key
// below it was created.  Every change is saved at once, atomically; a change that cannot
// be saved is not made.
class TRegistryStore
{
public:
    explicit TRegistryStore(const QString& fileName);

    // $XDG_CONFIG_HOME/Kestrova/Quorlane Plus.reg
    static QString userStoreFileName();

    // A store file that exists but cannot be read hides nothing: every key counts as
    // present, none can be opened, and nothing is written over the file.
    bool isReadable() const { return readable; }
    bool keyExists(const QString& path) const;
    std::optional<TRegistryValue> value(const QString& path, const QString& name) const;

    // All or nothing; false for a text that a value line cannot hold or a failed save.
    [[nodiscard]] bool write(const std::vector<TRegistryWrite>& writes);
    [[nodiscard]] bool deleteKey(const QString& path);

private:
    using TValues = std::vector<std::pair<QString, TRegistryValue>>;
    struct TKey
    {
        QString path;
        TValues values;
    };
    using TKeys = std::map<QString, TKey>; // by the lower-case path

    static void setValue(TKey& key, const QString& name, const TRegistryValue& value);
    void load();
    [[nodiscard]] bool commit(TKeys next);

    QString fileName;
    TKeys keys;
    bool readable = true;
};
