/*
 * Keeps the whole per-user registry in memory as a map from lower-case key path to the key's
 * spelling and its ordered values; the constructor fills it once from the store file. Reads go
 * only to the map. Each change is made on a copy of the map, which commit() writes out through a
 * QSaveFile and adopts only after that succeeds, so map and file agree after every call. A file
 * that exists but cannot be read sets readable to false: every key then counts as present and
 * every commit refuses.
 */
#include "platform/RegistryStore.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString normalizedPath(const QString& path)
{
    // Drops empty segments, so leading, trailing and doubled backslashes vanish:
    // "\Software\\Kestrova\" becomes "Software\Kestrova".
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString lookupKey(const QString& path)
{
    return normalizedPath(path).toLower();
}

} // namespace

TRegistryStore::TRegistryStore(const QString& fileName) : fileName(fileName)
{
    load();
}

QString TRegistryStore::userStoreFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Kestrova/Quorlane Plus.reg"));
}

void TRegistryStore::load()
{
    // A missing file is an empty store that stays readable, so the first write creates it.
    if (!QFileInfo::exists(fileName))
        return;
    QStringList lines;
    // On a read failure lines stays empty, so the map stays empty too.
    readable = readRegFileLines(fileName, lines);
    TKey* current = nullptr;
    for (const QString& line : lines) {
        const TRegLine parsed = parseRegLine(line);
        if (parsed.kind == TRegLineKind::Key) {
            const QString path = normalizedPath(parsed.text);
            // A key line with an empty path drops the values after it until the next key line, as
            // do values before any key line; a repeated key merges into the first, keeping its
            // spelling.
            current =
                path.isEmpty() ? nullptr : &keys.try_emplace(path.toLower(), TKey{path, {}}).first->second;
        } else if (parsed.kind == TRegLineKind::Value && current) {
            // A repeated value name replaces the earlier value but keeps the first name's
            // spelling.
            setValue(*current, parsed.text, parsed.value);
        }
    }
}

bool TRegistryStore::keyExists(const QString& path) const
{
    if (!readable)
        return true;
    const QString wanted = lookupKey(path);
    if (keys.contains(wanted))
        return true;
    const QString below = wanted + u'\\';
    // The map is sorted, so every path below the key follows "key\" directly; the first entry at
    // or after it decides. Example: with only "a\b" stored, keyExists("A") finds "a\b" and returns
    // true.
    const auto it = keys.lower_bound(below);
    return it != keys.end() && it->first.startsWith(below);
}

std::optional<TRegistryValue> TRegistryStore::value(const QString& path, const QString& name) const
{
    const auto key = keys.find(lookupKey(path));
    if (key == keys.end())
        return std::nullopt;
    for (const auto& [valueName, value] : key->second.values) {
        if (valueName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void TRegistryStore::setValue(TKey& key, const QString& name, const TRegistryValue& value)
{
    for (auto& [valueName, stored] : key.values) {
        if (valueName.compare(name, Qt::CaseInsensitive) == 0) {
            stored = value;
            return;
        }
    }
    key.values.emplace_back(name, value);
}

bool TRegistryStore::write(const std::vector<TRegistryWrite>& writes)
{
    // Changes go to a copy, so a rejected entry or a failed save leaves the map untouched.
    TKeys next = keys;
    for (const TRegistryWrite& change : writes) {
        const QString path = normalizedPath(change.path);
        // A single empty path refuses the whole batch.
        if (path.isEmpty())
            return false;
        TKey& key = next.try_emplace(path.toLower(), TKey{path, {}}).first->second;
        // A write without a value only creates the key.
        if (!change.value)
            continue;
        if (!isStorableValue(change.name, *change.value))
            return false;
        setValue(key, change.name, *change.value);
    }
    return commit(std::move(next));
}

bool TRegistryStore::deleteKey(const QString& path)
{
    const QString wanted = lookupKey(path);
    TKeys next = keys;
    std::erase_if(next, [&](const auto& entry) {
        // Removes the key and every key below it; the file is rewritten even when nothing matched.
        return entry.first == wanted || entry.first.startsWith(wanted + u'\\');
    });
    return commit(std::move(next));
}

bool TRegistryStore::commit(TKeys next)
{
    if (!readable)
        return false;
    QStringList lines;
    // Keys are written in the order of their lower-case paths, each followed by an empty line, in
    // the format load() reads back.
    for (const auto& [lookup, key] : next) {
        lines << formatKeyLine(key.path);
        for (const auto& [name, value] : key.values)
            lines << formatValueLine(name, value);
        lines << QString();
    }
    // It holds the last log-on name and the workspace path: the user's alone.
    QSaveFile file(fileName);
    // The folder is made private first; QSaveFile writes a temporary file and replaces the store
    // only on commit().
    if (!makePrivatePath(QFileInfo(fileName).absolutePath()) || !openPrivate(file, QIODevice::WriteOnly) ||
        file.write(lines.join(u'\n').toUtf8()) < 0 || !file.commit())
        return false;
    // Adopted only after the file is in place.
    keys = std::move(next);
    return true;
}
