#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

namespace Meridane {

// Size of every screen picture and of the two overlays over the loading user's field.
inline constexpr int pictureWidth = 240;
inline constexpr int pictureHeight = 400;
inline constexpr int overlayHeight = 30;
// Where the overlay covers the user field, and where the state's extra controls lie, in
// the picture's pixels.
inline constexpr int userFieldTop = 56;
inline const QRect productBarcodeRect(20, 200, 200, 24);
inline const QRect runProgressRect(20, 250, 200, 18);

// A touch area of a picture, bounds included, and the event it raises.
struct TTouchArea
{
    int left;
    int right;
    int top;
    int bottom;
    int event;

    bool contains(const QPoint& point) const
    {
        return left <= point.x() && point.x() <= right && top <= point.y() && point.y() <= bottom;
    }
};

struct TScreenPicture
{
    QString name;
    std::vector<TTouchArea> areas;
};

// Every screen picture in the order of the first state that shows it.
const std::vector<TScreenPicture>& screenPictures();
// The two overlays.
const QStringList& overlayPictures();

QString pictureOfState(int state);
// The overlay over the user field while the loading user is not identified; empty when
// the state shows none.
QString overlayOfState(int state, bool userIdentificationWhenLoading);
// The event of the touch area of the picture that holds the point, -1 for none.
int touchEventAt(const QString& picture, const QPoint& point);

} // namespace Meridane
