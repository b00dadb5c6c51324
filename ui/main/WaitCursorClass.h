#pragma once

#include <QGuiApplication>

// The wait cursor over all of the program's windows while it lives: a step that may wait
// for another program (its lock on the database) shows that it waits rather than freezing
// without a sign.
class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
