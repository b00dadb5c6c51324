// The saved lists of runs and samples against golden files written from their layouts,
// byte for byte, and what the golden lists do not show: the padding of the printed table,
// the escapes of JSON and the XML values that the 8-bit code page lacks.
#include "tests/ui/evaluation/RunListFixture.h"

#include "tests/support/FileModes.h"

#include "ui/evaluation/RunSearchManagerClass.h"
#include "ui/evaluation/TableSaveListClass.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(TableSaveList, PrintedColumnsTakeTheWidthOfTheirLongestCellOrCaption)
{
    const TTableSaveList list({{QStringLiteral("ID"), QStringLiteral("Barcode"), QStringLiteral("Befund")},
                               {QStringLiteral("id"), QStringLiteral("barcode"), QStringLiteral("finding")},
                               QStringLiteral("sampleData"),
                               {{QStringLiteral("1"), QStringLiteral("B00123456789"), QStringLiteral("ok")},
                                {QStringLiteral("22"), QStringLiteral("B7"), QString()}}});
    EXPECT_EQ(list.createFilePrintList(), (QStringList{QStringLiteral("ID | Barcode      | Befund"),
                                                       QStringLiteral("1  | B00123456789 | ok    "),
                                                       QStringLiteral("22 | B7           |       ")}));
}

TEST(TableSaveList, JsonEscapesQuotesBackslashesAndControlCharacters)
{
    const TTableSaveList list({{QStringLiteral("ID"), QStringLiteral("Text")},
                               {QStringLiteral("id"), QStringLiteral("text")},
                               QStringLiteral("list"),
                               {{QStringLiteral("5"), QStringLiteral("a\"b\\c\td\x01")}}});
    EXPECT_EQ(list.createJSNFileSaveList(),
              (QStringList{QStringLiteral("["), QStringLiteral("  {"), QStringLiteral("  \"id\": 5,"),
                           QStringLiteral("  \"text\": \"a\\\"b\\\\c\\u0009d\\u0001\""), QStringLiteral("  }"),
                           QStringLiteral("]")}));
}

// Grid texts are texts of the 8-bit code page: what it lacks is '?' in XML too, as in
// CSV and JSON.
TEST(TableSaveList, XmlValuesHoldWhatTheCodePageHolds)
{
    const TTableSaveList list(
        {{QStringLiteral("Text")}, {QStringLiteral("text")}, QStringLiteral("list"), {{QString::fromUtf16(u"äΩ<")}}});
    EXPECT_EQ(list.createXMLFileSaveList().value(3), QStringLiteral("    <text>ä?&lt;</text>"));
}

