/*
 * Keeps the program's per-user settings in memory and moves them to and from a registry store.
 * loadRegistrySettings fills the product key from the default-registry file when that key is
 * missing, then reads it; the product key's reader goes on to read the configuration, report and
 * workspace subkeys. Every key passes through openKey and readKey, which collect that key's own
 * missing, not-openable and failed codes, so one bad key does not stop the next. Each save method
 * updates its group through writeKey and answers whether the collector stayed clean.
 */
#include "data/RegistryHandlerClass.h"

#include "data/ProgramErrorHandlerClass.h"
#include "platform/CommaText.h"

#include <QFileInfo>
#include <exception>

TRegistryHandler* RegistryHandler = nullptr;

namespace {

// Built once at start-up; every other key hangs off the product key, joined to it with a
// backslash.
const QString productKeyPath = TRegistryHandler::productKey.toString();
const QString localeOverrideKeyPath = TRegistryHandler::localeOverrideKey.toString();
const QString configurationKeyPath = productKeyPath + QStringLiteral("\\Configuration");
const QString reportKeyPath = productKeyPath + QStringLiteral("\\Report");
const QString workspaceKeyPath = productKeyPath + QStringLiteral("\\Workspace");

// Every code carries the class name as its context; the detail, such as a file name or a faulty
// line, is empty unless given.
void addError(int code, const QString& detail = QString())
{
    ProgramErrorHandler->addError(QStringLiteral("TRegistryHandler"), code, detail);
}

// A value that is missing where it must not be, or of another type; it ends the
// reading of its key.
struct TUnreadableValue
{
};

// The five value names match those readPlacement reads, so a saved placement reads back field for
// field.
std::vector<TRegistryWrite> placementWrites(const QString& path, const TWindowPlacement& placement)
{
    return {{path, QStringLiteral("WndTop"), TRegistryValue::ofInteger(placement.top)},
            {path, QStringLiteral("WndLeft"), TRegistryValue::ofInteger(placement.left)},
            {path, QStringLiteral("WndWidth"), TRegistryValue::ofInteger(placement.width)},
            {path, QStringLiteral("WndHeight"), TRegistryValue::ofInteger(placement.height)},
            {path, QStringLiteral("WndState"), TRegistryValue::ofInteger(placement.state)}};
}

} // namespace

// Binds one key path to the store so each read callback names only the value; a failed read throws
// TUnreadableValue, which readKey turns into the key's failed code.
class TRegistryHandler::TKeyReader
{
public:
    TKeyReader(const TRegistryStore& store, const QString& path) : store(store), path(path) {}

    // A missing string reads as empty text.
    QString readString(const QString& name) const
    {
        const auto value = store.value(path, name);
        if (!value)
            return QString();
        // A value that is present but of another type ends the key's reading, unlike a missing
        // one.
        if (value->type != TRegistryValue::Type::String)
            throw TUnreadableValue();
        return value->text;
    }

    std::int32_t readInteger(const QString& name) const
    {
        const auto value = store.value(path, name);
        // Integers have no default: a missing value ends the key's reading just as a wrong type
        // does.
        if (!value || value->type != TRegistryValue::Type::Integer)
            throw TUnreadableValue();
        return value->number;
    }

    // Field by field, so that the fields before a missing value keep what was read.
    void readPlacement(TWindowPlacement& placement) const
    {
        placement.top = readInteger(QStringLiteral("WndTop"));
        placement.left = readInteger(QStringLiteral("WndLeft"));
        placement.width = readInteger(QStringLiteral("WndWidth"));
        placement.height = readInteger(QStringLiteral("WndHeight"));
        placement.state = readInteger(QStringLiteral("WndState"));
    }

private:
    const TRegistryStore& store;
    QString path;
};

TRegistryHandler::TRegistryHandler(const TProgramFolder& programFolder, const QString& storeFileName)
    : store(storeFileName), defaultRegistryFileName(programFolder.defaultRegistryFileName()),
      programFileName(programFolder.programFileName())
{}

bool TRegistryHandler::productKeyExists() const
{
    return store.keyExists(productKeyPath);
}

bool TRegistryHandler::deleteProductKey()
{
    return store.deleteKey(productKeyPath);
}

bool TRegistryHandler::loadRegistrySettings()
{
    ProgramErrorHandler->clearErrors();
    try {
        if (!productKeyExists())
            importDefaultRegistry();
        // A failed import skips the read, so the product key's missing-key code is not added on
        // top of the import's codes.
        if (ProgramErrorHandler->succeeded())
            readKey(productKeyPath, {80201, 80202, 80203},
                    [this](const TKeyReader& r) { readProductKey(r); });
    } catch (const std::exception& e) {
        // TUnreadableValue never reaches here because readKey catches it; what() is narrow text,
        // taken in the local encoding.
        addError(80101, QString::fromLocal8Bit(e.what()));
    }
    return ProgramErrorHandler->succeeded();
}

