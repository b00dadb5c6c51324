/*
 * Checks the four device error text tables of the global DeviceErrorMessageHandler by probing
 * every code from codesToProbe() through member-function pointers. Expected code sets are built
 * from ranges and set operations, with counts cross-checked, rather than from a copy of the texts.
 * Further tests require each text to be a single line of printable German characters, allow only
 * known pairs of shared texts, pin texts known from the devices, and check that the derived tables
 * B and D keep their base texts. The final test maps device type ids to the table that
 * getErrorMessageForDeviceType must use.
 */
#include "comm/DeviceErrorMessageHandlerClass.h"

#include "tests/comm/texts/ProbeCodes.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

// The tables are checked by what every text must be and by the codes each table holds, with
// the texts pinned that are known from outside (shared texts, a derived table's own texts,
// the devices' misspellings); no copy of the tables is compared with itself.
namespace {

// The text a table gives for a code it does not hold; textsOf drops codes with this text.
const QString undefinedCode = QStringLiteral("Fehlernummer für Gerät nicht definiert!");
// The text the device-type lookup gives when no table belongs to the type; no table text may equal
// it.
const QString noTable = QStringLiteral("Fehlertext konnte nicht ermittelt werden!");

using TableLookup = void (TDeviceErrorMessageHandler::*)(std::int32_t, QString&) const;
using CodeSet = std::set<std::int32_t>;
using TextsByCode = std::map<std::int32_t, QString>;

// Pairs a table's name for trace messages with its lookup member, so every test can loop over the
// tables alike.
struct ErrorTable
{
    const char* name;
    TableLookup lookup;
};

const ErrorTable tableA{"A", &TDeviceErrorMessageHandler::getTableAErrorText};
const ErrorTable tableB{"B", &TDeviceErrorMessageHandler::getTableBErrorText};
const ErrorTable tableC{"C", &TDeviceErrorMessageHandler::getTableCErrorText};
const ErrorTable tableD{"D", &TDeviceErrorMessageHandler::getTableDErrorText};
const ErrorTable allTables[] = {tableA, tableB, tableC, tableD};

QString textOf(const ErrorTable& table, std::int32_t code)
{
    // Pre-filled so that a lookup that writes nothing returns "stale" and shows up as a wrong text
    // instead of passing unnoticed.
    QString text = QStringLiteral("stale");
    (DeviceErrorMessageHandler->*table.lookup)(code, text);
    return text;
}

// Every probed code with a text of its own; a lookup that leaves the text as it was shows
// up as a code with the text "stale".
TextsByCode textsOf(const ErrorTable& table)
{
    TextsByCode texts;
    for (const std::int32_t code : codesToProbe()) {
        const QString text = textOf(table, code);
        if (text != undefinedCode)
            texts.emplace(code, text);
    }
    return texts;
}

CodeSet codesOf(const TextsByCode& texts)
{
    CodeSet codes;
    for (const auto& entry : texts)
        codes.insert(entry.first);
    return codes;
}

// Both ends are included, so range(0, 27) holds 28 codes.
CodeSet range(std::int32_t first, std::int32_t last)
{
    CodeSet codes;
    for (std::int32_t code = first; code <= last; ++code)
        codes.insert(code);
    return codes;
}

CodeSet unite(CodeSet codes, const CodeSet& more)
{
    codes.insert(more.begin(), more.end());
    return codes;
}

CodeSet without(CodeSet codes, const CodeSet& dropped)
{
    for (const std::int32_t code : dropped)
        codes.erase(code);
    return codes;
}

// A holds 0 to 27 without 13, which is 27 codes; B also drops 27 and holds 26.
const CodeSet codesOfA = without(range(0, 27), {13});
const CodeSet codesOfB = without(codesOfA, {27});
// C holds 1 to 36 (36 codes), eleven single codes, 61 to 66 (6) and 70 to 87 (18), which is 71 in
// all.
const CodeSet codesOfC = unite(
    range(1, 36), unite({38, 40, 41, 44, 45, 46, 58, 59, 97, 98, 99}, unite(range(61, 66), range(70, 87))));
const CodeSet codesDroppedFromD = {9, 10, 13, 30, 38, 59};
const CodeSet codesWithOwnTextInD = {70, 71, 80};
const CodeSet codesAddedInD = unite({42, 43, 60, 67, 68, 69, 94, 95}, unite(range(47, 57), range(88, 91)));
// D drops six of C's codes and adds 8 single codes, 47 to 57 (11) and 88 to 91 (4), none of them
// in C, so 71 - 6 + 23 = 88.
const CodeSet codesOfD = unite(without(codesOfC, codesDroppedFromD), codesAddedInD);

// German letters and the signs the texts use: a text decoded with the wrong character set
// ("lÃ¤uft") or carrying a control character or a tab fails here.
bool isPlainGermanCharacter(QChar c)
{
    // Accepts printable ASCII from space to tilde plus the umlauts, ß and the degree sign;
    // everything else counts as a wrong character.
    return (c.unicode() >= 0x20 && c.unicode() < 0x7f) || QStringLiteral("äöüÄÖÜß°").contains(c);
}

} // namespace

