/*
 * Reads and writes the program options as a JSON file, and converts between stored values and the
 * configuration window's list indexes and minutes. One template, visitConfiguration, names every
 * section and key in file order. TConfigurationWriter walks it to build the text, and
 * TConfigurationReader with TSectionReader walks it to fill the fields. Loading removes a
 * byte-order mark and turns every line end into CR LF before parsing; text that does not parse
 * changes nothing, and a value that cannot be read ends only its own section. Saving builds the
 * whole text first and replaces the file through QSaveFile.
 */
#include "data/ProgramConfigurationClass.h"

#include "data/SimpleJsonClass.h"
#include "platform/PrivateFiles.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <initializer_list>

namespace {

// The choice lists of the configuration window: a choice's index is the position of its value
// here, so passwordValidMonths 6 is index 3 and setting index 3 stores 6.
constexpr std::array<std::int32_t, 5> passwordValidMonthsList = {1200, 1, 3, 6, 12};
constexpr std::array<std::int32_t, 3> maxEntriesList = {0, 3, 5};
constexpr std::array<std::int32_t, 5> userPinValidMonthsList = {0, 1, 3, 6, 12};

// The configuration window sets the restart time-out with this factor, not 1/1440, which
// is why 14 minutes are stored as 00:13:59; stored files carry such values.
constexpr double restartMinuteFactor = 0.000694444;

// Returns the value's position, or 0 when the value is not in the list, so an unknown stored value
// shows as the first choice (for example 2 in maxEntriesList gives 0).
template <std::size_t N>
int listIndex(const std::array<std::int32_t, N>& list, std::int32_t value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    return found == list.end() ? 0 : int(found - list.begin());
}

// Whether a list keeps its entries when the file's array is empty.
enum class EmptyList
{
    // Keep leaves the current entries, such as the nine default ports, when the file holds an
    // empty array; Replace empties the list.
    Keep,
    Replace
};

// The keys of every section in file order, walked by the writer and by the reader alike
// so that the two cannot drift apart.
template <class Visitor, class Configuration>
void visitConfiguration(Visitor& v, Configuration& c)
{
    // The keys are looked up by these exact spellings, so renaming one makes files already stored
    // lose that value on reading, since an absent key leaves the field at its default.
    v.section("TUserAccessConfig", c.userAccessConfig, [](auto& f, auto& s) {
        f.value("minPasswordLength", s.minPasswordLength);
        f.value("passwordValidMonths", s.passwordValidMonths);
        f.value("complexPassword", s.complexPassword);
        f.value("maxFailedLogOn", s.maxFailedLogOn);
        f.value("autoLogOffEnabled", s.autoLogOffEnabled);
        f.time("autoLogOffDelay", s.autoLogOffDelay);
        f.value("autoLogOffWarning", s.autoLogOffWarning);
        f.value("findigsPassword", s.findigsPassword);
        f.value("reportFailedLogOn", s.reportFailedLogOn);
        f.value("showLastUserName", s.showLastUserName);
        f.value("lockUserPermanently", s.lockUserPermanently);
        f.time("userLockOutTime", s.userLockOutTime);
    });
    v.section("TUserImportConfig", c.userImportConfig, [](auto& f, auto& s) {
        f.value("initialized", s.initialized);
        f.value("activated", s.activated);
        f.value("directory", s.directory);
        f.value("fileName", s.fileName);
        f.dateTime("lastImport", s.lastImport);
        f.value("defaultPin", s.defaultPin);
        f.value("defaultAccessLevel", s.defaultAccessLevel);
    });
    v.section("TSystemConfig", c.systemConfig, [](auto& f, auto& s) {
        // Keep, so a file with empty port arrays still has the COM 1 to COM 9 entries set up by
        // the constructor.
        f.list("portNames", s.portNames, EmptyList::Keep);
        f.list("portNumbers", s.portNumbers, EmptyList::Keep);
        f.value("activePort", s.activePort);
        f.value("comAutostart", s.comAutostart);
        f.value("displayStyle", s.displayStyle);
        f.value("deviceNameStyle", s.deviceNameStyle);
        f.time("shiftChange", s.shiftChange);
        f.value("useWinSeparator", s.useWinSeparator);
        f.value("decimalSeparator", s.decimalSeparator);
        f.value("listSeparator", s.listSeparator);
        f.value("autoTimeAdjustment", s.autoTimeAdjustment);
        f.value("lastDstInformation", s.lastDstInformation);
    });
    v.section("TFlowControlConfig", c.flowControlConfig, [](auto& f, auto& s) {
        f.value("logLoadingUser", s.logLoadingUser);
        f.value("logUnloadingUser", s.logUnloadingUser);
        f.value("logStatusInfo", s.logStatusInfo);
        f.value("requestUserPin", s.requestUserPin);
        f.value("checkTemperature", s.checkTemperature);
        f.value("restartEnabled", s.restartEnabled);
        f.time("restartTimeout", s.restartTimeout);
        f.value("lockAfterError", s.lockAfterError);
        f.list("lockEventsForLegacy", s.lockEventsForLegacy, EmptyList::Replace);
        f.list("lockEventsForDevice", s.lockEventsForDevice, EmptyList::Replace);
        // A fixed-size array: the reader fills at most runReviewCount entries and never changes
        // the array's length.
        f.fixedList("lockEventsForReview", s.lockEventsForReview);
    });
    v.section("TDeviceAccessConfig", c.deviceAccessConfig, [](auto& f, auto& s) {
        f.value("minUserPinLength", s.minUserPinLength);
        f.value("userPinValidMonths", s.userPinValidMonths);
        f.value("maxAllowedPinEntries", s.maxAllowedPinEntries);
    });
    v.section("TBarcodeConfig", c.barcodeConfig, [](auto& f, auto& s) {
        f.value("hideUserBarcode", s.hideUserBarcode);
        f.value("dontCheckBagCode", s.dontCheckBagCode);
        f.value("checkBagCodeSize", s.checkBagCodeSize);
        f.value("bagCodeSizeEntry", s.bagCodeSizeEntry);
        f.value("checkBagCodeISBT128", s.checkBagCodeISBT128);
        f.value("checkBagCodeRegEx", s.checkBagCodeRegEx);
        f.value("bagCodeRegExEntry", s.bagCodeRegExEntry);
        f.value("checkBagSchedule", s.checkBagSchedule);
        f.value("bagScheduleSetUp", s.bagScheduleSetUp);
        f.value("bagScheduleDirectory", s.bagScheduleDirectory);
        f.value("bagScheduleFileName", s.bagScheduleFileName);
        f.fixedList("specialCodeText", s.specialCodeText);
    });
    v.section("TRunLogFileConfig", c.runLogFileConfig, [](auto& f, auto& s) {
        f.value("createFile", s.createFile);
        f.value("directory", s.directory);
        f.value("fileName", s.fileName);
        f.value("useSubDirectory", s.useSubDirectory);
        f.value("subDirectoryPattern", s.subDirectoryPattern);
        f.value("timeStampStyle", s.timeStampStyle);
        f.value("actualValuesLog", s.actualValuesLog);
    });
    v.section("TExportFileConfig", c.exportFileConfig, [](auto& f, auto& s) {
        f.value("createFile", s.createFile);
        f.value("directory", s.directory);
        f.value("fileName", s.fileName);
        // The five export column lists are written as separate arrays but read back only when all
        // five keys are present.
        f.parallelLists({"fieldIndex", "fieldHeader", "fieldAddon1", "fieldAddon2", "fieldActive"},
                        s.fieldIndex, s.fieldHeader, s.fieldAddon1, s.fieldAddon2, s.fieldActive);
    });
}

// ---------------------------------------------------------------- writing

class TConfigurationWriter
{
public:
    TConfigurationWriter() { builder.lineMode = true; }