// The values are read in this order, and an unreadable one throws out of the whole product read.
// Later values and all three subkeys are then skipped, while the fields read before it keep their
// new contents.
void TRegistryHandler::readProductKey(const TKeyReader& r)
{
    languageKeys = splitCommaText(r.readString(QStringLiteral("LanguageKeys")));
    languages = splitCommaText(r.readString(QStringLiteral("Languages")));
    const QString selected = r.readString(QStringLiteral("SelectedLanguage"));
    // The stored name is looked up without regard to case, and the first match wins; a name not in
    // the list leaves -1. Example: languages holding English and Deutsch, with SelectedLanguage
    // "deutsch", give 1.
    selectedLanguage = -1;
    for (int i = 0; i < languages.size(); ++i) {
        if (languages[i].compare(selected, Qt::CaseInsensitive) == 0) {
            selectedLanguage = i;
            break;
        }
    }
    lastUser = r.readString(QStringLiteral("LastUser"));
    helpFile = r.readString(QStringLiteral("HelpFile"));
    formatDate = r.readString(QStringLiteral("FormatDate"));
    formatTime = r.readString(QStringLiteral("FormatTime"));
    r.readPlacement(mainWindow);
    // Any nonzero integer counts as true.
    specialProfiles = r.readInteger(QStringLiteral("SpecialProfiles")) != 0;

    // Each subkey has its own readKey, so a failed subkey collects its code and the next subkey is
    // still read.
    readKey(configurationKeyPath, {80501, 80502, 80503},
            [this](const TKeyReader& key) { key.readPlacement(configurationWindow); });
    readKey(reportKeyPath, {80601, 80602, 80603}, [this](const TKeyReader& key) {
        reportLeftMargin = key.readInteger(QStringLiteral("LeftMargin"));
        reportTopMargin = key.readInteger(QStringLiteral("TopMargin"));
    });
    readKey(workspaceKeyPath, {80401, 80402, 80403}, [this](const TKeyReader& key) {
        workspaceEnabled = key.readInteger(QStringLiteral("WorkspaceEnabled")) != 0;
        workspaceName = key.readString(QStringLiteral("WorkspaceName"));
        workspacePath = key.readString(QStringLiteral("WorkspacePath"));
        key.readPlacement(workspaceWindow);
    });
}

// Existence is checked before readability, so a missing key reports only its missing code; either
// failure returns false. The method is const, yet it adds to the global collector.
bool TRegistryHandler::openKey(const QString& path, const TKeyCodes& codes) const
{
    if (!store.keyExists(path)) {
        addError(codes.missing);
        return false;
    }
    if (!store.isReadable()) {
        addError(codes.notOpenable);
        return false;
    }
    return true;
}

void TRegistryHandler::readKey(const QString& path, const TKeyCodes& codes,
                               const std::function<void(const TKeyReader&)>& read)
{
    if (!openKey(path, codes))
        return;
    try {
        read(TKeyReader(store, path));
    } catch (const TUnreadableValue&) {
        addError(codes.failed);
    }
}

// Turns the default-registry file into one batch of writes. A key line makes its key current and
// adds a write that creates the key with no value. A locale line writes parsed.text as the
// override under the program file name and makes the locale key current, so the value lines after
// it land there. Unknown and bad lines are collected and skipped, and the remaining writes are
// still saved.
void TRegistryHandler::importDefaultRegistry()
{
    QStringList lines;
    // A missing or unreadable file collects 80001 with the file name, and nothing is written.
    if (!QFileInfo::exists(defaultRegistryFileName) || !readRegFileLines(defaultRegistryFileName, lines)) {
        addError(80001, defaultRegistryFileName);
        return;
    }
    std::vector<TRegistryWrite> writes;
    QString current;
    for (const QString& line : lines) {
        const TRegLine parsed = parseRegLine(line);
        switch (parsed.kind) {
        case TRegLineKind::Empty:
            break;
        case TRegLineKind::Key:
            // The key text is appended to the product path as it stands; no separator is added
            // here.
            current = productKeyPath + parsed.text;
            writes.push_back({current, QString(), std::nullopt});
            break;
        case TRegLineKind::Locale:
            current = localeOverrideKeyPath;
            writes.push_back({current, programFileName, TRegistryValue::ofString(parsed.text)});
            break;
        case TRegLineKind::Value:
            // A value before the first key line has no key to go to.
            if (current.isEmpty())
                addError(80003, line);
            else
                writes.push_back({current, parsed.text, parsed.value});
            break;
        case TRegLineKind::UnknownLine:
            addError(80002, line);
            break;
        case TRegLineKind::BadValue:
            addError(80003, line);
            break;
        }
    }
    // One save for the whole file: a store that cannot be written gets none of it.
    if (!store.write(writes))
        addError(80304);
}

