/*
 * Checks how TProgramConfiguration writes itself to a JSON text file and reads it back. With
 * defaults, the saved file must match a golden file byte for byte. Loading must cope with bad
 * values section by section, short or long arrays, any line ending, a byte-order mark and
 * Windows-1252 text. The fixture gives each test its own temporary folder: savedText always writes
 * saved.config and returns its bytes, and load writes given bytes to load.config and loads them,
 * so tests that reread path("saved.config") get whatever the latest savedText call wrote. Copying
 * with assign, the editor index accessors and file errors raised as EConfigurationFileError are
 * covered as well.
 */
#include "data/ProgramConfigurationClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so callers cannot tell a missing file from
// an empty one.
QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open is a fatal failure, but ASSERT_TRUE returns only from this helper, so the calling
// test goes on and fails at its later checks.
void writeFile(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class ProgramConfiguration : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Overwrites saved.config on each call, so a second call for another configuration replaces
    // the file an earlier reread would see.
    QByteArray savedText(const TProgramConfiguration& configuration) const
    {
        configuration.saveToFile(path("saved.config"));
        return readFile(path("saved.config"));
    }

    // Exceptions from loadFromFile are not caught, so a file that cannot be opened ends the test.
    void load(TProgramConfiguration& configuration, const QByteArray& content) const
    {
        writeFile(path("load.config"), content);
        configuration.loadFromFile(path("load.config"));
    }

    QTemporaryDir dir;
    // The golden file is found in the source tree by joining the compile-time source directory
    // macro to a relative path.
    const QString golden = QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/DefaultConfig.config");
};

} // namespace

TEST_F(ProgramConfiguration, DefaultsAreSavedExactlyAsTheGoldenFile)
{
    const QByteArray expected = readFile(golden);
    // Stops the test at once if the golden file could not be read, rather than comparing against
    // an empty expectation.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(savedText(TProgramConfiguration()), expected);
}

TEST_F(ProgramConfiguration, GoldenFileReadsBackAsTheDefaults)
{
    TProgramConfiguration configuration;
    // Each kind of field gets a non-default value (int, string list, character, int list, fixed
    // bool and string arrays, small integer, time), so matching the golden file after loading
    // shows that every field was overwritten, not merged.
    configuration.userAccessConfig.minPasswordLength = 12;
    configuration.systemConfig.portNames = QStringList{"X"};
    configuration.systemConfig.decimalSeparator = u'.';
    configuration.flowControlConfig.lockEventsForLegacy = {7};
    configuration.flowControlConfig.lockEventsForReview.fill(true);
    configuration.barcodeConfig.specialCodeText.fill(QStringLiteral("s"));
    configuration.runLogFileConfig.subDirectoryPattern = 0;
    configuration.userImportConfig.lastImport = 45000.5;
    configuration.loadFromFile(golden);

    EXPECT_EQ(savedText(configuration), readFile(golden));
    // Five minutes exactly, and the lock-out time as it was written: 29:59.
    EXPECT_EQ(configuration.userAccessConfig.autoLogOffDelay, encodeTime(0, 5, 0));
    EXPECT_EQ(configuration.flowControlConfig.restartTimeout, encodeTime(0, 5, 0));
    EXPECT_EQ(configuration.userAccessConfig.userLockOutTime, encodeTime(0, 29, 59));
    // The golden file holds the zero time, which must replace the 45000.5 set above.
    EXPECT_EQ(configuration.userImportConfig.lastImport, 0.0);
}

