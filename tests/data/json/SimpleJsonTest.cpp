/*
 * Tests the small JSON reader and writer. TJSONParser takes text whose root is an object or an
 * array of objects and builds a tree of child objects and TJSONValue members, keeping each scalar
 * as the text it was written as. TJSONData turns such text into booleans, integers, floats, times
 * and date-times, and throws EJSONInvalidAccess when the text does not fit the accessor.
 * TJSONBuilder writes objects and arrays through paired begin and end calls, in a compact or a
 * line mode. The last tests feed the builder's output back into the parser to show that both sides
 * agree.
 */
#include "data/SimpleJsonClass.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Returns the member's text or the marker "<missing>", so an absent name fails the comparison with
// a readable value instead of dereferencing null.
QByteArray stringOf(const TJSONObject& object, const char* name)
{
    const TJSONValue* value = object.getValue(name);
    return value ? value->asString() : QByteArray("<missing>");
}

// Builds depth levels of objects, counting the innermost {}. For depth 3 the loop adds {"a":
// twice, then {} and two closing braces, giving {"a":{"a":{}}}.
QByteArray nested(int depth)
{
    QByteArray text;
    for (int i = 1; i < depth; ++i)
        text += "{\"a\":";
    text += "{}";
    text += QByteArray(depth - 1, '}');
    return text;
}

} // namespace

TEST(JsonParser, AcceptsOnlyTheReadableShapes)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        bool error;
    };
    // Only an object or an array of objects may be the root, and nothing may follow the closed
    // root. An escaped backslash before a quote lets that quote close the name; an escaped quote
    // does not.
    const Case cases[] = {
        {"empty braces", "{}", false},
        {"root array of objects", "[{},{\"a\":1}]", false},
        {"all member kinds", R"({"s":"x","n":-1.5e3,"t":true,"z":null,"o":{},"ao":[{}],"as":[1,"2"]})",
         false},
        {"empty text", "", true},
        {"blanks only", " \r\n\t", true},
        {"root array of numbers", "[1,2]", true},
        {"root scalar", "1", true},
        {"root string", "\"x\"", true},
        {"empty name", R"({"":1})", true},
        {"unquoted name", "{a:1}", true},
        {"name without colon", R"({"a"})", true},
        {"name whose closing quote is escaped", R"({"a\":1})", true},
        {"name ending in an escaped backslash", R"({"a\\":1})", false},
        {"member without value", R"({"a":})", true},
        {"scalar element in an array of objects", R"({"a":[{},1]})", true},
        {"text after the root", "{}x", true},
        {"brace after the root", R"({"a":1}})", true},
        {"second root", "{}{}", true},
        {"unclosed root", R"({"a":1)", true},
        {"unclosed array", R"({"a":[1,2})", true},
        {"mismatched root bracket", R"({"a":1])", true},
        {"\\u escape without hex digits", R"({"a":"\u12G4"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parser is built for each case, and only its error flag is compared.
        EXPECT_EQ(TJSONParser(c.text).error, c.error);
    }
}