QByteArray golden(const QString& name)
{
    QFile file(QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Two runs on one day: the first on a centrifuge whose description holds what each format
// must take care of (a quote, a backslash, a tab, a character of Windows-1252 beyond ASCII
// and one beyond Windows-1252), with its user, result, finding, an error and a review; the
// second plain.  Their bags: one barcode with XML's special characters, one with a quote
// and an umlaut.
class SavedRunListTest : public TRunListFixture
{
protected:
    void SetUp() override
    {
        TRunListFixture::SetUp();
        tamper(QStringLiteral("INSERT INTO [INSTRUMENTS] ([SERIAL_NUMBER], [DESCRIPTION]) VALUES (?, ?)"),
               {QStringLiteral("00000009"), QStringLiteral("Kühl \"Nord\"\tC:\\Ω")});
        first = storeRun(*DatabaseHandler,
                         {.instrument = idOf("INSTRUMENTS", "SERIAL_NUMBER", QStringLiteral("00000009")),
                          .product = product(QStringLiteral("Kurzlauf")),
                          .processStart = today + encodeTime(8, 1, 0),
                          .loadUser = user(QStringLiteral("LenaA")),
                          .runResult = runResult(QStringLiteral("RRC001")),
                          .bags = {{QStringLiteral("<41&22>"),
                                    bagResult(QStringLiteral("BRC001")),
                                    {bagResult(QStringLiteral("BRC002"))}}},
                          .errors = {12},
                          .reviews = {7},
                          .findings = {runResult(QStringLiteral("RRC002"))}});
        second = storeRunAt(today + encodeTime(9, 45, 0), {{QStringLiteral("B\"ä1")}});
        manager = std::make_unique<TRunSearchManager>(*DatabaseHandler, clock);
        ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
        manager->runs().updateDataTableView();
        ASSERT_EQ(manager->searchBags({}), TListLoad::Rows);
        manager->bags().updateDataTableView();
        // The golden files hold the ids of an installation without runs.
        ASSERT_EQ(shownIds(manager->runs()), (std::vector<qint64>{1, 2}));
        ASSERT_EQ(shownIds(manager->bags()), (std::vector<qint64>{1, 2}));
    }

    QByteArray saved(TEvaluationList& list, std::vector<int> rows, TSavedListFormat format)
    {
        const QString path = folder.filePath(QStringLiteral("list"));
        EXPECT_TRUE(list.saveList(std::move(rows)).saveToFile(path, format, u';'));
        return fileBytes(path);
    }

    qint64 first = 0;
    qint64 second = 0;
    std::unique_ptr<TRunSearchManager> manager;
    QTemporaryDir folder;
};

// The second run was chosen first, so it comes first; only the last object closes without
// a comma.
TEST_F(SavedRunListTest, SavedRunListsMatchTheirGoldenFiles)
{
    struct TCase
    {
        TSavedListFormat format;
        const char* golden;
    };
    const TCase cases[] = {
        {TSavedListFormat::Csv, "RunList.csv"},
        {TSavedListFormat::Json, "RunList.json"},
        {TSavedListFormat::Xml, "RunList.xml"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.golden);
        EXPECT_EQ(saved(manager->runs(), {2, 1}, c.format).toStdString(),
                  golden(QLatin1String(c.golden)).toStdString());
    }
}

TEST_F(SavedRunListTest, SavedSampleListMatchesItsGoldenFile)
{
    EXPECT_EQ(saved(manager->bags(), {1, 2}, TSavedListFormat::Xml).toStdString(),
              golden(QStringLiteral("SampleList.xml")).toStdString());
}

// The list replaces a file that others could read with one for the user alone, as a new
// list is, however open the umask.
TEST_F(SavedRunListTest, ASavedListReplacesTheFileAndAFolderThatCannotBeWrittenFails)
{
    const TOpenUmask umask;
    const QString path = folder.filePath(QStringLiteral("list.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    ASSERT_EQ(permissionBits(path), 0644);
    const TTableSaveList writer = manager->runs().saveList({1});
    ASSERT_TRUE(writer.saveToFile(path, TSavedListFormat::Csv, u','));
    EXPECT_TRUE(fileBytes(path).startsWith("\"ID\",\"Datum\","));
    EXPECT_FALSE(fileBytes(path).contains('x'));
    EXPECT_EQ(permissionBits(path), 0600);
    const QString newPath = folder.filePath(QStringLiteral("new.json"));
    ASSERT_TRUE(writer.saveToFile(newPath, TSavedListFormat::Json, u','));
    EXPECT_EQ(permissionBits(newPath), 0600);
    EXPECT_FALSE(
        writer.saveToFile(folder.filePath(QStringLiteral("missing/list.csv")), TSavedListFormat::Csv, u','));
}

// Each column is as wide as its caption or its longest text in any shown row, printed or
// not; the printed row here is the short one.
TEST_F(SavedRunListTest, PrintedColumnsFitTheLongestTextOfEveryShownRow)
{
    const QStringList lines = manager->bags().saveList({2}).createFilePrintList();
    EXPECT_EQ(lines, QStringList({
                         "ID | Barcode | Befundcode | Zweitbefund | Programm | Zentrifuge | "
                         "Zentrifuge       | Lauf ID",
                         "2  | B\"ä1    |            |             | Kurzlauf | 00000001   | "
                         "Velocor K4 Bus 1 | 2      ",
                     }));
}

TEST(RunListFileNames, OnlyANameWithoutExtensionGetsTheFormats)
{
    struct TCase
    {
        const char* chosen;
        TSavedListFormat format;
        const char* saved;
    };
    const TCase cases[] = {
        {"/tmp/Laeufe", TSavedListFormat::Xml, "/tmp/Laeufe.xml"},
        {"/tmp/Laeufe", TSavedListFormat::Json, "/tmp/Laeufe.json"},
        {"/tmp/Laeufe.txt", TSavedListFormat::Csv, "/tmp/Laeufe.txt"},
        {"/tmp/Laeufe.csv", TSavedListFormat::Xml, "/tmp/Laeufe.csv"},
        {"/tmp/v1.2/Laeufe", TSavedListFormat::Csv, "/tmp/v1.2/Laeufe.csv"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(TTableSaveList::fileNameFor(QLatin1String(c.chosen), c.format), QLatin1String(c.saved));
    }
}

} // namespace