TEST_F(ProgramConfiguration, MinuteSettersUseTheirFactors)
{
    struct Case
    {
        int minutes;
        bool restart;
        const char* written;
    };
    // The restart setter and the log-off setter use different factors, so 14 restart minutes are
    // written one second short as 00:13:59 and 30 as 00:29:59, while 30 log-off minutes come out
    // exact; the getter must still give back the whole minute count.
    const Case cases[] = {
        {13, true, "\"restartTimeout\": \"00:13:00\""},
        {14, true, "\"restartTimeout\": \"00:13:59\""},
        {30, true, "\"restartTimeout\": \"00:29:59\""},
        {30, false, "\"autoLogOffDelay\": \"00:30:00\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TProgramConfiguration configuration;
        if (c.restart)
            configuration.setRestartTimeoutMinutes(c.minutes);
        else
            configuration.setAutoLogOffDelayMinutes(c.minutes);
        const QByteArray text = savedText(configuration);
        EXPECT_TRUE(text.contains(c.written)) << text.constData();

        // Reads the file the savedText call above has just written, so the getter is checked on
        // the stored form.
        TProgramConfiguration reread;
        reread.loadFromFile(path("saved.config"));
        EXPECT_EQ(c.restart ? reread.getRestartTimeoutMinutes() : reread.getAutoLogOffDelayMinutes(),
                  c.minutes);
    }
}

TEST_F(ProgramConfiguration, BadValueEndsOnlyItsSection)
{
    TProgramConfiguration configuration;
    configuration.systemConfig.activePort = 4;
    // In the system section, portNames is read, then "x" for activePort stops that section, so
    // activePort keeps 4 and comAutostart and displayStyle keep false and 0 instead of the file's
    // true and 1. In the user-access section, minPasswordLength 10 is taken, "maybe" stops it and
    // maxFailedLogOn stays 0 rather than 3.
    load(configuration, R"({
        "TSystemConfig": {"portNames": ["COM 3"], "activePort": "x", "comAutostart": true, "displayStyle": 1},
        "TUserAccessConfig": {"minPasswordLength": 10, "complexPassword": "maybe", "maxFailedLogOn": 3},
        "TDeviceAccessConfig": {"minUserPinLength": 6}
    })");
    const TSystemConfig& system = configuration.systemConfig;
    EXPECT_EQ(system.portNames, QStringList{"COM 3"});
    EXPECT_EQ(system.activePort, 4);
    EXPECT_FALSE(system.comAutostart);
    EXPECT_EQ(system.displayStyle, 0);
    EXPECT_EQ(configuration.userAccessConfig.minPasswordLength, 10);
    EXPECT_EQ(configuration.userAccessConfig.maxFailedLogOn, 0);
    // The section after the two broken ones is still read in full.
    EXPECT_EQ(configuration.deviceAccessConfig.minUserPinLength, 6);
}

TEST_F(ProgramConfiguration, UnreadableFileChangesNothing)
{
    // The third content is valid JSON holding only the device section; it is left wholly unread,
    // pin length 6 included, although that section is taken when the system and user-access
    // sections come before it, as in BadValueEndsOnlyItsSection.
    const QByteArray broken[] = {"", "not json", R"({"TDeviceAccessConfig": {"minUserPinLength": 6})"};
    for (const QByteArray& content : broken) {
        SCOPED_TRACE(content.constData());
        TProgramConfiguration configuration;
        load(configuration, content);
        EXPECT_EQ(savedText(configuration), readFile(golden));
    }
}

TEST_F(ProgramConfiguration, ArraysFollowTheirOwnRules)
{
    TProgramConfiguration configuration;
    // These start values show which lists are replaced and which are kept.
    configuration.flowControlConfig.lockEventsForLegacy = {1, 2};
    configuration.exportFileConfig.fieldIndex = {5};
    configuration.exportFileConfig.fieldHeader = {"H"};
    load(configuration, R"({
        "TSystemConfig": {"portNames": [], "portNumbers": [4, 5]},
        "TFlowControlConfig": {"lockEventsForLegacy": [], "lockEventsForDevice": [9, 10],
                               "lockEventsForReview": [true, false, true, "bad", true]},
        "TBarcodeConfig": {"specialCodeText": ["a", "b", "c"]},
        "TExportFileConfig": {"fieldIndex": [1, 2], "fieldHeader": ["x"], "fieldAddon1": [],
                              "fieldActive": [true]}
    })");
    // An empty port list keeps the nine defaults; each list takes its own length.
    EXPECT_EQ(configuration.systemConfig.portNames.size(), 9);
    // Two port numbers are taken even though the port-name list stayed at nine.
    EXPECT_EQ(configuration.systemConfig.portNumbers, (QList<std::int32_t>{4, 5}));
    // Unlike the port names, an empty legacy list is taken as given and clears the two events set
    // above.
    EXPECT_TRUE(configuration.flowControlConfig.lockEventsForLegacy.isEmpty());
    EXPECT_EQ(configuration.flowControlConfig.lockEventsForDevice, (QList<std::int32_t>{9, 10}));
    // Review items are taken one by one until the first that cannot be read.
    const auto& review = configuration.flowControlConfig.lockEventsForReview;
    EXPECT_TRUE(review[0]);
    EXPECT_TRUE(review[2]);
    // The file says true here, but reading stopped at "bad" in place 3, so place 4 keeps its
    // default false.
    EXPECT_FALSE(review[4]);
    const auto& special = configuration.barcodeConfig.specialCodeText;
    EXPECT_EQ(special[2], "c");
    // Only three texts were given, so place 3 keeps its default empty text.
    EXPECT_EQ(special[3], "");
    // fieldAddon2 is missing: none of the five columns lists is read.
    EXPECT_EQ(configuration.exportFileConfig.fieldIndex, QList<std::int32_t>{5});
    EXPECT_EQ(configuration.exportFileConfig.fieldHeader, QStringList{"H"});
}

