/*
 * Encodes a code with libzint and draws it. encodeBarcode maps the type to a zint symbology, adds
 * Codabar guard characters where needed, and turns the first row of the encoded symbol into one
 * bool per module together with the human-readable text. TAsBarcode re-encodes on every call, both
 * to measure and to paint runs of bar modules as black rectangles, with the text optionally
 * underneath.
 */
#include "ui/main/AsBarcodeClass.h"

#include <QFontMetrics>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace {

// bcCode39 and any value outside the listed cases both end at Code 39.
int zintSymbology(TBarcodeType type)
{
    switch (type) {
    case TBarcodeType::bcCode128B:
        return BARCODE_CODE128B;
    case TBarcodeType::bcCode_2_5_interleaved:
        return BARCODE_C25INTER;
    case TBarcodeType::bcCodabar:
        return BARCODE_CODABAR;
    case TBarcodeType::bcCode93:
        return BARCODE_CODE93;
    case TBarcodeType::bcCode39:
        break;
    }
    return BARCODE_CODE39;
}

bool isCodabarGuard(QChar c)
{
    // Compares case-insensitively, so 'a' to 'd' count as guards too.
    return c.toUpper() >= u'A' && c.toUpper() <= u'D';
}

QString encodedData(TBarcodeType type, const QString& code)
{
    // Guards are added only when neither end is already A to D. A code with a guard at just one
    // end is passed on unchanged.
    if (type == TBarcodeType::bcCodabar && !code.isEmpty() && !isCodabarGuard(code.front()) &&
        !isCodabarGuard(code.back()))
        return u'A' + code + u'B';
    return code;
}

struct TSymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool moduleIsSet(const zint_symbol& symbol, int x)
{
    // Reads bit x of row 0 as byte x/8, bit x%8, lowest bit first. For example, module 10 is bit 2
    // of byte 1.
    return (symbol.encoded_data[0][x >> 3] >> (x & 7)) & 1;
}

} // namespace

TBarcodeSymbol encodeBarcode(TBarcodeType type, const QString& code)
{
    // The deleter frees the symbol on every exit, including the throws below.
    const std::unique_ptr<zint_symbol, TSymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw EBarcodeError("no memory for the barcode");
    symbol->symbology = zintSymbology(type);
    symbol->input_mode = UNICODE_MODE;
    const QByteArray data = encodedData(type, code).toUtf8();
    const int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                       int(data.size()));
    // Results below ZINT_ERROR are warnings and still produce a symbol.
    if (result >= ZINT_ERROR)
        throw EBarcodeError(symbol->errtxt);
    TBarcodeSymbol encoded;
    encoded.modules.reserve(std::size_t(symbol->width));
    for (int x = 0; x < symbol->width; ++x)
        encoded.modules.push_back(moduleIsSet(*symbol, x));
    encoded.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    return encoded;
}

QSize TAsBarcode::drawnSize() const
{
    // Width is modules times module width. For example, 70 modules at modul 2 give 140. The height
    // is the full height, including any text.
    return {int(encodeBarcode(typ, text).modules.size()) * modul, height};
}

void TAsBarcode::drawBarcode(QPainter& canvas) const
{
    const TBarcodeSymbol symbol = encodeBarcode(typ, text);
    const QFontMetrics metrics(font, canvas.device());
    // The text's line height comes out of the bar height, so the total drawn height stays height.
    const int textHeight = showText == TBarcodeOption::bcoCode ? metrics.height() : 0;
    const int barHeight = height - textHeight;
    const int width = int(symbol.modules.size()) * modul;
    canvas.save();
    // Each run of bar modules is one rectangle, so that no seam shows between them.
    for (std::size_t x = 0; x < symbol.modules.size();) {
        std::size_t end = x;
        // Extends end over the run of modules equal to module x. Only runs of bars are painted,
        // and spaces stay unpainted.
        while (end < symbol.modules.size() && symbol.modules[end] == symbol.modules[x])
            ++end;
        if (symbol.modules[x])
            canvas.fillRect(left + int(x) * modul, top, int(end - x) * modul, barHeight, Qt::black);
        x = end;
    }
    if (textHeight > 0) {
        canvas.setFont(font);
        canvas.setPen(Qt::black);
        canvas.drawText(QRect(left, top + barHeight, width, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                        symbol.text);
    }
    canvas.restore();
}
