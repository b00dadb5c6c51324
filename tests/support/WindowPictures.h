#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves what a window shows as "<build>/pictures/<name>.png", for people to look at;
// no test compares them.
inline bool saveWindowPicture(QWidget& window, const QString& name)
{
    const QString folder = QStringLiteral(QUORLANE_BIN_DIR "/../pictures");
    return QDir().mkpath(folder) &&
           window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