TEST_F(ProgramConfiguration, FixedAndParallelListsTakeWhatTheFileHolds)
{
    QByteArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve += (i ? ",\"t" : "\"t") + QByteArray::number(i) + '"';
    TProgramConfiguration configuration;
    load(configuration, R"({"TBarcodeConfig": {"specialCodeText": [)" + twelve + R"(]},
        "TExportFileConfig": {"fieldIndex": [1, 2], "fieldHeader": ["x"], "fieldAddon1": [],
                              "fieldAddon2": ["p", "q", "r"], "fieldActive": [true, false]}})");
    // Place 10 is read from the twelve texts given, so the fixed list has room for at least
    // eleven.
    EXPECT_EQ(configuration.barcodeConfig.specialCodeText[10], "t10");
    const TExportFileConfig& exportFile = configuration.exportFileConfig;
    // With all five column lists present, each keeps its own length (2, 1, 0, 3 and 2); none is
    // cut to another.
    EXPECT_EQ(exportFile.fieldIndex, (QList<std::int32_t>{1, 2}));
    EXPECT_EQ(exportFile.fieldHeader, QStringList{"x"});
    EXPECT_TRUE(exportFile.fieldAddon1.isEmpty());
    EXPECT_EQ(exportFile.fieldAddon2.size(), 3);
    EXPECT_EQ(exportFile.fieldActive, (QList<bool>{true, false}));
}

TEST_F(ProgramConfiguration, SeparatorsAndSmallIntegers)
{
    TProgramConfiguration configuration;
    load(configuration, R"({
        "TRunLogFileConfig": {"subDirectoryPattern": 257, "timeStampStyle": -1, "actualValuesLog": 200},
        "TSystemConfig": {"deviceNameStyle": 2, "decimalSeparator": ".x", "listSeparator": "",
                          "autoTimeAdjustment": true}
    })");
    // The small integers are kept as signed bytes: 257 − 256 = 1 and, below, 200 − 256 = −56,
    // while −1 stays −1.
    EXPECT_EQ(configuration.getSubDirectoryPattern(), 1);
    EXPECT_EQ(configuration.getTimeStampStyle(), -1);
    EXPECT_EQ(configuration.getActualValuesLog(), -56);
    EXPECT_EQ(configuration.getDeviceNameStyle(), 2);
    // Only the first character of ".x" is taken.
    EXPECT_EQ(configuration.systemConfig.decimalSeparator, u'.');
    // An empty separator cannot be read and ends the section.
    EXPECT_EQ(configuration.systemConfig.listSeparator, u';');
    // Still false, because reading ended at the empty separator before this key.
    EXPECT_FALSE(configuration.systemConfig.autoTimeAdjustment);
}

TEST_F(ProgramConfiguration, TextsRoundTripAsWindows1252)
{
    TProgramConfiguration configuration;
    // The ü and the € must be written as the single Windows-1252 bytes 0xFC and 0x80.
    configuration.userImportConfig.directory = QStringLiteral("/daten/Prüfung €");
    // Backslashes and double quotes in the expression must survive escaping on save and unescaping
    // on load.
    configuration.barcodeConfig.bagCodeRegExEntry = QStringLiteral(R"(^=[A-Z]\d{4}"x"$)");
    configuration.systemConfig.listSeparator = u'§';
    configuration.userImportConfig.lastImport = encodeDateTime(2024, 3, 5, 8, 15, 30);
    configuration.userAccessConfig.complexPassword = true;
    // All five column lists get one entry each, so they are written and read back together.
    configuration.exportFileConfig.fieldIndex = {3};
    configuration.exportFileConfig.fieldHeader = {QStringLiteral("Größe")};
    configuration.exportFileConfig.fieldAddon1 = {""};
    configuration.exportFileConfig.fieldAddon2 = {""};
    configuration.exportFileConfig.fieldActive = {true};

    const QByteArray text = savedText(configuration);
    // The literal is split after \xFC because a hex escape would otherwise also take the following
    // 'f' as a hex digit.
    EXPECT_TRUE(text.contains("\"directory\": \"/daten/Pr\xFC"
                              "fung \x80\""));
    EXPECT_TRUE(text.contains(R"("lastImport": "2024-03-05T08:15:30Z")"));

    TProgramConfiguration reread;
    reread.loadFromFile(path("saved.config"));
    EXPECT_EQ(reread.userImportConfig.directory, configuration.userImportConfig.directory);
    EXPECT_EQ(reread.barcodeConfig.bagCodeRegExEntry, configuration.barcodeConfig.bagCodeRegExEntry);
    EXPECT_EQ(reread.systemConfig.listSeparator, u'§');
    // Saving the reread copy must give the same bytes, so nothing drifts over a second round trip.
    EXPECT_EQ(savedText(reread), text);
}

