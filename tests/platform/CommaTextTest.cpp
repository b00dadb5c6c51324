/*
 * Checks that splitting comma text follows string-list rules and that joining quotes any item
 * those rules would break. Quotes group text, doubled quotes escape, unquoted blanks separate and
 * empty text gives no items. A joined list must therefore split back to the same items.
 */
#include "platform/CommaText.h"

#include <gtest/gtest.h>

TEST(CommaText, SplitFollowsStringListRules)
{
    struct Case { const char* text; QStringList items; };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"\"a b\",\"x,y\",z", {"a b", "x,y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a b", {"a", "b"}},                      // unquoted blanks separate
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"  a , b ", {"a", "b"}},
        {"\"open", {"open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitCommaText(QString::fromUtf8(c.text)), c.items);
    }
}

TEST(CommaText, JoinQuotesWhatSplitWouldBreak)
{
    const QStringList items{"plain", "with blank", "x,y", "q\"uote", "", "tab\tin"};
    const QString text = joinCommaText(items);
    EXPECT_EQ(text, QStringLiteral("plain,\"with blank\",\"x,y\",\"q\"\"uote\",,\"tab\tin\""));
    EXPECT_EQ(splitCommaText(text), items);
    // A sole empty item has to be quoted, because empty text splits into no items at all.
    EXPECT_EQ(joinCommaText({""}), QStringLiteral("\"\""));
}