TEST(DeviceErrorTexts, EachTableHoldsItsCodesAndNoOthers)
{
    const struct
    {
        const ErrorTable& table;
        const CodeSet& codes;
        std::size_t count;
    } cases[] = {
        {tableA, codesOfA, 27},
        {tableB, codesOfB, 26},
        {tableC, codesOfC, 71},
        {tableD, codesOfD, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.name);
        // Checking the count first shows whether a failure lies in the expected set built above or
        // in the table itself.
        EXPECT_EQ(c.codes.size(), c.count);
        EXPECT_EQ(codesOf(textsOf(c.table)), c.codes);
    }
}

TEST(DeviceErrorTexts, EveryTextIsOnePlainGermanLine)
{
    for (const ErrorTable& table : allTables) {
        for (const auto& [code, text] : textsOf(table)) {
            SCOPED_TRACE(testing::Message()
                         << "table " << table.name << ", code " << code << ": " << text.toStdString());
            // ASSERT stops before front() would be called on an empty text.
            ASSERT_FALSE(text.isEmpty());
            EXPECT_EQ(text, text.trimmed());
            EXPECT_FALSE(text.contains(QStringLiteral("  ")));
            EXPECT_TRUE(text.front().isUpper());
            EXPECT_NE(text, noTable);
            for (const QChar c : text)
                EXPECT_TRUE(isPlainGermanCharacter(c)) << "character U+" << std::hex << int(c.unicode());
        }
    }
}

