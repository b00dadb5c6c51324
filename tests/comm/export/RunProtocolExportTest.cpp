/*
 * Checks how exportRunToRunFile writes one run's protocol file. It compares the output byte for
 * byte with a golden file and checks the modes of the file and folder it makes. It also checks
 * which sections appear, how field values are escaped, how the name, counter and shift subfolder
 * are chosen, and that failures leave no file. Each test enables the run log, changes
 * configuration or lookup data, exports, and then reads the file at protocolPath back.
 * protocolLines and section turn the Windows-1252 bytes into CRLF lines and pick out one block. A
 * block starts at a name line such as "<I>" and runs to the next line that begins with '<'.
 */
#include "tests/support/ExportFixture.h"

#include "platform/Windows1252.h"
#include "tests/support/FileModes.h"

namespace {

// Expected name for the fixture's run: its start, 2024-01-31 12:34:00, then the counter 00;
// another run with the same start gets 01 instead.
const char* const protocolName = "20240131_123400_00.QXP";

QStringList protocolLines(const QByteArray& bytes)
{
    QStringList lines = fromWindows1252(bytes).split(QStringLiteral("\r\n"));
    // Every line ends in CRLF, so the split leaves one empty last element, which is dropped:
    // "<P>\r\nx\r\n" gives {"<P>", "x"}.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines of one section, without its name line; empty when the section is missing.
QStringList section(const QStringList& lines, const QString& name)
{
    QStringList found;
    // Only a line equal to the whole name matches, and only its first occurrence is used.
    const qsizetype start = lines.indexOf(name);
    if (start < 0)
        return found;
    // Stops at the next section's name line: {"<I>","a","b","<F>","c"} with "<I>" yields
    // {"a","b"}.
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(u'<'); ++i)
        found << lines[i];
    return found;
}

} // namespace

class RunProtocolExport : public FullRunTest
{
protected:
    QString protocolPath() const { return runLogFolder() + u'/' + QLatin1String(protocolName); }
    QStringList exportedLines()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed export is reported and whatever is at the path is still read.
        EXPECT_TRUE(exporter->exportRunToRunFile(runKey));
        return protocolLines(readFile(protocolPath()));
    }
};

TEST_F(RunProtocolExport, FullRunMatchesGoldenFile)
{
    enableRunLog();
    ASSERT_TRUE(exporter->exportRunToRunFile(runKey));
    EXPECT_EQ(readFile(protocolPath()), golden("RunProtocol.QXP"));
    // The folder holds exactly the one protocol file, with no other file beside it.
    EXPECT_EQ(filesIn(runLogFolder()), QStringList{QLatin1String(protocolName)});
}

TEST_F(RunProtocolExport, TheFileAndTheFolderItMadeAreTheUsersAlone)
{
    const TOpenUmask openUmask;
    enableRunLog();
    // The folder must not exist yet, so that its 0700 mode comes from this export creating it.
    ASSERT_FALSE(QFileInfo::exists(runLogFolder()));
    ASSERT_TRUE(exporter->exportRunToRunFile(runKey));
    EXPECT_EQ(permissionBits(runLogFolder()), 0700);
    EXPECT_EQ(permissionBits(protocolPath()), 0600);
}

TEST_F(RunProtocolExport, DateAndTimeStyleGivesTwoTimeFields)
{
    // With 3 passed here, the <I> and <F> lines carry the date and the time as two separate
    // fields.
    enableRunLog(3);
    const QStringList lines = exportedLines();
    EXPECT_EQ(section(lines, "<I>").first(), "31.01.2024;12:34:00;0;22");
    EXPECT_EQ(section(lines, "<F>"),
              (QStringList{"31.01.2024;12:39:30;E-07;Fehlerhafte Kennung gekühlt/ungekühlt",
                           "31.01.2024;12:44:00;F-12;Drehzahlfehler;30rpm"}));
}

