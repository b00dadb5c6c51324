#pragma once

#include <QString>
#include <QStringList>

// What a window says when the database did not give what it asked for: another program holds
// the database (its lock: `byLock`; try again later), or the database could not be read at
// all.  `consequence` says what that means for what the person did, in lines joined by CR LF.
QString databaseRefusalText(bool byLock, const QStringList& consequence);
// The same cause in one line, for a panel that stands where the data would be.
QString databaseRefusalLine(bool byLock);
// Why the program does nothing with the lists it holds after the database was opened on
// another file: that file is held by another program (`byLock`) or could not be opened or
// read, and the program goes on trying.
QString dataFolderNotReadText(bool byLock);
