#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <stdexcept>
#include <vector>

class QPainter;

// The symbologies of the barcode labels, in the order of the window's list.
enum class TBarcodeType
{
    bcCode128B,
    bcCode_2_5_interleaved,
    bcCodabar,
    bcCode93,
    bcCode39
};

// Whether the code's text is drawn under the bars.
enum class TBarcodeOption
{
    bcoNone,
    bcoCode
};

// A text that the symbology cannot encode.
class EBarcodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One code encoded in one symbology: the modules from left to right (true: bar), and the
// text that belongs under the bars (with start and stop characters where the symbology
// shows them).
struct TBarcodeSymbol
{
    std::vector<bool> modules;
    QString text;
};

// The encoding of the published symbology standards, by libzint.  Codabar needs start and
// stop characters; a code that has none gets "A" and "B".  Raises EBarcodeError.
TBarcodeSymbol encodeBarcode(TBarcodeType type, const QString& code);

// The barcode component: a code at a position, of a height, with a module width (the
// narrowest bar in pixels or printer dots), drawn on a canvas; the wide elements have the
// symbology's standard widths.  With the code's text shown, the bars leave room for it
// under them within the height.
class TAsBarcode
{
public:
    QString text;
    int left = 0;
    int top = 0;
    int height = 0;
    int modul = 1;
    TBarcodeOption showText = TBarcodeOption::bcoNone;
    TBarcodeType typ = TBarcodeType::bcCode128B;
    QFont font{QStringLiteral("Tahoma"), 8};

    // The size it draws in; raises EBarcodeError when the text cannot be encoded.
    QSize drawnSize() const;
    // Raises EBarcodeError, drawing nothing, when the text cannot be encoded.
    void drawBarcode(QPainter& canvas) const;
};