// A text pasted at a second code shows as a shared text; only these are shared.
TEST(DeviceErrorTexts, NoTwoCodesShareATextButTheKnownPairs)
{
    const struct
    {
        const ErrorTable& table;
        std::vector<CodeSet> shared;
    } cases[] = {
        {tableA, {{4, 12}}},
        {tableB, {{4, 12}}},
        {tableC, {{78, 99}}},
        {tableD, {{78, 99}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.name);
        // Groups codes by text; each group with more than one code is a shared text. The groups
        // come out ordered by text, which matters only when more than one pair is expected.
        std::map<QString, CodeSet> codesByText;
        for (const auto& [code, text] : textsOf(c.table))
            codesByText[text].insert(code);
        std::vector<CodeSet> shared;
        for (const auto& entry : codesByText) {
            if (entry.second.size() > 1)
                shared.push_back(entry.second);
        }
        EXPECT_EQ(shared, c.shared);
    }
}

TEST(DeviceErrorTexts, TextsKnownFromTheDevices)
{
    const struct
    {
        const ErrorTable& table;
        std::int32_t code;
        const char* text;
    } cases[] = {
        {tableA, 0, "Motor läuft nicht an"},
        {tableA, 4, "Temperaturmessung der Zentrifuge gestört"},
        {tableA, 12, "Temperaturmessung der Zentrifuge gestört"},
        {tableA, 27, "Fehler innerhalb der Auswertung der Rotortabelle"},
        {tableB, 26, "Fehlermeldung durch den Unwuchtprozessor"},
        {tableC, 1, "Systemtakt instabil (PLL Unlock)"},
        {tableC, 14, "Übertemperatur im Kessel (> 50°C)"},
        {tableC, 70, "CLASS A Trap Softwarebreak aufgetreten"},
        {tableC, 78, "Solldrehzahl über maximaler Rotordrehzahl"},
        {tableC, 99, "Solldrehzahl über maximaler Rotordrehzahl"},
        {tableD, 42, "Wasserdruck unterhalb der Alarmschwelle"},
        // The devices' own spelling, kept as they report it.
        {tableD, 48, "Ungültige Daten im RAM des Controllers erntdeckt"},
        {tableD, 70, "Fehler in der Ansteuerelektronik des Deckelmotors"},
        {tableD, 71, "Falsche Drehrichtung Antriebsmotor Deckel"},
        {tableD, 80, "Ein erwarteter Zustandsübergang ist augeblieben"},
        {tableD, 95, "Software hat einen Reset ausgelöst"},
        // A code a table lacks, inside its range and outside.
        {tableA, 13, "Fehlernummer für Gerät nicht definiert!"},
        {tableB, 27, "Fehlernummer für Gerät nicht definiert!"},
        {tableD, 38, "Fehlernummer für Gerät nicht definiert!"},
        {tableC, -1, "Fehlernummer für Gerät nicht definiert!"},
        {tableD, std::numeric_limits<std::int32_t>::max(), "Fehlernummer für Gerät nicht definiert!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "table " << c.table.name << ", code " << c.code);
        EXPECT_EQ(textOf(c.table, c.code), QString::fromUtf8(c.text));
    }
}

// B is A without one code; D keeps the texts of C's codes that it shares, except its own.
TEST(DeviceErrorTexts, DerivedTablesKeepTheirBaseTexts)
{
    // at() throws for a code of B that A lacks, so a code added to B alone fails this test too.
    const TextsByCode a = textsOf(tableA);
    const TextsByCode b = textsOf(tableB);
    for (const auto& [code, text] : b)
        EXPECT_EQ(text, a.at(code)) << "code " << code;

    const TextsByCode c = textsOf(tableC);
    const TextsByCode d = textsOf(tableD);
    for (const auto& [code, text] : d) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        // Codes that D holds but C does not are skipped; their texts are pinned only by the
        // earlier tests.
        if (codesWithOwnTextInD.contains(code)) {
            EXPECT_NE(text, c.at(code));
        } else if (c.contains(code)) {
            EXPECT_EQ(text, c.at(code));
        }
    }
}

TEST(DeviceErrorTexts, DeviceTypeChoosesTheTable)
{
    const ErrorTable* const none = nullptr;
    const struct
    {
        std::int64_t deviceTypeId;
        const ErrorTable* table;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), none},
        {-1, none},
        {0, none},
        {1, &tableA},
        {2, &tableA},
        {3, &tableA},
        {4, &tableA},
        {5, &tableB},
        {6, &tableB},
        {7, &tableC},
        {8, &tableC},
        {9, &tableD},
        {10, &tableD},
        {11, &tableD},
        {12, &tableD},
        {13, &tableA},
        {14, &tableA},
        {15, &tableD},
        {16, &tableD},
        {17, none},
        {std::int64_t(1) << 32 | 1, none},
        {std::numeric_limits<std::int64_t>::max(), none},
    };
    for (const auto& c : cases) {
        for (const std::int32_t code : codesToProbe()) {
            SCOPED_TRACE(testing::Message() << "device type " << c.deviceTypeId << ", code " << code);
            QString text = QStringLiteral("stale");
            // Every probed code is tried for each type, so the type must pick the whole table
            // rather than only some codes.
            DeviceErrorMessageHandler->getErrorMessageForDeviceType(code, text, c.deviceTypeId);
            EXPECT_EQ(text, c.table ? textOf(*c.table, code) : noTable);
        }
    }
}
