#pragma once

#include <QByteArray>
#include <QImage>

namespace Meridane {

// JPEG through libjpeg itself: the build's picture generator encodes the screens, the
// program decodes them.  A picture libjpeg cannot read gives a null image.
QImage decodeJpeg(const QByteArray& bytes);
// Empty for a null image.
QByteArray encodeJpeg(const QImage& image, int quality);

} // namespace Meridane
