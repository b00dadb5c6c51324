#pragma once

#include <QString>

// An import file that failed is kept for the administrator as "<name>.fehler", out of the
// way of the next tick, which would fail on it again; a newer failed file replaces an older
// one of that name.  True when nothing is left under the file's name.
bool setAsideFailedFile(const QString& fileName);
