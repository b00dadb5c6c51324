/*
 * Tests the text form of a .reg store: parseRegLine sorts each line by its first character into
 * empty, key, locale, value or unknown lines, and checks that a value line is well formed.
 * formatKeyLine and formatValueLine write lines that parseRegLine reads back to the same name and
 * value. Before a value is written, isStorableValue must accept it. readRegFileLines splits a file
 * into lines whatever the line ending.
 */
#include "platform/RegFileFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One input line with its expected kind, name or key text, and value; text and value are compared
// only for the kinds that carry them.
struct LineCase
{
    const char* line;
    TRegLineKind kind;
    QString text;
    TRegistryValue value;
};

} // namespace

TEST(RegFileFormat, LinesAreTakenByTheirFirstCharacter)
{
    using K = TRegLineKind;
    const auto str = TRegistryValue::ofString;
    const auto num = TRegistryValue::ofInteger;
    // A dword is read as 32 bits in hexadecimal, so FFFFFFF8 gives -8 and 0000001e gives 30. Fewer
    // than eight digits are accepted, but more than eight digits, a sign, upper-case DWORD, spaces
    // around '=' or a bare number make a BadValue.
    const LineCase cases[] = {
        {"", K::Empty, {}, {}},
        {"[]", K::Key, "", {}},
        {"[\\Configuration]", K::Key, "\\Configuration", {}},
        {".DE", K::Locale, "DE", {}},
        {"Windows Registry Editor Version 5.00", K::UnknownLine, {}, {}},
        {" [\\Report]", K::UnknownLine, {}, {}},
        {"\"LastUser\"=\"anna\"", K::Value, "LastUser", str("anna")},
        {"\"LastUser\"=\"\"", K::Value, "LastUser", str("")},
        {"\"WndTop\"=dword:0000001e", K::Value, "WndTop", num(30)},
        {"\"WndLeft\"=dword:FFFFFFF8", K::Value, "WndLeft", num(-8)},
        {"\"WndLeft\"=dword:1e", K::Value, "WndLeft", num(30)},
        // A string runs to the last quote, so a stored text may hold quotes.
        {"\"LastUser\"=\"say \"hi\"\"", K::Value, "LastUser", str("say \"hi\"")},
        // The '=' that counts follows the name.
        {"\"a=b\"=\"c\"", K::Value, "a=b", str("c")},
        {"\"WndTop\"=dword:", K::BadValue, "WndTop", {}},
        {"\"WndTop\"=dword:12x", K::BadValue, "WndTop", {}},
        {"\"WndTop\"=dword:123456789", K::BadValue, "WndTop", {}},
        {"\"WndTop\"=dword:-1", K::BadValue, "WndTop", {}},
        {"\"WndTop\"=DWORD:00000001", K::BadValue, "WndTop", {}},
        {"\"WndTop\"=30", K::BadValue, "WndTop", {}},
        {"\"WndTop\" = dword:1", K::BadValue, "WndTop", {}},
        {"\"LastUser\"=\"open", K::BadValue, "LastUser", {}},
        {"\"LastUser\"", K::BadValue, "LastUser", {}},
        {"\"LastUser=\"x\"", K::BadValue, "LastUser=", {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const TRegLine parsed = parseRegLine(QString::fromUtf8(c.line));
        EXPECT_EQ(parsed.kind, c.kind);
        // Empty and unknown lines carry no name, so their text is not checked.
        if (c.kind != K::Empty && c.kind != K::UnknownLine) {
            EXPECT_EQ(parsed.text, c.text);
        }
        // A BadValue still yields its name but no value, so values are compared only for Value
        // lines.
        if (c.kind == K::Value) {
            EXPECT_EQ(parsed.value, c.value);
        }
    }
}

TEST(RegFileFormat, WrittenLinesReadBack)
{
    EXPECT_EQ(formatKeyLine("Software\\Kestrova"), "[Software\\Kestrova]");
    // Integers are written as eight lower-case hex digits; -1 becomes ffffffff because the value
    // is taken as 32 bits.
    EXPECT_EQ(formatValueLine("WndTop", TRegistryValue::ofInteger(30)), "\"WndTop\"=dword:0000001e");
    EXPECT_EQ(formatValueLine("WndTop", TRegistryValue::ofInteger(-1)), "\"WndTop\"=dword:ffffffff");
    EXPECT_EQ(formatValueLine("Name", TRegistryValue::ofString("x")), "\"Name\"=\"x\"");

    // These values test the round trip: quotes inside a string survive because the parser reads to
    // the last quote, and '=' and non-ASCII text are kept; both qint32 limits are covered.
    const std::pair<QString, TRegistryValue> values[] = {
        {"Path", TRegistryValue::ofString("/srv/data \"neu\"/")},
        {"Empty", TRegistryValue::ofString("")},
        {"Quote", TRegistryValue::ofString("\"")},
        {"Umlaut", TRegistryValue::ofString("Müller=ß")},
        {"Min", TRegistryValue::ofInteger(std::numeric_limits<qint32>::min())},
        {"Max", TRegistryValue::ofInteger(std::numeric_limits<qint32>::max())},
    };
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name.toStdString());
        // The round trip only means something for values that may be stored, so the test stops
        // here if one is refused.
        ASSERT_TRUE(isStorableValue(name, value));
        const TRegLine parsed = parseRegLine(formatValueLine(name, value));
        EXPECT_EQ(parsed.kind, TRegLineKind::Value);
        EXPECT_EQ(parsed.text, name);
        EXPECT_EQ(parsed.value, value);
    }
}

// A line break would split the written line, and a quote in the name would end the name early when
// the line is read back.
TEST(RegFileFormat, LineBreaksAndQuotedNamesCannotBeStored)
{
    EXPECT_FALSE(isStorableValue("a\"b", TRegistryValue::ofString("x")));
    EXPECT_FALSE(isStorableValue("a\nb", TRegistryValue::ofString("x")));
    EXPECT_FALSE(isStorableValue("a", TRegistryValue::ofString("x\ry")));
    EXPECT_FALSE(isStorableValue("a", TRegistryValue::ofString("x\ny")));
}

TEST(RegFileFormat, FileLinesEndAtCrLfOrEitherAlone)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("lines.reg");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte order mark, which must be dropped. CRLF, LF and a lone CR
    // each end a line, an empty line between two LFs is kept, and a last line without an ending is
    // still returned.
    file.write("\xEF\xBB\xBF[]\r\n\"a\"=\"M\xC3\xBCller\"\n\n.DE\r\"b\"=dword:1");
    file.close();

    QStringList lines;
    ASSERT_TRUE(readRegFileLines(name, lines));
    EXPECT_EQ(lines, QStringList({"[]", "\"a\"=\"Müller\"", "", ".DE", "\"b\"=dword:1"}));

    QStringList none;
    // Both a missing file and a directory make reading fail.
    EXPECT_FALSE(readRegFileLines(dir.filePath("missing.reg"), none));
    EXPECT_FALSE(readRegFileLines(dir.path(), none));
}
