// Old result-code files (".cfg"): one record per file, written here from the layout of each
// version, and broken ones beside them.
#include "platform/Windows1252.h"
#include "tests/data/resultcodes/ResultCodeFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Offsets of the code and description fields of each kind; a code field is a length byte
// and 32 characters.
struct CfgLayout
{
    int version;
    // Total record length in bytes; a file shorter than this gives 60005.
    int recordSize;
    int slotCount;
    // Width of a description's text; each description slot takes one more byte for its length.
    int descriptionLength;
    // Offset of the first run code slot; code slots are 33 bytes apart.
    int runCodes;
    int runDescriptions;
    int bagCodes;
    int bagDescriptions;
};

// For version 4 the run codes take 20×33 = 660 bytes, so run descriptions start at 7187+660 =
// 7847. After 20×51 = 1020 more bytes the bag codes start at 8867. Versions 5 and 6 share offsets
// and differ only in record size.
constexpr CfgLayout cfgLayouts[] = {
    {4, 10603, 20, 50, 7187, 7847, 8867, 9527},
    {5, 16142, 30, 50, 10708, 11698, 13228, 14218},
    {6, 16144, 30, 50, 10708, 11698, 13228, 14218},
    {7, 27920, 50, 100, 9580, 11230, 16280, 17930},
};

// One record: the fields start unused (length 0); every byte that the import must not
// read is filled with noise.
class CfgFile
{
public:
    // Every byte starts as 0xEE. The span from the first run code to the end of the last bag
    // description is then zeroed, so every length byte there is 0; for version 4 that span ends at
    // 9527+1020 = 10547.
    explicit CfgFile(const CfgLayout& layout) : layout(layout), record(layout.recordSize, '\xEE')
    {
        record[0] = char(layout.version);
        const int end = layout.bagDescriptions + layout.slotCount * (layout.descriptionLength + 1);
        record.replace(layout.runCodes, end - layout.runCodes, QByteArray(end - layout.runCodes, '\0'));
    }

    CfgFile& run(int slot, const QString& code, const QString& description)
    {
        return put(layout.runCodes, layout.runDescriptions, slot, code, description);
    }
    CfgFile& bag(int slot, const QString& code, const QString& description)
    {
        return put(layout.bagCodes, layout.bagDescriptions, slot, code, description);
    }
    // A length byte as it stands in the file, whatever the field's width.
    CfgFile& lengthByte(int offset, int length)
    {
        // Sets only the length byte, so a test can claim a length wider than the field without
        // touching its text.
        record[offset] = char(length);
        return *this;
    }

    QByteArray bytes() const { return record; }

private:
    CfgFile& put(int codes, int descriptions, int slot, const QString& code, const QString& description)
    {
        // A slot's code starts at codes + 33×slot; version 4 run slot 3 is at 7187+99 = 7286.
        text(codes + slot * 33, 32, code);
        text(descriptions + slot * (layout.descriptionLength + 1), layout.descriptionLength, description);
        return *this;
    }

    // The rest of a field is filled too: only the length byte tells where the text ends.
    void text(int offset, int width, const QString& value)
    {
        // The value is encoded in Windows-1252 and cut to the field width, but the length byte
        // keeps the full size, so callers must pass values that fit.
        const QByteArray bytes = toWindows1252(value);
        record[offset] = char(bytes.size());
        record.replace(offset + 1, width, (bytes + QByteArray(width, 'x')).left(width));
    }

    CfgLayout layout;
    QByteArray record;
};

class ResultCodeFile : public ResultCodeTest
{
protected:
    void SetUp() override
    {
        ResultCodeTest::SetUp();
        loadFourCodes();
        manager.startEditing();
    }

