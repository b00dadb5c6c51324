/*
 * Checks that TAsBarcode draws the same modules that the zint library encodes for five
 * symbologies, and that codes a symbology cannot take throw EBarcodeError before anything is
 * painted. zintModules reads zint's first row of encoded modules through its C API as the
 * reference. Each case draws the barcode into a white image, samples one pixel per module across
 * the bars, and checks that the edges around the drawn area stay white.
 */
#include "ui/main/AsBarcodeClass.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <zint.h>

namespace {

// zint's own encoding of the data, straight from its C API.
std::vector<bool> zintModules(int symbology, const QByteArray& data)
{
    // The unique_ptr with ZBarcode_Delete frees the symbol on every way out, including after a
    // failed EXPECT.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    // Return values below ZINT_ERROR are at most warnings, so the symbol's row has still been
    // encoded.
    EXPECT_LT(ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                              int(data.size())),
              ZINT_ERROR);
    std::vector<bool> modules;
    for (int x = 0; x < symbol->width; ++x)
        modules.push_back((symbol->encoded_data[0][x / 8] >> (x % 8)) & 1);
    return modules;
}

struct TSymbologyCase
{
    const char* name;
    TBarcodeType type;
    const char* code;
    int symbology;
    // What zint is given for the same code, and the text under the bars.
    const char* data;
    const char* text;
};

// The data column adds what zint needs for the same code: Codabar gets its A and B start and stop
// characters. The text column shows interleaved 2/5 padded to an even digit count with a leading
// 0, and Code 39 framed by asterisks.
const TSymbologyCase symbologies[] = {
    {"Code 128B", TBarcodeType::bcCode128B, "Ab12-x", BARCODE_CODE128B, "Ab12-x", "Ab12-x"},
    {"2/5 interleaved", TBarcodeType::bcCode_2_5_interleaved, "12345", BARCODE_C25INTER, "12345", "012345"},
    {"Codabar", TBarcodeType::bcCodabar, "40156", BARCODE_CODABAR, "A40156B", "A40156B"},
    {"Code 93", TBarcodeType::bcCode93, "USR004", BARCODE_CODE93, "USR004", "USR004"},
    {"Code 39", TBarcodeType::bcCode39, "PRG001", BARCODE_CODE39, "PRG001", "*PRG001*"},
};

constexpr int left = 10;
constexpr int top = 5;
// Width of one module in pixels, so the bars are three pixels per module.
constexpr int modul = 3;

} // namespace

TEST(AsBarcode, EachSymbologyDrawsZintsEncodingModuleForModule)
{
    for (const TSymbologyCase& c : symbologies) {
        SCOPED_TRACE(c.name);
        const std::vector<bool> expected = zintModules(c.symbology, c.data);
        TAsBarcode barcode;
        barcode.text = QString::fromLatin1(c.code);
        barcode.typ = c.type;
        barcode.left = left;
        barcode.top = top;
        barcode.height = 40;
        barcode.modul = modul;
        EXPECT_EQ(barcode.drawnSize(), QSize(int(expected.size()) * modul, 40));

        // The image is the bars' width plus a 10-pixel margin on each side, and 60 pixels high.
        // The 40-pixel bars drawn from (10, 5) leave white on every side.
        QImage image(int(expected.size()) * modul + 2 * left, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        barcode.drawBarcode(painter);
        painter.end();
        std::vector<bool> drawn;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Row 20 lies inside the bars, which cover rows 5 to 44.
            const int x = left + int(i) * modul;
            // A module is one colour across its width.
            EXPECT_EQ(image.pixel(x, 20), image.pixel(x + modul - 1, 20)) << i;
            drawn.push_back(image.pixelColor(x, 20) == Qt::black);
        }
        EXPECT_EQ(drawn, expected);
        // The pixels just past the left, right, top and bottom edges must stay white, so nothing
        // is drawn outside drawnSize at the given position.
        EXPECT_EQ(image.pixelColor(left - 1, 20), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(left + int(expected.size()) * modul, 20), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(left, top - 1), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(left, top + 40), QColor(Qt::white));
        EXPECT_EQ(encodeBarcode(c.type, barcode.text).text, QString::fromLatin1(c.text));
    }
}

TEST(AsBarcode, ACodeTheSymbologyCannotHoldDrawsNothing)
{
    struct TCase
    {
        TBarcodeType type;
        const char* code;
    };
    // Each code is one the test expects its symbology to reject, including an empty text for Code
    // 128B.
    const TCase cases[] = {{TBarcodeType::bcCode_2_5_interleaved, "USR001"},
                           {TBarcodeType::bcCodabar, "A123"},
                           {TBarcodeType::bcCode128B, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        TAsBarcode barcode;
        barcode.typ = c.type;
        barcode.text = QString::fromLatin1(c.code);
        barcode.height = 10;
        QImage image(50, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_THROW(barcode.drawBarcode(painter), EBarcodeError);
        painter.end();
        // The only check that the throw came before any painting is this one corner pixel staying
        // white.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    }
}