    // All sections go inside one top-level object, in the order that visitConfiguration gives.
    QByteArray text(const TProgramConfiguration& configuration)
    {
        builder.beginObject();
        visitConfiguration(*this, configuration);
        builder.endObject();
        return builder.getText();
    }

    template <class Section, class Fields>
    void section(const char* name, const Section& fields, Fields visitFields)
    {
        builder.beginNamedObject(name);
        visitFields(*this, fields);
        builder.endObject();
    }

    // An int8 is written as a plain integer; the reader keeps only its low 8 bits.
    void value(const char* key, std::int32_t v) { builder.addInteger(key, v); }
    void value(const char* key, std::int8_t v) { builder.addInteger(key, v); }
    // Booleans are passed to the builder as 1 or 0.
    void value(const char* key, bool v) { builder.addBoolean(key, v ? 1 : 0); }
    // Strings are stored as Windows-1252 bytes, and the reader decodes them with fromWindows1252,
    // so characters outside that code page do not survive a round trip.
    void value(const char* key, const QString& v) { builder.addString(key, toWindows1252(v)); }
    void value(const char* key, QChar v) { builder.addString(key, toWindows1252(QString(v))); }
    // time and dateTime differ only in the style argument given to addDateTime; the reader matches
    // them with asTime and asDateTime.
    void time(const char* key, TDateTime v) { builder.addDateTime(key, 0, v); }
    void dateTime(const char* key, TDateTime v) { builder.addDateTime(key, 2, v); }