// The index is found in languages but used on languageKeys, so the two lists pair by position. An
// index past the end of languageKeys, or -1, gives empty text.
QString TRegistryHandler::getSelectedLanguageKey() const
{
    if (selectedLanguage < 0 || selectedLanguage >= languageKeys.size())
        return QString();
    return languageKeys[selectedLanguage];
}

// The store is written only when the key opens. The answer is the collector's state, so any code
// collected since the last clear also makes it false.
bool TRegistryHandler::writeKey(const QString& path, const TKeyCodes& codes,
                                const std::vector<TRegistryWrite>& writes)
{
    if (openKey(path, codes) && !store.write(writes))
        addError(codes.failed);
    return ProgramErrorHandler->succeeded();
}

bool TRegistryHandler::selectLanguage(int index)
{
    ProgramErrorHandler->clearErrors();
    if (index < 0 || index >= languages.size()) {
        addError(80701);
        return false;
    }
    // The index stays in memory even if the writes below fail.
    selectedLanguage = index;
    const TKeyCodes codes{80201, 80202, 80204};
    if (writeKey(productKeyPath, codes,
                 {{productKeyPath, QStringLiteral("SelectedLanguage"),
                   TRegistryValue::ofString(languages[index])}})) {
        // The matching language key goes to the locale override under the program file name only
        // after SelectedLanguage is saved; openKey does not check the locale key.
        const TRegistryWrite languageOverride{localeOverrideKeyPath, programFileName,
                                              TRegistryValue::ofString(getSelectedLanguageKey())};
        if (!store.write({languageOverride}))
            addError(codes.failed);
    }
    return ProgramErrorHandler->succeeded();
}

bool TRegistryHandler::saveLastUser(const QString& name)
{
    ProgramErrorHandler->clearErrors();
    // Memory is updated before the write, so a failed write leaves memory ahead of the store; the
    // placement saves below do the same.
    lastUser = name;
    return writeKey(productKeyPath, {80301, 80302, 80304},
                    {{productKeyPath, QStringLiteral("LastUser"), TRegistryValue::ofString(name)}});
}

bool TRegistryHandler::writePlacement(const QString& path, const TKeyCodes& codes,
                                      const TWindowPlacement& placement)
{
    ProgramErrorHandler->clearErrors();
    return writeKey(path, codes, placementWrites(path, placement));
}

bool TRegistryHandler::saveMainWindowPlacement(const TWindowPlacement& placement)
{
    mainWindow = placement;
    return writePlacement(productKeyPath, {80301, 80302, 80304}, placement);
}

bool TRegistryHandler::saveWorkspaceWindowPlacement(const TWindowPlacement& placement)
{
    workspaceWindow = placement;
    return writePlacement(workspaceKeyPath, {80401, 80402, 80404}, placement);
}

bool TRegistryHandler::saveConfigurationWindowPlacement(const TWindowPlacement& placement)
{
    configurationWindow = placement;
    return writePlacement(configurationKeyPath, {80501, 80502, 80504}, placement);
}

// The three workspace values are saved together, so that a failure never leaves the
// workspace enabled with the old path.
bool TRegistryHandler::writeWorkspace(bool enabled, const QString& name, const QString& path)
{
    ProgramErrorHandler->clearErrors();
    const bool written = writeKey(
        workspaceKeyPath, {80401, 80402, 80404},
        {{workspaceKeyPath, QStringLiteral("WorkspaceEnabled"), TRegistryValue::ofInteger(enabled ? 1 : 0)},
         {workspaceKeyPath, QStringLiteral("WorkspaceName"), TRegistryValue::ofString(name)},
         {workspaceKeyPath, QStringLiteral("WorkspacePath"), TRegistryValue::ofString(path)}});
    // Unlike the other save methods, memory changes only after a successful write.
    if (written) {
        workspaceEnabled = enabled;
        workspaceName = name;
        workspacePath = path;
    }
    return written;
}

bool TRegistryHandler::enableWorkspace(const QString& name, const QString& path)
{
    return writeWorkspace(true, name, path);
}

bool TRegistryHandler::disableWorkspace()
{
    // Disabling also empties the stored name and path.
    return writeWorkspace(false, QString(), QString());
}