// A file saved and read back is unchanged, also with the times that a five-digit year or a
// day before 1899-12-30 would have moved at every save.
TEST_F(ProgramConfiguration, ASavedFileReadsBackUnchanged)
{
    const QByteArray defaults = readFile(golden);
    const QByteArray lastImport = R"("lastImport": "1899-12-30T00:00:00Z")";
    ASSERT_TRUE(defaults.contains(lastImport));
    for (const char* time :
         {"1899-12-28T06:00:00Z", "1899-12-29T23:59:59Z", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
        SCOPED_TRACE(time);
        // QByteArray::replace changes the array it is called on, so it works on a copy and
        // defaults stays untouched for the next loop pass.
        const QByteArray content =
            QByteArray(defaults).replace(lastImport, R"("lastImport": ")" + QByteArray(time) + '"');
        TProgramConfiguration configuration;
        load(configuration, content);
        // The loaded time, written again, must give exactly the text that was read.
        EXPECT_EQ(savedText(configuration), content);
        TProgramConfiguration reread;
        reread.loadFromFile(path("saved.config"));
        EXPECT_EQ(reread.userImportConfig.lastImport, configuration.userImportConfig.lastImport);
        EXPECT_EQ(savedText(reread), content);
    }

    // A year that the writer would give with five digits is not read: the time stays as it
    // was, as any value that cannot be read does.
    TProgramConfiguration configuration;
    configuration.userImportConfig.lastImport = 45000.5;
    load(configuration, QByteArray(defaults).replace(lastImport, R"("lastImport": "99999-1-01T08:01:00Z")"));
    EXPECT_EQ(configuration.userImportConfig.lastImport, 45000.5);
}

TEST_F(ProgramConfiguration, ReadsFilesWithAnyLineEnding)
{
    // A line break inside a string is rejoined as CR LF, whatever the file had.
    const QByteArray lfOnly = readFile(golden).replace("\r\n", "\n").replace("\"7391\"", "\"12\n34\"");
    // The second variant turns every LF into a lone CR.
    for (const QByteArray& content : {lfOnly, QByteArray(lfOnly).replace('\n', '\r')}) {
        TProgramConfiguration configuration;
        configuration.deviceAccessConfig.minUserPinLength = 9;
        load(configuration, content);
        // Set to 9 beforehand, so 4 shows that the file was read and not left alone.
        EXPECT_EQ(configuration.deviceAccessConfig.minUserPinLength, 4);
        EXPECT_EQ(configuration.userImportConfig.defaultPin, "12\r\n34");
    }
}

TEST_F(ProgramConfiguration, SkipsAByteOrderMarkAtTheStartOnly)
{
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray text = readFile(golden).replace("\"7391\"", "\"1234\"");
    struct Case
    {
        const char* name;
        QByteArray content;
        bool read;
    };
    // A byte-order mark is skipped only as the very first bytes; doubled or after a blank, the
    // file is not read, and the pin length keeps 9 and the PIN keeps "7391".
    const Case cases[] = {
        {"mark before CR LF lines", mark + text, true},
        {"mark before LF lines", mark + QByteArray(text).replace("\r\n", "\n"), true},
        {"mark twice", mark + mark + text, false},
        {"blank before the mark", " " + mark + text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProgramConfiguration configuration;
        configuration.deviceAccessConfig.minUserPinLength = 9;
        load(configuration, c.content);
        EXPECT_EQ(configuration.deviceAccessConfig.minUserPinLength, c.read ? 4 : 9);
        EXPECT_EQ(configuration.userImportConfig.defaultPin, c.read ? "1234" : "7391");
    }
}

TEST_F(ProgramConfiguration, AssignCutsParallelListsToTheirLeadingList)
{
    TProgramConfiguration source;
    source.systemConfig.portNumbers = {1, 2, 3};
    source.exportFileConfig.fieldIndex = {4, 5};
    source.exportFileConfig.fieldHeader = {"a", "b", "c", "d"};
    source.exportFileConfig.fieldActive = {true, false, true};
    source.flowControlConfig.lockEventsForDevice = {9};
    source.userImportConfig.directory = "/import";
    source.barcodeConfig.specialCodeText[10] = "last";

    TProgramConfiguration copy;
    copy.assign(source);
    // The copy keeps nine port names, so all three port numbers stay.
    EXPECT_EQ(copy.systemConfig.portNames.size(), 9);
    EXPECT_EQ(copy.systemConfig.portNumbers.size(), 3);
    // fieldIndex has two entries, so the four headers and three active flags are cut to two.
    EXPECT_EQ(copy.exportFileConfig.fieldHeader, (QStringList{"a", "b"}));
    EXPECT_EQ(copy.exportFileConfig.fieldActive, (QList<bool>{true, false}));

    source.systemConfig.portNames = {"COM 1", "COM 2"};
    copy.assign(source);
    // With two port names in the source, the three port numbers are cut to {1, 2}.
    EXPECT_EQ(copy.systemConfig.portNumbers, (QList<std::int32_t>{1, 2}));
    // Apart from the cut lists the copy is whole.
    source.systemConfig.portNumbers = {1, 2};
    source.exportFileConfig.fieldHeader = {"a", "b"};
    source.exportFileConfig.fieldActive = {true, false};
    EXPECT_EQ(savedText(copy), savedText(source));
}

TEST_F(ProgramConfiguration, EditorIndexesMapToTheirLists)
{
    TProgramConfiguration c;
    // The getters map a stored value to its place in the editor's list: the default password
    // length sits at index 4.
    EXPECT_EQ(c.getMinPasswordLengthIndex(), 4);
    EXPECT_EQ(c.getPasswordValidMonthsIndex(), 0);
    c.setPasswordValidMonthsIndex(3);
    EXPECT_EQ(c.userAccessConfig.passwordValidMonths, 6);
    c.userAccessConfig.passwordValidMonths = 7;
    // Seven is not in the list of month choices, so the index falls back to 0.
    EXPECT_EQ(c.getPasswordValidMonthsIndex(), 0);
    c.setMaxFailedLogOnIndex(2);
    // Index 2 maps to five failed log-ons, and the getter maps 5 back to index 2.
    EXPECT_EQ(c.userAccessConfig.maxFailedLogOn, 5);
    EXPECT_EQ(c.getMaxFailedLogOnIndex(), 2);
    c.setMinUserPinLengthIndex(2);
    EXPECT_EQ(c.deviceAccessConfig.minUserPinLength, 6);
    c.setUserPinValidMonthsIndex(4);
    EXPECT_EQ(c.deviceAccessConfig.userPinValidMonths, 12);
    EXPECT_EQ(c.getUserPinValidMonthsIndex(), 4);
    c.setMaxAllowedPinEntriesIndex(1);
    EXPECT_EQ(c.getMaxAllowedPinEntriesIndex(), 1);
    EXPECT_EQ(c.getAutoLogOffDelayMinutes(), 5);
}

TEST_F(ProgramConfiguration, FileThatCannotBeOpenedRaises)
{
    TProgramConfiguration configuration;
    // A missing file raises rather than leaving the defaults in place without notice.
    EXPECT_THROW(configuration.loadFromFile(path("missing.config")), EConfigurationFileError);

    // A folder in the file's place: the save fails as a whole and leaves it as it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.config"));
    EXPECT_THROW(configuration.saveToFile(path("taken.config")), EConfigurationFileError);
    // The save failed as a whole, so the folder in the file's place is still there.
    EXPECT_TRUE(QFileInfo(path("taken.config")).isDir());
    EXPECT_THROW(configuration.saveToFile(path("no-such-folder/Quorlane.config")), EConfigurationFileError);

    writeFile(path("kept.config"), "old");
    // Saving over an existing file replaces "old" with the full default text.
    configuration.saveToFile(path("kept.config"));
    EXPECT_EQ(readFile(path("kept.config")), readFile(golden));
    // Hidden files are counted too, so no temporary or backup file may be left beside kept.config.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
