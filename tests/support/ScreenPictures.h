#pragma once

#include "tests/support/PrivateXServer.h"
#include "tests/support/WindowPictures.h"

// Saves what the private X server's screen shows, window manager's frames and other
// programs' windows included, as WindowPictures.h saves one window.
inline bool saveScreenPicture(const TPrivateXServer& server, const QString& suffix = QString())
{
    return server.screenImage().save(pictureFile(QStringLiteral("screen"), suffix));
}