    QString write(const QByteArray& bytes)
    {
        // Every call overwrites the same Befunde.cfg, so successive cases reuse one path.
        const QString name = dir.filePath(QStringLiteral("Befunde.cfg"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return name;
    }

    // The working copy's lines without the IDs.
    template <class TGetLines>
    QStringList lines(TGetLines getLines)
    {
        QStringList all;
        (manager.*getLines)(all);
        for (QString& line : all)
            line = line.section(u',', 0, 1);
        return all;
    }
    QStringList runLines() { return lines(&TResultCodeManager::getRunResultEditListLines); }
    QStringList bagLines() { return lines(&TResultCodeManager::getBagResultEditListLines); }

    QTemporaryDir dir;
};

QString line(const QString& code, const QString& description)
{
    return QStringLiteral("\"%1\",\"%2\"").arg(code, description);
}

TEST_F(ResultCodeFile, EveryVersionAddsTheUsedSlotsOfBothKinds)
{
    for (const CfgLayout& layout : cfgLayouts) {
        SCOPED_TRACE(layout.version);
        // Restarting the phase resets the working copies to the loaded codes, so every version is
        // compared against the same two stored lines per kind.
        manager.startEditing();
        const QString longCode(32, u'C');
        const QString longDescription(layout.descriptionLength, u'D');
        const int last = layout.slotCount - 1;
        CfgFile file(layout);
        // Slot 3 is empty and slot 4 is used: the description of slot 4 goes with it.
        file.run(0, QStringLiteral("RRC010"), QStringLiteral("Lauf zu lang"))
            .run(2, QString(), QStringLiteral("ohne Code"))
            .run(3, QStringLiteral("RRC011"), QStringLiteral("Temperatur \u00FCberschritten"))
            .run(last, longCode, longDescription)
            .bag(0, QStringLiteral("BRC010"), QString())
            .bag(last, QStringLiteral("BRC011"), QStringLiteral("H\u00E4molyse"));

        // Run slot 2 has a description but no code and is skipped, while bag slot 0 has a code
        // with an empty description and is added. Codes of the full 32 characters and descriptions
        // of the full width come through whole.
        EXPECT_TRUE(manager.importResultCodeFile(write(file.bytes()), rckRunCodes | rckBagCodes));
        EXPECT_TRUE(codes().empty());
        EXPECT_EQ(runLines(), (QStringList{
                                  line("RRC001", "Lauf ohne Beanstandung"),
                                  line("RRC002", "Unwucht"),
                                  line("RRC010", "Lauf zu lang"),
                                  line("RRC011", "Temperatur \u00FCberschritten"),
                                  line(longCode, longDescription),
                              }));
        EXPECT_EQ(bagLines(), (QStringList{
                                  line("BRC001", "Beutel ohne Beanstandung"),
                                  line("BRC002", "Beutel undicht"),
                                  line("BRC010", ""),
                                  line("BRC011", "H\u00E4molyse"),
                              }));
    }
    // Nothing reaches the database before the commit.
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 2);
}

TEST_F(ResultCodeFile, KindsSelectTheCatalogues)
{
    CfgFile file(cfgLayouts[0]);
    file.run(0, QStringLiteral("RRC010"), QStringLiteral("Lauf")).bag(0, QStringLiteral("BRC010"), {});
    const QString name = write(file.bytes());
    const QStringList runsBefore = runLines();
    const QStringList bagsBefore = bagLines();

    // The kind flags choose the catalogues; 0 imports nothing and still succeeds.
    ASSERT_TRUE(manager.importResultCodeFile(name, rckRunCodes));
    EXPECT_EQ(runLines().size(), runsBefore.size() + 1);
    EXPECT_EQ(bagLines(), bagsBefore);

    // Each import starts from a freshly opened phase, so only its own catalogue differs from
    // before.
    manager.startEditing();
    ASSERT_TRUE(manager.importResultCodeFile(name, rckBagCodes));
    EXPECT_EQ(runLines(), runsBefore);
    EXPECT_EQ(bagLines().size(), bagsBefore.size() + 1);

    manager.startEditing();
    ASSERT_TRUE(manager.importResultCodeFile(name, 0));
    EXPECT_EQ(runLines(), runsBefore);
    EXPECT_EQ(bagLines(), bagsBefore);
}

// A code already in use is left out and the import goes on; every add clears the
// collector, so only the last code's check is reported.
TEST_F(ResultCodeFile, CodesInUseAreLeftOut)
{
    CfgFile file(cfgLayouts[1]);
    file.run(0, QStringLiteral("RRC001"), QStringLiteral("doppelt"))
        .run(1, QStringLiteral("RRC020"), QStringLiteral("neu"))
        .run(2, QStringLiteral("RRC020"), QStringLiteral("zweimal in der Datei"));
    // Slot 0 clashes with stored RRC001, and slot 2 clashes with the RRC020 just taken from slot
    // 1; both are skipped and the import returns false.
    EXPECT_FALSE(manager.importResultCodeFile(write(file.bytes()), rckRunCodes));
    EXPECT_EQ(codes(), std::vector<int>{60004});
    EXPECT_EQ(runLines(), (QStringList{line("RRC001", "Lauf ohne Beanstandung"), line("RRC002", "Unwucht"),
                                       line("RRC020", "neu")}));

    manager.startEditing();
    // Slot 0 still clashes and is still left out, but the last check now passes, so the import
    // returns true: the result follows only the final add.
    file.run(2, QStringLiteral("RRC021"), QStringLiteral("neu"));
    EXPECT_TRUE(manager.importResultCodeFile(write(file.bytes()), rckRunCodes));
    EXPECT_EQ(runLines().size(), 4);
}

TEST_F(ResultCodeFile, BrokenFilesAddNothingAndGiveTheirCode)
{
    const CfgLayout& v4 = cfgLayouts[0];
    auto good = [&] {
        CfgFile file(v4);
        file.run(0, QStringLiteral("RRC010"), QStringLiteral("Lauf")).bag(0, QStringLiteral("BRC010"), {});
        return file;
    };
    auto withVersion = [&](int version) {
        QByteArray bytes = good().bytes();
        bytes[0] = char(version);
        return bytes;
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int code;
    };
    // Version 0 and versions above 7 give 60001, versions 1 to 3 give 60002, and every size or
    // length fault gives 60005. The width cases set run slot 1's code length to 33 and the first
    // bag description's length to 51.
    const Case cases[] = {
        {"version 0", withVersion(0), 60001},
        {"version 8", withVersion(8), 60001},
        {"version 255", withVersion(255), 60001},
        {"version 1", withVersion(1), 60002},
        {"version 2", withVersion(2), 60002},
        {"version 3", withVersion(3), 60002},
        {"empty file", QByteArray(), 60005},
        {"file ends inside the record", good().bytes().chopped(1), 60005},
        {"only the version byte", QByteArray(1, '\x07'), 60005},
        {"code wider than its field", good().lengthByte(v4.runCodes + 33, 33).bytes(), 60005},
        {"description wider than its field", good().lengthByte(v4.bagDescriptions, 51).bytes(), 60005},
    };
    // Taken once before the loop: every broken case must leave both working copies exactly as they
    // were.
    const QStringList runsBefore = runLines();
    const QStringList bagsBefore = bagLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(manager.importResultCodeFile(write(c.bytes), rckRunCodes | rckBagCodes));
        EXPECT_EQ(codes(), std::vector<int>{c.code});
        EXPECT_EQ(firstContext(), QStringLiteral("TResultCodeManager"));
        EXPECT_EQ(runLines(), runsBefore);
        EXPECT_EQ(bagLines(), bagsBefore);
    }