    // The writer ignores EmptyList: an empty list is still written as an empty array.
    template <class List>
    void list(const char* key, const List& items, EmptyList)
    {
        builder.beginNamedArray(key);
        for (const auto& item : items)
            addItem(item);
        builder.endArray();
    }

    template <class List>
    void fixedList(const char* key, const List& items)
    {
        list(key, items, EmptyList::Replace);
    }

    // The fold pairs the keys with the lists in order, so each call gives exactly one key per
    // list.
    template <class... Lists>
    void parallelLists(std::initializer_list<const char*> keys, const Lists&... lists)
    {
        const char* const* key = keys.begin();
        (list(*key++, lists, EmptyList::Replace), ...);
    }

private:
    void addItem(std::int32_t v) { builder.addIntegerItem(v); }
    void addItem(bool v) { builder.addBooleanItem(v ? 1 : 0); }
    void addItem(const QString& v) { builder.addStringItem(toWindows1252(v)); }

    TJSONBuilder builder;
};

// ---------------------------------------------------------------- reading

// Both a value (its first item) and a single item read the same way.
template <class Source>
void convert(const Source& source, std::int32_t& field)
{
    // The integer is narrowed to 32 bits.
    field = std::int32_t(source.asInteger());
}

template <class Source>
void convert(const Source& source, std::int8_t& field)
{
    // Keeps only the low byte, so 255 becomes -1 and 130 becomes -126.
    field = std::int8_t(std::uint8_t(source.asInteger() & 0xFF));
}

template <class Source>
void convert(const Source& source, bool& field)
{
    field = source.asBoolean();
}

template <class Source>
void convert(const Source& source, QString& field)
{
    field = fromWindows1252(source.asString());
}

template <class Source>
void convert(const Source& source, QChar& field)
{
    // An empty string raises the same exception as a bad access, so the section reader stops
    // there; otherwise only the first byte is decoded, so "ab" gives 'a'.
    const QByteArray text = source.asString();
    if (text.isEmpty())
        throw EJSONInvalidAccess("TJSONData.asString", text);
    field = fromWindows1252(text.left(1)).front();
}

// Reads one section in key order.  A key that is absent leaves its field alone; a value
// that cannot be read raises, which ends the section with the later keys untouched.
class TSectionReader
{
public:
    // Keeps a reference, so the parsed object must outlive the reader.
    explicit TSectionReader(const TJSONObject& section) : section(section) {}

    template <class Field>
    void value(const char* key, Field& field)
    {
        // An absent key gives a null pointer and the field keeps its value.
        if (const TJSONValue* found = section.getValue(key))
            convert(*found, field);
    }

    void time(const char* key, TDateTime& field)
    {
        if (const TJSONValue* found = section.getValue(key))
            field = found->asTime();
    }

    void dateTime(const char* key, TDateTime& field)
    {
        if (const TJSONValue* found = section.getValue(key))
            field = found->asDateTime();
    }

    template <class List>
    void list(const char* key, List& field, EmptyList empty)
    {
        const TJSONValue* found = section.getValue(key);
        // With Keep, an empty array returns here and the old entries stay.
        if (!found || (empty == EmptyList::Keep && found->getCount() == 0))
            return;
        // The items are collected in a temporary list, so an item that raises leaves the field
        // with all of its old entries.
        List items;
        for (int i = 0; i < found->getCount(); ++i)
            convert(*found->getItem(i), items.emplace_back());
        field = std::move(items);
    }

    // Entries beyond the file's items keep their values; items beyond the entries are
    // ignored.  Each item is taken as soon as it is read.
    template <class Item, std::size_t N>
    void fixedList(const char* key, std::array<Item, N>& field)
    {
        const TJSONValue* found = section.getValue(key);
        // For example, 25 file items for a 19-entry array read 19; 5 items change entries 0 to 4
        // and leave the rest.
        const int count = found ? std::min(found->getCount(), int(N)) : 0;
        for (int i = 0; i < count; ++i)
            convert(*found->getItem(i), field[i]);
    }

