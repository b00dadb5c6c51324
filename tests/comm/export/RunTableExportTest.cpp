/*
 * Checks exportRunToTableFile, which writes one semicolon-separated Windows-1252 line for each bag
 * of a run into a table file. A new file gets a header of the active column names first, and an
 * existing file only gets lines appended. The tests cover the golden content, the file mode, a
 * name formatted from the clock at export time, cases that write nothing, escaping of separators
 * and line breaks, and failures that leave the file unchanged.
 */
#include "tests/support/ExportFixture.h"

#include "platform/Windows1252.h"
#include "tests/support/FileModes.h"

#include <iterator>
#include <vector>

namespace {

QByteArray withoutFirstLine(const QByteArray& text)
{
    // Skips past the first CRLF, which drops the header; with no CRLF, indexOf gives -1 and only
    // the first byte is dropped.
    return text.mid(text.indexOf("\r\n") + 2);
}

} // namespace

TEST_F(RunTableExport, NewFileGetsHeaderAndOneLinePerBag)
{
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    EXPECT_EQ(readFile(tablePath()), golden("RunTable.txt"));
}

TEST_F(RunTableExport, ExistingFileGetsLinesAppended)
{
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    const QByteArray table = golden("RunTable.txt");
    // The second export appends its bag lines without a second header.
    EXPECT_EQ(readFile(tablePath()), table + withoutFirstLine(table));
}

TEST_F(RunTableExport, ANewFileIsTheUsersAlone)
{
    const TOpenUmask openUmask;
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    EXPECT_EQ(permissionBits(tablePath()), 0600);
}

TEST_F(RunTableExport, FileNameIsFormattedAtTheCurrentTime)
{
    clock.set(encodeDateTime(2024, 4, 1, 0, 0, 0));
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    // The name follows the clock (April 2024), not the run's start.
    EXPECT_EQ(filesIn(exportFolder()), QStringList{"Export_2024-04.txt"});
}

TEST_F(RunTableExport, CleanRunWithoutReferences)
{
    TRunInformation& clean = lookup.addRun(1);
    clean.PROCESS_START = encodeDateTime(2023, 5, 1, 14, 5, 0);
    clean.PROCESS_END = encodeDateTime(2023, 5, 1, 14, 25, 9);
    TBagInformation bag;
    bag.BARCODE = QStringLiteral("X1");
    clean.addBag(bag);
    std::vector<Column> columns(std::begin(allColumns), std::end(allColumns));
    // All columns are active, so every field of the line is checked.
    for (Column& column : columns)
        column.active = true;
    setColumns(columns);
    // Without a configured folder the data folder's export folder takes the file.
    configure([](TProgramConfiguration& config) { config.exportFileConfig.directory.clear(); });
    QDir().mkpath(configuration->getExportDirectory());
    ASSERT_TRUE(exporter->exportRunToTableFile(1));
    const QStringList lines =
        fromWindows1252(readFile(configuration->getExportDirectory() + "Export_2024-03.txt")).split("\r\n");
    // Header, one bag line, and the empty element after the final CRLF.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1],
              "X1;-;-;-;-;-;-;PASS;-;-;-;-;-;-;;01.05.2023 14:05:00;14:25:09;14:25:09;01.05.2023 14:25:09");
}

TEST_F(RunTableExport, RunWithoutBagsWritesNothing)
{
    lookup.addRun(1).PROCESS_START = start;
    // Having nothing to write counts as success, and no file is created.
    EXPECT_TRUE(exporter->exportRunToTableFile(1));
    EXPECT_FALSE(QFileInfo::exists(tablePath()));
}

TEST_F(RunTableExport, NoActiveColumnWritesNothing)
{
    const Column inactive[] = {{0, "Proben ID", false, {}, {}}};
    setColumns(inactive);
    EXPECT_TRUE(exporter->exportRunToTableFile(runKey));
    EXPECT_FALSE(QFileInfo::exists(tablePath()));
}

TEST_F(RunTableExport, ValuesCannotBreakLinesOrFields)
{
    // Header names are escaped like values: "Proben;ID" becomes "Proben,ID".
    const Column columns[] = {{0, "Proben;ID", true, {}, {}}, {11, "Befund\r\ntext", true, {}, {}}};
    setColumns(columns);
    run().getBag(0)->BARCODE = QStringLiteral("B;1\n2");
    lookup.bagResults[31]->DESCRIPTION = QStringLiteral("Gerinnsel;\rsichtbar");
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    // The second bag, B002, has no result, so it shows "-".
    EXPECT_EQ(readFile(tablePath()), "Proben,ID;Befund text\r\nB,1 2;Gerinnsel, sichtbar\r\nB002;-\r\n");
}

TEST_F(RunTableExport, MissingResultCodeFails)
{
    lookup.bagResults.erase(31);
    // A result code that cannot be found fails the export before any file is written.
    EXPECT_FALSE(exporter->exportRunToTableFile(runKey));
    EXPECT_FALSE(QFileInfo::exists(tablePath()));
    EXPECT_FALSE(exporter->exportRunToTableFile(99)) << "unknown run";
}

TEST_F(RunTableExport, FailedAppendLeavesFileAsItWas)
{
    ASSERT_TRUE(exporter->exportRunToTableFile(runKey));
    const QByteArray before = readFile(tablePath());
    {
        // Only 10 bytes of room remain, too few for the appended lines; the file must keep its
        // earlier content with no partial line.
        const TFileSizeLimit nearlyFullDisk(rlim_t(before.size()) + 10);
        EXPECT_FALSE(exporter->exportRunToTableFile(runKey));
    }
    EXPECT_EQ(readFile(tablePath()), before);
}

TEST_F(RunTableExport, FailedCreateLeavesNoFile)
{
    {
        // 10 bytes cannot hold even the header, so no file may remain.
        const TFileSizeLimit fullDisk(10);
        EXPECT_FALSE(exporter->exportRunToTableFile(runKey));
    }
    EXPECT_TRUE(filesIn(exportFolder()).isEmpty());
}
