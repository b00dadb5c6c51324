/*
 * Checks the product editor's static helpers without opening a window. It covers the conversion
 * between stored colour codes and picker colours, the name shown for a barcode and description
 * pair, and the splitting of quoted list lines and the lookup of a barcode's row in them.
 */
#include "ui/management/ProductEditorClass.h"

#include <gtest/gtest.h>

TEST(ProductEditorTexts, ColoursSwapTheirRedAndBlueBytesBothWays)
{
    // One stored code for each entry of productColors, in the same order. The loop indexes both
    // arrays by i, so this table has to grow with the list.
    const qint64 stored[] = {0xFFFFFF, 0xB2CEE9, 0x004272, 0xB32BD5, 0xE5352C,
                             0xFFAA00, 0xFFCDCD, 0x7FE57F, 0xA56819};
    for (std::size_t i = 0; i < productColors.size(); ++i) {
        SCOPED_TRACE(productColors[i].name);
        EXPECT_EQ(TProductEditor::colorCodeOf(productColors[i].picker), stored[i]);
        EXPECT_EQ(TProductEditor::pickerColorOf(stored[i]), productColors[i].picker);
    }
}

TEST(ProductEditorTexts, DisplayedNames)
{
    const struct
    {
        const char* barcode;
        const char* description;
        const char* name;
    } cases[] = {
        {"PRG1", "Vollblut", "PRG1 / Vollblut"},
        {"PRG1", "", "PRG1"},
        {"", "Vollblut", "Vollblut"},
        {"", "", "<unbenanntes Herstellungsvorschrift>"},
    };
    // An empty part drops the separator, and with both parts empty a placeholder text is shown
    // instead of a name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TProductEditor::displayName(QString::fromUtf8(c.barcode), QString::fromUtf8(c.description)),
                  QString::fromUtf8(c.name));
    }
}

TEST(ProductEditorTexts, ListLinesKeepADescriptionThatHoldsTheSeparator)
{
    // The description holds quotes and the field separator itself, yet the expected fields show
    // that the line still splits into four parts.
    const TProductListLine line =
        TProductEditor::parseEditListLine(QStringLiteral(R"("PRG1","Plasma "kalt","schnell","Velocor K4","42")"));
    EXPECT_EQ(line.barcode, QStringLiteral("PRG1"));
    EXPECT_EQ(line.description, QStringLiteral(R"(Plasma "kalt","schnell)"));
    EXPECT_EQ(line.deviceType, QStringLiteral("Velocor K4"));
    EXPECT_EQ(line.id, 42);
    const QStringList lines{QStringLiteral(R"("A","x","","1")"), QStringLiteral(R"("B","y","","2")"),
                            QStringLiteral(R"("A","z","","3")")};
    // A occurs twice and C not at all. The expected 2 and 0 fix which A is reported and what a
    // missing barcode gives.
    EXPECT_EQ(TProductEditor::rowOfBarcode(lines, QStringLiteral("A")), 2);
    EXPECT_EQ(TProductEditor::rowOfBarcode(lines, QStringLiteral("C")), 0);
}