    // Read only as a whole: when one of the lists is missing, all keep their entries.
    template <class... Lists>
    void parallelLists(std::initializer_list<const char*> keys, Lists&... lists)
    {
        // When any one key is missing, nothing is read, and the parallel lists keep their matching
        // lengths.
        if (!std::all_of(keys.begin(), keys.end(), [this](const char* key) { return section.hasValue(key); }))
            return;
        const char* const* key = keys.begin();
        (list(*key++, lists, EmptyList::Replace), ...);
    }

private:
    const TJSONObject& section;
};

class TConfigurationReader
{
public:
    explicit TConfigurationReader(const TJSONObject& root) : root(root) {}

    template <class Section, class Fields>
    void section(const char* name, Section& fields, Fields visitFields)
    {
        // A missing section leaves all of its fields as they were.
        const TJSONObject* found = root.getObject(name);
        if (!found)
            return;
        TSectionReader reader(*found);
        // The exception from convert or asTime ends only this section.
        try {
            visitFields(reader, fields);
        } catch (const EJSONInvalidAccess&) {
            // The keys read so far keep their new values; the other sections are read regardless.
        }
    }

private:
    const TJSONObject& root;
};

// Many editors start a UTF-8 file with a byte-order mark; it is no part of the JSON.
QByteArrayView withoutByteOrderMark(QByteArrayView content)
{
    // These three bytes are the UTF-8 byte-order mark; it is removed only at the very start.
    const QByteArrayView mark("\xEF\xBB\xBF");
    return content.startsWith(mark) ? content.sliced(mark.size()) : content;
}

// Lines may end in CR, LF or CR LF; each is rejoined with CR LF, as inside a string it
// shows.
QByteArray withCrLfLines(QByteArrayView content)
{
    QByteArray text;
    // The extra capacity is only an estimate for the CR bytes that are added.
    text.reserve(content.size() + content.size() / 16 + 2);
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            text.append("\r\n");
            // A CR LF pair counts as one line end: "a\r\nb" and "a\rb" both become "a\r\nb\r\n".
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
        } else {
            text.append(c);
        }
    }
    // The last line also gets CR LF; empty content stays empty.
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        text.append("\r\n");
    return text;
}

[[noreturn]] void raiseFileError(const char* action, const QString& fileName, const QString& reason)
{
    throw EConfigurationFileError(
        QStringLiteral("Cannot %1 %2: %3").arg(QLatin1String(action), fileName, reason).toStdString());
}

} // namespace

TProgramConfiguration::TProgramConfiguration()
{
    // Every new configuration starts with the nine default ports.
    resetPortLists();
}

void TProgramConfiguration::assign(const TProgramConfiguration& other)
{
    userAccessConfig = other.userAccessConfig;
    userImportConfig = other.userImportConfig;
    systemConfig = other.systemConfig;
    // The port numbers are cut to the number of names: 9 names and 12 numbers give 9 numbers. With
    // fewer numbers, mid keeps all of them and adds nothing.
    systemConfig.portNumbers = other.systemConfig.portNumbers.mid(0, other.systemConfig.portNames.size());
    flowControlConfig = other.flowControlConfig;
    deviceAccessConfig = other.deviceAccessConfig;
    barcodeConfig = other.barcodeConfig;
    runLogFileConfig = other.runLogFileConfig;
    exportFileConfig = other.exportFileConfig;
    // The length of fieldIndex sets the column count that the other four lists are cut to.
    const qsizetype columns = other.exportFileConfig.fieldIndex.size();
    exportFileConfig.fieldHeader = other.exportFileConfig.fieldHeader.mid(0, columns);
    exportFileConfig.fieldAddon1 = other.exportFileConfig.fieldAddon1.mid(0, columns);
    exportFileConfig.fieldAddon2 = other.exportFileConfig.fieldAddon2.mid(0, columns);
    exportFileConfig.fieldActive = other.exportFileConfig.fieldActive.mid(0, columns);
}

void TProgramConfiguration::resetPortLists()
{
    systemConfig.portNames.clear();
    systemConfig.portNumbers.clear();
    // Gives names COM 1 to COM 9 with port numbers 1 to 9, at matching positions.
    for (int port = 1; port <= 9; ++port) {
        systemConfig.portNames.append(QStringLiteral("COM %1").arg(port));
        systemConfig.portNumbers.append(port);
    }
}

