#pragma once

#include <QColor>
#include <cstdint>

// A colour as the windows' descriptions give it: a Windows colour value 0x00BBGGRR.
using TColor = std::int32_t;

inline QColor windowsColor(TColor value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline TColor windowsColorValue(const QColor& color)
{
    return TColor(color.red() | color.green() << 8 | color.blue() << 16);
}
