#pragma once

#include <QColor>
#include <cstdint>

// A colour as one number 0x00BBGGRR, red in the lowest byte: the form of the program's
// colour constants and of its colour pickers' values (a product stores its colour the
// other way round, see TProductEditor::colorCodeOf).
using TColor = std::int32_t;

inline QColor windowsColor(TColor value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline TColor windowsColorValue(const QColor& color)
{
    return TColor(color.red() | color.green() << 8 | color.blue() << 16);
}