int TProgramConfiguration::getMinPasswordLengthIndex() const
{
    // Index 0 stands for length 4, so the default 8 gives index 4. No range check is made in
    // either direction.
    return userAccessConfig.minPasswordLength - 4;
}

void TProgramConfiguration::setMinPasswordLengthIndex(int index)
{
    userAccessConfig.minPasswordLength = index + 4;
}

int TProgramConfiguration::getPasswordValidMonthsIndex() const
{
    return listIndex(passwordValidMonthsList, userAccessConfig.passwordValidMonths);
}

void TProgramConfiguration::setPasswordValidMonthsIndex(int index)
{
    // at() raises std::out_of_range for an index outside the list.
    userAccessConfig.passwordValidMonths = passwordValidMonthsList.at(index);
}

int TProgramConfiguration::getMaxFailedLogOnIndex() const
{
    return listIndex(maxEntriesList, userAccessConfig.maxFailedLogOn);
}

void TProgramConfiguration::setMaxFailedLogOnIndex(int index)
{
    userAccessConfig.maxFailedLogOn = maxEntriesList.at(index);
}

int TProgramConfiguration::getMinUserPinLengthIndex() const
{
    return deviceAccessConfig.minUserPinLength - 4;
}

void TProgramConfiguration::setMinUserPinLengthIndex(int index)
{
    deviceAccessConfig.minUserPinLength = index + 4;
}

int TProgramConfiguration::getUserPinValidMonthsIndex() const
{
    return listIndex(userPinValidMonthsList, deviceAccessConfig.userPinValidMonths);
}

void TProgramConfiguration::setUserPinValidMonthsIndex(int index)
{
    deviceAccessConfig.userPinValidMonths = userPinValidMonthsList.at(index);
}

int TProgramConfiguration::getMaxAllowedPinEntriesIndex() const
{
    return listIndex(maxEntriesList, deviceAccessConfig.maxAllowedPinEntries);
}

void TProgramConfiguration::setMaxAllowedPinEntriesIndex(int index)
{
    deviceAccessConfig.maxAllowedPinEntries = maxEntriesList.at(index);
}

int TProgramConfiguration::getAutoLogOffDelayMinutes() const
{
    // The delay is a fraction of a day; 1440 converts it to minutes. The default 0.003472222 gives
    // 4.9999997, which rounds to 5.
    return int(roundHalfEven(userAccessConfig.autoLogOffDelay * 1440));
}

void TProgramConfiguration::setAutoLogOffDelayMinutes(int minutes)
{
    // Stores the exact fraction of a day: 5 minutes gives 300/86400.
    userAccessConfig.autoLogOffDelay = minutes * 60 / 86400.0;
}

int TProgramConfiguration::getRestartTimeoutMinutes() const
{
    // Rounding recovers whole minutes from the factor's error: 14 × 0.000694444 × 1440 = 13.99999,
    // which rounds to 14.
    return int(roundHalfEven(flowControlConfig.restartTimeout * 1440));
}

void TProgramConfiguration::setRestartTimeoutMinutes(int minutes)
{
    // The stored value stays just under the true minutes, which matches what stored files already
    // hold.
    flowControlConfig.restartTimeout = minutes * restartMinuteFactor;
}

void TProgramConfiguration::loadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // Only failing to open or read the file raises; text that does not parse returns silently
    // below.
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError("read", fileName, file.errorString());
    const QByteArray content = file.readAll();
    // readAll can return partial data, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        raiseFileError("read", fileName, file.errorString());
    // The byte-order mark is removed before the line ends are turned into CR LF, so a CR or LF
    // inside the mark's position is never affected.
    const TJSONParser parser(withCrLfLines(withoutByteOrderMark(content)));
    if (parser.error)
        return;
    // The parser itself is passed as the root object whose sections are looked up by name.
    TConfigurationReader reader(parser);
    visitConfiguration(reader, *this);
}

void TProgramConfiguration::saveToFile(const QString& fileName) const
{
    // The text is complete before the file is opened. QSaveFile writes to a temporary file, and
    // commit replaces the target only when every write succeeded; otherwise the old file stays.
    const QByteArray text = TConfigurationWriter().text(*this);
    QSaveFile file(fileName);
    if (!openPrivate(file, QIODevice::WriteOnly))
        raiseFileError("write", fileName, file.errorString());
    file.write(text);
    if (!file.commit())
        raiseFileError("write", fileName, file.errorString());
}