TEST(JsonParser, BuildsTheTreeInOrderKeepingDuplicates)
{
    const TJSONParser parser(
        R"({"a":1,"a":2,"o":{"p":{"q":"deep"}},"list":[{"k":1},{"k":2}],"o":{"last":true}})");
    ASSERT_FALSE(parser.error);
    EXPECT_EQ(parser.getName(), "root");
    EXPECT_TRUE(parser.hasValue("a"));
    // Names are compared exactly, so "A" is not found, and of the two members named "a" the later
    // one answers.
    EXPECT_FALSE(parser.hasValue("A"));
    EXPECT_EQ(stringOf(parser, "a"), "2");

    // Duplicate objects are not merged: both "o" objects and "list" are children, and index 0 is
    // the first "o", the one holding p.
    ASSERT_EQ(parser.getObjectCount(), 3);
    EXPECT_EQ(stringOf(*parser.getObjectAt(0)->getObject("p"), "q"), "deep");
    // The last of two objects of the same name wins the lookup.
    EXPECT_TRUE(parser.getObject("o")->hasValue("last"));
    // Indexes past either end give nullptr rather than failing.
    EXPECT_EQ(parser.getObjectAt(3), nullptr);
    EXPECT_EQ(parser.getObjectAt(-1), nullptr);

    const TJSONObject* list = parser.getObject("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getObjectCount(), 2);
    // Objects inside an array become children with an empty name.
    EXPECT_EQ(list->getObjectAt(1)->getName(), "");
    EXPECT_EQ(stringOf(*list->getObjectAt(1), "k"), "2");
}

TEST(JsonParser, RootArrayGivesUnnamedChildren)
{
    // With an array at the root the parser is still an object, and each element becomes one of its
    // unnamed children.
    const TJSONParser parser(R"([{"v":"x"},{"v":"y"}])");
    ASSERT_FALSE(parser.error);
    ASSERT_EQ(parser.getObjectCount(), 2);
    EXPECT_EQ(stringOf(*parser.getObjectAt(0), "v"), "x");
    EXPECT_EQ(stringOf(*parser.getObjectAt(1), "v"), "y");
}

TEST(JsonParser, ScalarArraysAreCutAtCommasOutsideStrings)
{
    const TJSONParser parser(R"({"n":[],"m":[1,"x,y",true],"deep":[[1,2],[3]]})");
    ASSERT_FALSE(parser.error);
    // An empty array has no items, and asString on it gives empty text rather than failing.
    EXPECT_EQ(parser.getValue("n")->getCount(), 0);
    EXPECT_EQ(parser.getValue("n")->asString(), "");

    const TJSONValue* m = parser.getValue("m");
    ASSERT_EQ(m->getCount(), 3);
    EXPECT_EQ(m->getItem(0)->asString(), "1");
    EXPECT_EQ(m->getItem(1)->asString(), "x,y");
    EXPECT_EQ(m->getItem(2)->asString(), "true");
    EXPECT_EQ(m->getItem(3), nullptr);
    EXPECT_EQ(m->getItem(-1), nullptr);

    // Nested arrays are not taken apart, only cut.
    const TJSONValue* deep = parser.getValue("deep");
    // The text is split at every comma outside a string, brackets included: [[1,2],[3]] becomes
    // "[1", "2]" and "[3]".
    ASSERT_EQ(deep->getCount(), 3);
    EXPECT_EQ(deep->getItem(0)->asString(), "[1");
    EXPECT_EQ(deep->getItem(2)->asString(), "[3]");
}

TEST(JsonParser, KeepsScalarsAsWrittenAndUnescapesStrings)
{
    struct Case
    {
        const char* name;
        QByteArray member;
        QByteArray expected;
    };
    const Case cases[] = {
        {"number as written", "1.50E+2", "1.50E+2"},
        {"null as written", "null", "null"},
        {"plain string", R"("abc")", "abc"},
        {"quote and backslash", R"("q\"b\\")", "q\"b\\"},
        {"control escapes", R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {"\\u below 256 gives its byte, above gives nothing", R"("\u00e9\u20ac")", "\xE9"},
        {"escaped slash is dropped", R"("a\/b")", "ab"},
        {"short \\u escape", R"("x\u12")", "x12"},
        {"bytes from 128 stay", "\"\xFC\xE4\"", "\xFC\xE4"},
        {"blank inside a string stays", R"("a b")", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is wrapped as the only member of an object, because the root must be an
        // object.
        const TJSONParser parser("{\"v\":" + c.member + "}");
        ASSERT_FALSE(parser.error);
        EXPECT_EQ(stringOf(parser, "v"), c.expected);
    }
}

TEST(JsonParser, SkipsWhitespaceOnlyOutsideStrings)
{
    // Blanks, tabs and line breaks between tokens are skipped, while the tab inside "x\ty" is
    // kept.
    const TJSONParser parser("{\r\n\t\"a\" :\t\"x\ty\" ,\n  \"b\": [ 1 , 2 ]\r\n}\r\n");
    ASSERT_FALSE(parser.error);
    EXPECT_EQ(stringOf(parser, "a"), "x\ty");
    EXPECT_EQ(parser.getValue("b")->getItem(1)->asString(), "2");
}

TEST(JsonParser, RefusesNestingBeyondTheBound)
{
    // The bound is inclusive: maxDepth levels, counted as nested() counts them, still parse.
    EXPECT_FALSE(TJSONParser(nested(TJSONParser::maxDepth)).error);
    EXPECT_TRUE(TJSONParser(nested(TJSONParser::maxDepth + 1)).error);
    // Hostile depth fails cleanly rather than exhausting the stack.
    EXPECT_TRUE(TJSONParser(nested(200000)).error);
    // Opening brackets with no closing text at all are refused too.
    EXPECT_TRUE(TJSONParser(QByteArray(100000, '[')).error);
}

TEST(JsonData, ReadsScalarsOrRaisesInvalidAccess)
{
    // asBoolean ignores case, asInteger reads both ends of the signed 32-bit range, and asTime
    // takes hh:mm:ss as well as h:mm.
    const TJSONData t("TRUE");
    EXPECT_TRUE(t.asBoolean());
    EXPECT_FALSE(TJSONData("fAlSe").asBoolean());
    EXPECT_EQ(TJSONData("2147483647").asInteger(), 2147483647);
    EXPECT_EQ(TJSONData("-2147483648").asInteger(), -2147483648LL);
    EXPECT_DOUBLE_EQ(TJSONData("1.5e3").asFloat(), 1500.0);
    EXPECT_DOUBLE_EQ(TJSONData("-0.25").asFloat(), -0.25);
    EXPECT_DOUBLE_EQ(TJSONData("00:29:59").asTime(), encodeTime(0, 29, 59));
    EXPECT_DOUBLE_EQ(TJSONData("7:05").asTime(), encodeTime(7, 5, 0));

    struct Bad
    {
        QByteArray text;
        std::function<void(const TJSONData&)> read;
        const char* accessor;
    };
    // Each text here must be refused by the named accessor, including numbers one past 32 bits,
    // times out of range or with the wrong number of parts, and dates that do not exist.
    const Bad bad[] = {
        {"yes", [](const TJSONData& d) { d.asBoolean(); }, "asBoolean"},
        {"2147483648", [](const TJSONData& d) { d.asInteger(); }, "asInteger"},
        {"1.0", [](const TJSONData& d) { d.asInteger(); }, "asInteger"},
        {"", [](const TJSONData& d) { d.asInteger(); }, "asInteger"},
        {"1,5", [](const TJSONData& d) { d.asFloat(); }, "asFloat"},
        {"inf", [](const TJSONData& d) { d.asFloat(); }, "asFloat"},
        {"24:00:00", [](const TJSONData& d) { d.asTime(); }, "asTime"},
        {"12", [](const TJSONData& d) { d.asTime(); }, "asTime"},
        {"1:2:3:4", [](const TJSONData& d) { d.asTime(); }, "asTime"},
        {"2021-02-30T12:00:00Z", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
        {"2021-02-01", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
        // Only the form the writer gives: it would write these back in another form.
        {"99999-1-01T08:01:00Z", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
        {"2021-2-01T08:01:00Z", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
        {"2021-02-01T8:01:00Z", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
        {"2021-02-01T08:1:000Z", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
        {"+021-02-01T08:01:00Z", [](const TJSONData& d) { d.asDateTime(); }, "asDateTime"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text.constData());
        try {
            b.read(TJSONData(b.text));
            ADD_FAILURE() << "no exception";
        } catch (const EJSONInvalidAccess& e) {
            // The message carries the accessor's name and then the raw text after a comma, so an
            // empty text ends in ",)".
            EXPECT_EQ(QByteArray(e.what()),
                      "Invalid JSON value access (TJSONData." + QByteArray(b.accessor) + "," + b.text + ")");
        }
    }
}

TEST(JsonData, DateTimeIgnoresWhatFollowsTheSecondsButTimeNeedsTandZ)
{
    const TDateTime expected = encodeDateTime(2021, 2, 1, 12, 34, 56);
    const TJSONData utc("2021-02-01T12:34:56Z");
    const TJSONData offset("2021-02-01T12:34:56.789+01:00");
    // Whatever follows the seconds is ignored, the fraction and offset included, so both texts
    // give the same value and the +01:00 is not applied.
    EXPECT_DOUBLE_EQ(utc.asDateTime(), expected);
    EXPECT_DOUBLE_EQ(offset.asDateTime(), expected);
    EXPECT_DOUBLE_EQ(utc.asTime(), encodeTime(12, 34, 56));
    // asTime takes the time out of a full date-time only when a T comes before it and a Z right
    // after it.
    EXPECT_THROW(offset.asTime(), EJSONInvalidAccess);
}

// What the reader takes, the writer gives back unchanged, before 1899-12-30 as after it.
TEST(JsonData, ADateTimeIsWrittenBackAsItWasRead)
{
    for (const char* text : {"1899-12-29T06:00:00Z", "1899-12-28T06:00:00Z", "1899-12-30T00:00:01Z",
                             "0001-01-01T00:00:00Z", "2024-02-29T23:59:59Z", "9999-12-31T23:59:59Z"}) {
        SCOPED_TRACE(text);
        TJSONBuilder builder;
        builder.beginObject();
        // Kind 2 writes date and time with a trailing Z, the form read here, so the text must come
        // back byte for byte.
        builder.addDateTime("t", 2, TJSONData(text).asDateTime());
        builder.endObject();
        EXPECT_EQ(builder.getText(), R"({"t":")" + QByteArray(text) + R"("})");
    }
    // Before 1899-12-30 the whole part counts days back and the size of the fraction is the time
    // of day, so 06:00 one day back is -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(TJSONData("1899-12-29T06:00:00Z").asDateTime(), -1.25);
}

TEST(JsonValue, ReadsItsFirstItemAndAnEmptyValueAsEmptyText)
{
    TJSONValue value("v");
    // With no item the value reads as empty text, yet asInteger throws with that empty text in its
    // message.
    EXPECT_EQ(value.asString(), "");
    try {
        value.asInteger();
        ADD_FAILURE() << "no exception";
    } catch (const EJSONInvalidAccess& e) {
        EXPECT_STREQ(e.what(), "Invalid JSON value access (TJSONData.asInteger,)");
    }
    value.addItem(TJSONData("12"));
    value.addItem(TJSONData("x"));
    // With items, the accessors read the first one, so the "x" in the second is never looked at.
    EXPECT_EQ(value.asInteger(), 12);
    EXPECT_EQ(value.getCount(), 2);
}

TEST(JsonBuilder, LineModeSplitsElementsAndSpacesColonsOutsideStrings)
{
    TJSONBuilder builder;
    // Each member or item gets its own CRLF-ended line, indented two spaces per level, and names
    // get ": ". Colons inside string values are left alone, even one after an escaped quote.
    builder.lineMode = true;
    builder.beginObject();
    builder.addInteger("a", 1);
    builder.addString("b", "x:y");
    builder.addString("c", "q\":z");
    builder.beginNamedArray("e");
    builder.endArray();
    builder.beginNamedArray("l");
    builder.addIntegerItem(-3);
    builder.addBooleanItem(1);
    builder.endArray();
    builder.beginNamedObject("o");
    builder.addDateTime("d", 2, encodeDateTime(2024, 3, 5, 8, 15, 30));
    builder.endObject();
    builder.endObject();
    EXPECT_EQ(builder.getText(), "{\r\n"
                                 "  \"a\": 1,\r\n"
                                 "  \"b\": \"x:y\",\r\n"
                                 "  \"c\": \"q\\\":z\",\r\n"
                                 "  \"e\": [\r\n"
                                 "  ],\r\n"
                                 "  \"l\": [\r\n"
                                 "    -3,\r\n"
                                 "    true\r\n"
                                 "  ],\r\n"
                                 "  \"o\": {\r\n"
                                 "    \"d\": \"2024-03-05T08:15:30Z\"\r\n"
                                 "  }\r\n"
                                 "}\r\n");
}

TEST(JsonBuilder, CompactModeEscapesTextsButNotNames)
{
    TJSONBuilder builder;
    EXPECT_EQ(builder.getText(), "");
    builder.beginArray();
    builder.beginObject();
    builder.addString("n:a", "a\"b\\c\b\f\n\r\t\x01/\xFC");
    builder.addBoolean("f", 0);
    // Kind 0 writes only the time and drops the milliseconds without rounding, so 23:59:59.499
    // comes out as 23:59:59; kind 1 writes only the date.
    builder.addDateTime("t", 0, encodeTime(23, 59, 59, 499));
    builder.addDateTime("d", 1, encodeDateTime(2024, 12, 31, 23, 0, 0));
    // 2^53 + 1 is written exactly; a pass through double would have turned it into ...992.
    builder.addInteger("big", 9007199254740993LL);
    builder.endObject();
    builder.beginObject();
    builder.endObject();
    builder.addStringItem("s");
    builder.endArray();
    EXPECT_EQ(builder.getText(),
              R"([{"n:a":"a\"b\\c\b\f\n\r\t\u0001/)"
              "\xFC"
              R"(","f":false,"t":"23:59:59","d":"2024-12-31","big":9007199254740993},{},"s"])");
}

TEST(JsonBuilder, InvalidFlagOrKindWritesNothingAndKeepsTheJsonValid)
{
    for (const bool lineMode : {false, true}) {
        SCOPED_TRACE(lineMode);
        TJSONBuilder builder;
        builder.lineMode = lineMode;
        builder.beginObject();
        // A boolean flag other than 0 or 1, and date-time kind 3, write neither the member nor its
        // comma, even as the first member, so the output stays parseable.
        builder.addBoolean("first", 2);
        builder.addInteger("a", 1);
        builder.addBoolean("b", 2);
        builder.addDateTime("c", 3, 0);
        builder.beginNamedArray("l");
        builder.addBooleanItem(7);
        builder.addBooleanItem(0);
        builder.endArray();
        builder.endObject();
        const QByteArray text = builder.getText();
        const TJSONParser parser(text);
        EXPECT_FALSE(parser.error) << text.constData();
        EXPECT_FALSE(parser.hasValue("first"));
        EXPECT_FALSE(parser.hasValue("b"));
        EXPECT_FALSE(parser.hasValue("c"));
        EXPECT_EQ(parser.getValue("l")->getCount(), 1);
    }
}

TEST(JsonBuilder, WhatTheBuilderWritesTheParserReadsBack)
{
    // Bytes that could break either side: colon, quote, backslash, tab, CR LF, a control byte,
    // high bytes and a slash.
    const QByteArray awkward("colon: quote\" back\\slash tab\t crlf\r\n ctl\x02 high\xE9\xFF /");
    for (const bool lineMode : {false, true}) {
        SCOPED_TRACE(lineMode);
        TJSONBuilder builder;
        builder.lineMode = lineMode;
        builder.beginArray();
        for (int i = 0; i < 2; ++i) {
            builder.beginObject();
            builder.addString("text", awkward);
            builder.addInteger("i", -i);
            builder.beginNamedArray("items");
            builder.addStringItem("a,b");
            builder.addStringItem(awkward);
            builder.endArray();
            builder.endObject();
        }
        builder.endArray();
        const TJSONParser parser(builder.getText());
        ASSERT_FALSE(parser.error);
        ASSERT_EQ(parser.getObjectCount(), 2);
        const TJSONObject* second = parser.getObjectAt(1);
        EXPECT_EQ(stringOf(*second, "text"), awkward);
        EXPECT_EQ(second->getValue("i")->asInteger(), -1);
        const TJSONValue* items = second->getValue("items");
        ASSERT_EQ(items->getCount(), 2);
        // The comma inside the quoted item does not split it, unlike the cutting of unquoted array
        // text.
        EXPECT_EQ(items->getItem(0)->asString(), "a,b");
        EXPECT_EQ(items->getItem(1)->asString(), awkward);
    }
}
