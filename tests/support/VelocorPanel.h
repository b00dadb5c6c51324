#pragma once

// Velocor's window as a person at the desktop finds it: its title, where its keys lie and
// how they are clicked.
#include "tests/support/PrivateXServer.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <algorithm>
#include <map>
#include <vector>

inline const QString velocorTitle = QStringLiteral("Virtual centrifuge  [Velocor K4]");
// The keys of Velocor's panel, in the coordinates of its fixed layout.
inline constexpr int velocorDesignWidth = 330;
inline constexpr QPoint onKey(26, 95);
inline constexpr QPoint openKey(76, 95);
inline constexpr QPoint closeLidKey(134, 95);
inline constexpr QPoint quickStopKey(204, 95);
inline constexpr QPoint startStopKey(285, 95);
inline constexpr QPoint setKey(236, 68);
inline constexpr QPoint enterKey(298, 68);
// The barcode reader's picture, which opens the reader's menu.
inline constexpr QPoint readerKey(284, 17);

struct TVelocorWindow
{
    QString id;
    qint64 process = 0;
    QRect geometry;
};

// A click on a key of the panel, where the window's fixed layout puts it.
inline void clickVelocorKey(const TPrivateXServer& xServer, const TVelocorWindow& window, QPoint key)
{
    const double scale = window.geometry.width() / double(velocorDesignWidth);
    xServer.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                     QString::number(qRound(key.x() * scale)), QString::number(qRound(key.y() * scale)),
                     QStringLiteral("click"), QStringLiteral("1")});
}

inline QRect windowGeometry(const TPrivateXServer& xServer, const QString& id)
{
    std::map<QString, int> values;
    const QString shell =
        xServer.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    for (const QString& line : shell.split(u'\n'))
        values[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
    return QRect(values[QStringLiteral("X")], values[QStringLiteral("Y")], values[QStringLiteral("WIDTH")],
                 values[QStringLiteral("HEIGHT")]);
}

// Velocor's windows, top first. Its title does not tell the address, but the Velocors of
// one start round stand one below the other in the order of their addresses.
inline std::vector<TVelocorWindow> velocorWindows(const TPrivateXServer& xServer)
{
    std::vector<TVelocorWindow> found;
    for (const QString& id : xServer.windowsNamed(velocorTitle)) {
        TVelocorWindow window{id, xServer.xdotool({QStringLiteral("getwindowpid"), id}).toLongLong(), {}};
        window.geometry = windowGeometry(xServer, id);
        found.push_back(window);
    }
    std::sort(found.begin(), found.end(), [](const TVelocorWindow& a, const TVelocorWindow& b) {
        return a.geometry.y() < b.geometry.y();
    });
    return found;
}
