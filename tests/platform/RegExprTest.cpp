/*
 * Tests the regular-expression wrapper: compile replaces the expression it holds. exec searches
 * anywhere in the text unless the pattern is anchored, and keeps the last match. A failed compile
 * reports a message and leaves nothing compiled, so exec then fails.
 */
#include "platform/RegExpr.h"

#include <gtest/gtest.h>

TEST(RegExpr, MatchesAnywhereUnlessAnchored)
{
    TRegExpr re;
    ASSERT_TRUE(re.compile(QStringLiteral("\\d{4}")));
    // The search finds the first four digits, 1234, inside AB12345.
    EXPECT_TRUE(re.exec(QStringLiteral("AB12345")));
    EXPECT_EQ(re.match(), QStringLiteral("1234"));
    ASSERT_TRUE(re.compile(QStringLiteral("^\\d{4}$")));
    EXPECT_FALSE(re.exec(QStringLiteral("AB12345")));
    // Searching keeps the compiled expression for the next barcode.
    EXPECT_TRUE(re.exec(QStringLiteral("1234")));
    EXPECT_FALSE(re.exec(QStringLiteral("12345")));
}

TEST(RegExpr, EngineRules)
{
    TRegExpr re;
    ASSERT_TRUE(re.compile(QStringLiteral("^\\w+$")));
    EXPECT_TRUE(re.exec(QStringLiteral("A_1")));
    EXPECT_FALSE(re.exec(QStringLiteral("Ä")));      // \w is ASCII only
    ASSERT_TRUE(re.compile(QStringLiteral("^a.b$")));
    EXPECT_TRUE(re.exec(QStringLiteral("a\nb")));    // '.' takes line breaks
    ASSERT_TRUE(re.compile(QStringLiteral("abc")));
    EXPECT_FALSE(re.exec(QStringLiteral("ABC")));    // case-sensitive
}

TEST(RegExpr, InvalidExpressionIsReported)
{
    TRegExpr re;
    ASSERT_TRUE(re.compile(QStringLiteral("x")));
    QString message;
    EXPECT_FALSE(re.compile(QStringLiteral("(unclosed"), &message));
    EXPECT_FALSE(message.isEmpty());
    // The earlier x is gone as well: a failed compile does not leave the previous expression in
    // place.
    EXPECT_FALSE(re.isCompiled());
    EXPECT_FALSE(re.exec(QStringLiteral("x")));
}