TEST_F(RunProtocolExport, ActualValuesOnlyWhenWantedAndReadable)
{
    struct Case
    {
        const char* name;
        int actualValuesLog;
        bool withEvents;
        QByteArray fileText; // empty: the file is missing
        bool expected;
    };
    // Read once before the loop deletes the file, so every case can write these samples back.
    const QByteArray good = readFile(localData() + "RunData/2024-01/" + run().LOGFILE);
    const Case cases[] = {
        {"always kept", 0, false, good, true},
        {"kept on errors, run with errors", 1, true, good, true},
        {"kept on errors, clean run", 1, false, good, false},
        {"file missing", 0, true, {}, false},
        {"file not JSON", 0, true, "[{\"timestamp\":", false},
        // As a protocol of the older form without temperatures is read in.
        {"sample without temperature", 0, true, "[{\"timestamp\":\"2024-01-31T12:34:00Z\",\"rpm\":5}]", true},
        {"value not a number", 0, true, "[{\"timestamp\":\"2024-01-31T12:34:00Z\",\"temperature\":\"x\"}]",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enableRunLog();
        configure([&](TProgramConfiguration& config) {
            config.runLogFileConfig.actualValuesLog = std::int8_t(c.actualValuesLog);
        });
        // Errors and reviews are cleared so that only cases with events have one, error 7 at the
        // start; with actualValuesLog 1, "<I>" then depends on that error alone.
        run().clearRunErrors();
        run().clearRunReviews();
        if (c.withEvents)
            addError(run(), 7, start);
        // Removed in every case, so "file missing" really has no file and no earlier case's text
        // remains.
        QFile::remove(localData() + "RunData/2024-01/" + run().LOGFILE);
        if (!c.fileText.isEmpty())
            writeActualValues(run(), c.fileText);
        // The previous case's protocol is removed, so this export writes at protocolPath again.
        QFile::remove(protocolPath());
        const QStringList lines = exportedLines();
        EXPECT_EQ(lines.contains("<I>"), c.expected);
    }
}

// The name of the actual-value file comes from the database: a path in it leads to no file
// of the run's folder, and nothing is read from where it points.
TEST_F(RunProtocolExport, AnActualValueFileNameWithAPathIsNotFollowed)
{
    enableRunLog();
    const QByteArray samples = readFile(localData() + "RunData/2024-01/" + run().LOGFILE);
    QDir().mkpath(localData() + "outside");
    {
        // Holds valid samples, so an "<I>" section would show that this file was read.
        QFile planted(localData() + "outside/planted.log");
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(samples);
    }
    for (const QString& name :
         {QStringLiteral("../../outside/planted.log"), localData() + "outside/planted.log"}) {
        SCOPED_TRACE(name.toStdString());
        run().LOGFILE = name;
        QFile::remove(protocolPath());
        const QStringList lines = exportedLines();
        EXPECT_FALSE(lines.contains("<I>"));
        // "<F>" is still present, so the export succeeded and only the actual values were left
        // out.
        EXPECT_TRUE(lines.contains("<F>"));
    }
}

TEST_F(ExportTest, RunWithoutReferencesWritesPlaceholders)
{
    enableRunLog();
    // Run 1 has only a start time, so the "<P>" line is made of six "-" placeholders and the stamp
    // 010520231405 (ddMMyyyyhhmm); the file name 20230501_140500_00 also comes from that start.
    lookup.addRun(1).PROCESS_START = encodeDateTime(2023, 5, 1, 14, 5, 0);
    ASSERT_TRUE(exporter->exportRunToRunFile(1));
    EXPECT_EQ(
        readFile(runLogFolder() + "/20230501_140500_00.QXP"),
        toWindows1252("<P>\r\n-;-;-;-;-;-;010520231405\r\n<V>\r\n-\r\n<F>\r\nKein Überwachungsfehler\r\n"));
}

TEST_F(RunProtocolExport, ValuesCannotBreakLinesOrFields)
{
    enableRunLog();
    // ';' becomes ',' and a line break becomes one space: "B;0\r\n01" gives "B,0 01", and
    // "U\n08;15" gives "U 08,15".
    run().getBag(0)->BARCODE = QStringLiteral("B;0\r\n01");
    lookup.users[11]->BARCODE = QStringLiteral("U\n08;15");
    const QStringList lines = exportedLines();
    EXPECT_EQ(section(lines, "<P>"),
              QStringList{"Tarvex L;SN-4711;U 08,15;U4711;PRG1;B,0 01;B002;310120241234"});
    EXPECT_EQ(section(lines, "<B>").first(), "B,0 01;BR1;Gerinnsel");
}

TEST_F(RunProtocolExport, InstrumentNamedByDeviceNameStyle)
{
    struct Case
    {
        int style;
        bool fieldbus;
        const char* name;
    };
    const Case cases[] = {
        {0, false, "SN-4711"}, {1, false, "Zentrifuge 1"}, {2, false, "192.168.10.21"}, {2, true, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enableRunLog();
        configure([&](TProgramConfiguration& config) {
            config.systemConfig.deviceNameStyle = std::int8_t(c.style);
        });
        lookup.instruments[3]->setUseFieldbus(c.fieldbus);
        QFile::remove(protocolPath());
        EXPECT_TRUE(
            exportedLines().at(1).startsWith(QStringLiteral("Tarvex L;%1;").arg(QLatin1String(c.name))));
    }
}

TEST_F(RunProtocolExport, RunsStartedTogetherKeepTheirOwnFiles)
{
    enableRunLog();
    TRunInformation& second = lookup.addRun(6);
    second.PROCESS_START = start;
    ASSERT_TRUE(exporter->exportRunToRunFile(runKey));
    ASSERT_TRUE(exporter->exportRunToRunFile(6));
    EXPECT_EQ(readFile(protocolPath()), golden("RunProtocol.QXP"));
    // The run exported second gets counter 01, and the first file keeps its golden content.
    EXPECT_TRUE(readFile(runLogFolder() + "/20240131_123400_01.QXP").startsWith("<P>\r\n-;-;-;-;-;-;"));
}

TEST_F(RunProtocolExport, TemplateWithoutCounterNeverReplacesAFile)
{
    enableRunLog();
    configure(
        [](TProgramConfiguration& config) { config.runLogFileConfig.fileName = R"(yyyymmddhhnn".QXP")"; });
    lookup.addRun(6).PROCESS_START = start;
    ASSERT_TRUE(exporter->exportRunToRunFile(runKey));
    EXPECT_FALSE(exporter->exportRunToRunFile(6));
    EXPECT_EQ(readFile(runLogFolder() + "/202401311234.QXP"), golden("RunProtocol.QXP"));
}

TEST_F(RunProtocolExport, SubfolderFollowsTheShift)
{
    enableRunLog();
    configure([](TProgramConfiguration& config) {
        config.runLogFileConfig.useSubDirectory = true;
        config.runLogFileConfig.subDirectoryPattern = 1;
        config.systemConfig.shiftChange = encodeTime(6, 0, 0);
    });
    // 03:00 comes before the 06:00 shift change, so the run counts toward the shift that began on
    // 31 December 2020. That day and 1 January 2021 both fall in ISO week 53 of 2020, giving the
    // folder 2020-W53. The file name still uses the real start.
    run().PROCESS_START = encodeDateTime(2021, 1, 1, 3, 0, 0);
    ASSERT_TRUE(exporter->exportRunToRunFile(runKey));
    EXPECT_EQ(filesIn(runLogFolder() + "/2020-W53"), QStringList{"20210101_030000_00.QXP"});
}

TEST_F(RunProtocolExport, FailuresWriteNothing)
{
    enableRunLog();
    EXPECT_FALSE(exporter->exportRunToRunFile(99)) << "unknown run";
    // An unknown run fails before any folder is made.
    EXPECT_FALSE(QFileInfo::exists(runLogFolder()));

    lookup.products.erase(21);
    EXPECT_FALSE(exporter->exportRunToRunFile(runKey)) << "product not found";
    // A missing product (key 21) also fails, and no file is written.
    EXPECT_TRUE(filesIn(runLogFolder()).isEmpty());
}

TEST_F(RunProtocolExport, FolderThatCannotBeCreatedFails)
{
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    configure([&](TProgramConfiguration& config) {
        // blocker is a plain file, so no folder can be made below it.
        config.runLogFileConfig.directory = blocker.fileName() + "/logs";
    });
    EXPECT_FALSE(exporter->exportRunToRunFile(runKey));
}

TEST_F(RunProtocolExport, FailedWriteLeavesNoFile)
{
    enableRunLog();
    // The folder is made beforehand, so the failure comes from writing the file.
    QDir().mkpath(runLogFolder());
    {
        // The limit holds only inside this block and is lifted before the folder is listed.
        const TFileSizeLimit fullDisk(100);
        EXPECT_FALSE(exporter->exportRunToRunFile(runKey));
    }
    EXPECT_TRUE(filesIn(runLogFolder()).isEmpty());
}
