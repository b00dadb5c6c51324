#include "ui/main/FontSubstitutions.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

// Debian's fonts-wine ships a font with Tahoma's widths, outside the folders fontconfig
// searches. The forms' pixel geometry was laid out for those widths: with it, every text
// keeps the room its control gives it. Its bold face is left out: its glyphs are those of
// the regular weight, so bold texts would not look bold; Qt emboldens the regular face.
const QString tahomaMetricFont = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

void registerTahomaMetricFont()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")) || !QFile::exists(tahomaMetricFont))
        return;
    QFontDatabase::addApplicationFont(tahomaMetricFont);
}

} // namespace

void installFontSubstitutions()
{
    registerTahomaMetricFont();
    // Without that font, Liberation Sans comes nearest to Tahoma's widths; DejaVu Sans is
    // about 15% wider.
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), sans);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans"),
                                                                QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}
