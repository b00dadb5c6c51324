#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// A picture of a window as it stands, saved into the build tree for people to look at
// ("e2e-pictures/<name>.png" beside the program folder); nothing compares it.
inline void saveWindowPicture(QWidget& window, const QString& name)
{
    const QString folder = QStringLiteral(QUORLANE_BIN_DIR "/../e2e-pictures/");
    QDir().mkpath(folder);
    window.grab().save(folder + name + QStringLiteral(".png"));
}
