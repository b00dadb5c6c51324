// What the golden lists of the access history do not show: the padding of the printed
// table and the escapes of JSON.
#include "ui/evaluation/TableSaveListClass.h"

#include <gtest/gtest.h>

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

} // namespace
