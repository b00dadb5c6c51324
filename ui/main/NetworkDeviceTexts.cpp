/*
 * Turns a centrifuge's state word into a German state text, and seconds or packed ACE values into
 * display strings.
 */
#include "ui/main/NetworkDeviceTexts.h"

#include "comm/Net_util.h"

#include <algorithm>
#include <array>

namespace {

struct TStateText
{
    quint32 bits;
    const char16_t* text;
};

// Each entry groups the state bits that share one text; no bit appears in two entries, so the
// first match is the only one, and a bit in no entry gives the unknown text.
constexpr std::array<TStateText, 10> stateTexts = {{
    {0x2 | 0x4 | 0x8000000 | 0x10000000 | 0x20000000 | 0x40000000, u"Deckel offen"},
    {0x8, u"Bereit"},
    {0x10 | 0x100, u"Beschleunigung"},
    {0x20 | 0x200, u"Enddrehzahl erreicht"},
    {0x40 | 0x400 | 0x10000 | 0x20000 | 0x100000 | 0x200000 | 0x4000000, u"Bremsphase"},
    {0x800 | 0x1000 | 0x4000 | 0x8000, u"Zentrifugenfehler"},
    {0x80000, u"Kein Rotor"},
    {0x400000, u"Lauf abgeschlossen"},
    {0x800000 | 0x1000000, u"Stopp betätigt"},
    {0x2000000, u"Lauf abgebrochen"},
}};

} // namespace

QString deviceStateText(qint32 state)
{
    const auto word = quint32(state);
    // Exactly one bit names a state; none or several say nothing known.
    const bool singleBit = word != 0 && (word & (word - 1)) == 0;
    // Example: 0x100 alone matches "Beschleunigung"; 0x18 has two bits and 0x1 is in no entry, so
    // both give "Unbekannter Zustand".
    const auto found = std::find_if(stateTexts.begin(), stateTexts.end(),
                                    [word](const TStateText& entry) { return (entry.bits & word) != 0; });
    if (!singleBit || found == stateTexts.end())
        return QStringLiteral("Unbekannter Zustand");
    return QString::fromUtf16(found->text);
}

QString buildStringFromTimeValue(qint32 seconds)
{
    // Each part is zero-padded to two digits: 3725 s gives "01:02:05"; hours do not wrap, so
    // 360000 s gives "100:00:00".
    return QString::asprintf("%2.2d:%2.2d:%2.2d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QString buildStringFromAceValue(quint32 packed)
{
    return aceValueToText(packed);
}
