/*
 * Tests the configuration logic that works without the window. It covers tree headers and
 * rights-gated pages, file name patterns and bag-code length lists, and the full entry check that
 * reports the first failure with its node, focus field and message. It also covers testing a
 * regular expression without touching the shared live pattern, and editing export columns in place
 * on a TExportFileConfig. goodEntries is the passing baseline that each failing case changes by
 * one or two fields, and now fixes the moment that date and time letters in patterns are formatted
 * with.
 */
#include "platform/MessageBoxes.h"
#include "ui/evaluation/RegularExpressionsClass.h"
#include "ui/management/ConfigurationEntryChecksClass.h"
#include "ui/management/ConfigurationTreeClass.h"
#include "ui/management/ExportColumnsClass.h"

#include <gtest/gtest.h>

namespace {

// A fixed moment, so formatted file names do not depend on the clock when the tests run.
const TDateTime now = encodeDateTime(2024, 3, 5, 8, 30, 15);

// Entries that pass every check: both files on, the length check with a good list.
TConfigurationEntries goodEntries()
{
    TConfigurationEntries entries;
    entries.createRunLogFile = true;
    // Format letters outside quotes are replaced by parts of now, and quoted parts stay as literal
    // text. The same pattern scores 0 in the file-name test below.
    entries.runLogFileName = QStringLiteral(R"(yyyymmdd"_"hhnnss"_"zz".QXP")");
    entries.createExportFile = true;
    entries.exportFileName = QStringLiteral(R"("Export.txt")");
    entries.checkBagCodeSize = true;
    // One single length and one range, without blanks, which the length-list test counts as valid.
    entries.bagCodeSizeEntry = QStringLiteral("5,10-12");
    return entries;
}

} // namespace

TEST(ConfigurationTree, HeadersNameTheAncestorsAndPagesFollowTheirRights)
{
    // headerOf joins the captions of a node and its ancestors with " / ". Node 8, for example,
    // gives its two ancestors followed by its own caption.
    EXPECT_EQ(TConfigurationTree::headerOf(0), "System");
    EXPECT_EQ(TConfigurationTree::headerOf(4), "Zentrifuge / Anmeldung");
    EXPECT_EQ(TConfigurationTree::headerOf(8), "Zentrifuge / Barcodes / Proben");
    EXPECT_EQ(TConfigurationTree::headerOf(13), "Datenspeicherung / Exportdatei");

    // The rights callback grants only the 0x10000 bit. Under it exactly the default page and the
    // two file pages are expected to be enabled, and every other page disabled.
    const auto onlyFiles = [](quint32 mask) { return (mask & 0x10000) != 0; };
    for (int page = 0; page < configurationPageCount; ++page) {
        const auto kind = TConfigurationPage(page);
        SCOPED_TRACE(page);
        const bool expected = kind == TConfigurationPage::Default || kind == TConfigurationPage::RunLogFile ||
                              kind == TConfigurationPage::ExportFile;
        EXPECT_EQ(TConfigurationTree::isPageEnabled(kind, onlyFiles), expected);
    }
}

// Results as the table shows them: 0 accepted, 1 for an empty pattern, 2 for an unpaired quote,
// and 4 when the formatted name holds a character such as ':', '/' or '?'. The 4 for "hh:nn" comes
// from formatting, since the colon is left outside quotes.
TEST(ConfigurationEntryChecks, FileNamePatternsAreJudgedAfterFormatting)
{
    const struct
    {
        const char* pattern;
        int result;
    } cases[] = {
        {"", 1},
        {R"("Export.txt)", 2},
        {R"(yyyymmdd"_"hhnnss"_"zz".QXP")", 0},
        {R"("Export.txt")", 0},
        {R"("Lauf"Z"_"K)", 0},
        {"hh:nn", 4},
        {R"("a/b")", 4},
        {R"("a?")", 4},
        {R"(dd"."mm"."yyyy)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(TConfigurationEntryChecks::checkEnteredFileName(QString::fromUtf8(c.pattern), now),
                  c.result);
    }
}