    // A missing file gives the same code as a truncated one.
    EXPECT_FALSE(manager.importResultCodeFile(dir.filePath(QStringLiteral("fehlt.cfg")), rckRunCodes));
    EXPECT_EQ(codes(), std::vector<int>{60005});

    // The fields of a kind that is not imported are not read.
    EXPECT_TRUE(
        manager.importResultCodeFile(write(good().lengthByte(v4.bagDescriptions, 51).bytes()), rckRunCodes));
    EXPECT_EQ(runLines().size(), runsBefore.size() + 1);
}

TEST_F(ResultCodeFile, ImportNeedsAnOpenEditingPhase)
{
    const QString name = write(CfgFile(cfgLayouts[3]).run(0, QStringLiteral("RRC010"), {}).bytes());
    manager.cancelEditing();
    EXPECT_FALSE(manager.importResultCodeFile(name, rckRunCodes));
    // Importing outside a phase fails with 40401 and adds nothing.
    EXPECT_EQ(codes(), std::vector<int>{40401});
    EXPECT_EQ(firstContext(), QStringLiteral("TResultCodeManager"));

    // With no code stored at all, as in a new installation, the phase is open all the same.
    TBagResultsDataArray bags;
    // Deleting every stored code through the handler and reloading leaves both catalogues empty;
    // the phase must still open, and the import and commit must still work.
    ASSERT_TRUE(handler.getActiveBagResults(bags));
    for (const auto& code : bags)
        ASSERT_TRUE(handler.deleteBagResult(*code));
    TRunResultsDataArray runs;
    ASSERT_TRUE(handler.getActiveRunResults(runs));
    for (const auto& code : runs)
        ASSERT_TRUE(handler.deleteRunResult(*code));
    ASSERT_TRUE(manager.loadResultCodes());
    manager.startEditing();
    EXPECT_TRUE(manager.isEditing());
    EXPECT_TRUE(manager.importResultCodeFile(name, rckRunCodes));
    EXPECT_EQ(runLines().size(), 1);
    EXPECT_TRUE(bagLines().isEmpty());
    ASSERT_TRUE(manager.commitEditing());
    EXPECT_FALSE(manager.isEditing());
    EXPECT_TRUE(manager.runResultBarcodeExists(QStringLiteral("RRC010")));
}

} // namespace