// Valid lists are comma-separated lengths or a-b ranges of at most two digits each. "123" fails on
// three digits, "5, 10" on the blank, and "5," and "10-" on a missing number.
TEST(ConfigurationEntryChecks, LengthListsAreLengthsAndRangesOfTwoDigits)
{
    const struct
    {
        const char* entry;
        bool valid;
    } cases[] = {{"5,10-12", true}, {"99", true},  {"1-2,3", true}, {"5, 10", false}, {"123", false},
                 {"", false},       {"5,", false}, {"10-", false},  {"a", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(TConfigurationEntryChecks::isBagCodeSizeListValid(QString::fromUtf8(c.entry)), c.valid);
    }
}

TEST(ConfigurationEntryChecks, TheFirstFailingCheckIsReportedWithItsPage)
{
    struct Case
    {
        const char* name;
        std::function<void(TConfigurationEntries&)> change;
        int node;
        TEntryField focus;
        QString messageStart;
    };
    // Each case starts from goodEntries. Only the first failing check is reported, with the tree
    // node to select, the field to focus and a message of which only the start is compared.
    const Case cases[] = {
        {"run-log quotes before a wrong export name",
         [](TConfigurationEntries& e) {
             e.runLogFileName = QStringLiteral(R"("a.QXP)");
             e.exportFileName.clear();
         },
         12, TEntryField::RunLogFileName,
         QStringLiteral(
             "Bei der Überprüfung des Dateinamens für die Laufprotokolle\r\nwurde eine ungültige Zahl an "
             "Textkennzeichnern entdeckt. Bitte\r\nstellen Sie sicher, dass jeweils am Anfang und am "
             "Ende eines\r\nTextteils das Zeichen \" steht.")},
        {"both wrong, only the export on",
         [](TConfigurationEntries& e) {
             // With run-log files off, the empty run-log name is not judged and the export name is
             // reported at node 13.
             e.createRunLogFile = false;
             e.runLogFileName.clear();
             e.exportFileName = QStringLiteral(R"("a:b")");
         },
         13, TEntryField::ExportFileName,
         QStringLiteral("Der in der Exportkonfiguration angegebene Dateiname enthält")},
        {"empty run-log name", [](TConfigurationEntries& e) { e.runLogFileName.clear(); }, 12,
         TEntryField::RunLogFileName,
         QStringLiteral("Für die Erzeugung der Laufprotokolle ist kein Dateiname")},
        {"empty length list", [](TConfigurationEntries& e) { e.bagCodeSizeEntry.clear(); }, 8,
         TEntryField::BagCodeSizeEntry, QStringLiteral("Die Längenprüfung ist aktiviert, aber keine Angabe")},
        {"length list with a blank",
         [](TConfigurationEntries& e) { e.bagCodeSizeEntry = QStringLiteral("5, 10"); }, 8,
         TEntryField::BagCodeSizeEntry,
         QStringLiteral("Bei der Auswertung der Angaben zur erlaubten Länge der Barcodes")},
        {"empty expression",
         [](TConfigurationEntries& e) {
             // The expression entry is left as goodEntries has it, unset.
             e.checkBagCodeSize = false;
             e.checkBagCodeRegEx = true;
         },
         8, TEntryField::BagCodeRegExEntry,
         QStringLiteral("Für die Syntaxprüfung ist kein Regulärer Ausdruck angegeben.")},
        {"expression that does not compile",
         [](TConfigurationEntries& e) {
             e.checkBagCodeRegEx = true;
             e.bagCodeRegExEntry = QStringLiteral("([0-9]");
         },
         8, TEntryField::BagCodeRegExEntry, QStringLiteral("Der eingegebene Reguläre Ausdruck kann nicht")},
        {"registered bags without a file", [](TConfigurationEntries& e) { e.checkBagSchedule = true; }, 8,
         TEntryField::None, QStringLiteral("Die Software ist konfiguriert, um nur bekannte Blutbeutel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConfigurationEntries entries = goodEntries();
        c.change(entries);
        const auto failure = TConfigurationEntryChecks::checkEnteredData(entries, now);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->node, c.node);
        EXPECT_EQ(failure->focus, c.focus);
        EXPECT_TRUE(failure->message.startsWith(c.messageStart)) << failure->message.toStdString();
    }
    // The untouched baseline passes, so each failure above comes from that case's change alone.
    EXPECT_FALSE(TConfigurationEntryChecks::checkEnteredData(goodEntries(), now).has_value());
}

TEST(ConfigurationEntryChecks, TestingAnExpressionLeavesTheLivePatternAlone)
{
    // A live pattern is compiled into the shared object first. After every case it must still be
    // in place and still match a scan.
    ASSERT_TRUE(SharedRegExpr->compile(QStringLiteral("^B[0-9]+$")));
    const struct
    {
        const char* expression;
        const char* text;
        bool failed;
        QString message;
    } cases[] = {
        {"[0-9]{3}", "AB12345", false,
         messageLines({QStringLiteral("Der eingegebene Reguläre Ausdruck wurde in der"),
                       QStringLiteral("Zeichenkette gefunden (123).")})},
        {"^[0-9]+$", "AB12", false,
         messageLines({QStringLiteral("Es konnte keine Übereinstimmung zwischen dem Regulären"),
                       QStringLiteral("Ausdruck und der eingegebenen Zeichenfolge gefunden werden.")})},
        {"([0-9]", "1", true,
         messageLines({QStringLiteral("Bei der Auswertung des Regulären Ausdruckes ist ein Fehler"),
                       QStringLiteral("aufgetreten. Bitte prüfen Sie die Eingabe!")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const TRegExTestResult result = TConfigurationEntryChecks::testRegularExpression(
            QString::fromUtf8(c.expression), QString::fromUtf8(c.text));
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(SharedRegExpr->expression(), "^B[0-9]+$");
        EXPECT_TRUE(SharedRegExpr->exec(QStringLiteral("B12")));
    }
}

TEST(ExportColumns, AddingRenamesInsertsAndSetsTheExtraTexts)
{
    // TExportColumns edits the parallel lists of the given config in place: index, header, the two
    // extra texts and the active flag.
    TExportFileConfig config;
    TExportColumns columns(config);
    int column = -1;
    // An empty heading is refused with NoHeading and adds nothing, so the next add still lands at
    // column 0.
    EXPECT_EQ(columns.add(7, QString(), -1, column), TExportColumns::TAddResult::NoHeading);
    EXPECT_EQ(columns.add(7, QStringLiteral("Status"), -1, column), TExportColumns::TAddResult::Added);
    EXPECT_EQ(column, 0);
    // The list text is the heading followed by the field's name in brackets. Field 7 gets PASS and
    // FAIL as its default extra texts.
    EXPECT_EQ(columns.listText(0), "Status [Fehlerstatus]");
    EXPECT_EQ(config.fieldActive, QList<bool>{true});
    EXPECT_EQ(config.fieldAddon1, QStringList{"PASS"});
    EXPECT_EQ(config.fieldAddon2, QStringList{"FAIL"});

    ASSERT_EQ(columns.add(0, QStringLiteral("Probe"), -1, column), TExportColumns::TAddResult::Added);
    ASSERT_EQ(columns.add(1, QStringLiteral("Gerät"), -1, column), TExportColumns::TAddResult::Added);
    // With the third column selected, a new one takes its place.
    EXPECT_EQ(columns.add(16, QStringLiteral("Start"), 2, column), TExportColumns::TAddResult::Added);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(config.fieldIndex, (QList<std::int32_t>{7, 0, 16, 1}));
    EXPECT_EQ(config.fieldAddon1[2], R"(dd"."mm"."yyyy hh":"nn":"ss)");
    EXPECT_EQ(config.fieldAddon2[2], "");

    // Adding a field that is already listed, under a new heading, renames its column (index 1)
    // instead of adding a second one. The same heading again gives AlreadyPresent.
    EXPECT_EQ(columns.add(0, QStringLiteral("Beutel"), -1, column), TExportColumns::TAddResult::Renamed);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(columns.add(0, QStringLiteral("Beutel"), -1, column),
              TExportColumns::TAddResult::AlreadyPresent);
    EXPECT_EQ(config.fieldHeader, (QStringList{"Status", "Beutel", "Start", "Gerät"}));

    // Removing column 0 once per column empties every parallel list, not only the index list.
    for (int left = columns.count(); left > 0; --left)
        columns.remove(0);
    EXPECT_EQ(columns.count(), 0);
    EXPECT_TRUE(config.fieldHeader.isEmpty() && config.fieldAddon1.isEmpty() &&
                config.fieldAddon2.isEmpty() && config.fieldActive.isEmpty());
}

TEST(ExportColumns, ExtraTextsMustBeGiven)
{
    // checkExtraTexts returns no value when the texts are acceptable and this refusal otherwise.
    const QString refusal = messageLines({QStringLiteral("Die Eingabe einer Zeichenkette ist notwendig."),
                                          QStringLiteral("Bitte überprüfen Sie die Eingabe.")});
    // Field 15 needs only the first text, while field 7 needs both.
    EXPECT_FALSE(TExportColumns::checkExtraTexts(15, QStringLiteral("hh:nn"), QString()).has_value());
    EXPECT_EQ(TExportColumns::checkExtraTexts(15, QString(), QString()), refusal);
    EXPECT_FALSE(TExportColumns::checkExtraTexts(7, QStringLiteral("OK"), QStringLiteral("NOK")).has_value());
    EXPECT_EQ(TExportColumns::checkExtraTexts(7, QStringLiteral("OK"), QString()), refusal);
}
