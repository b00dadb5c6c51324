#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFileDevice;

// What the program creates through these functions is for the user alone, whatever the
// umask: folders 0700, files 0600.  The database holds password and PIN hashes, and the files in the data folder and
// what the user saves or exports (lists, run protocols, user lists) hold the lab's data.

// Creates the folder and each missing parent with mode 0700; true when the folder exists
// afterwards.  Folders that exist already keep their mode.
bool makePrivatePath(const QString& folder);
// The same for a folder that a record will name a file in: each folder it makes is also
// written through to the disk in its parent (syncFolder()).
bool makeSyncedPrivatePath(const QString& folder);

// Opens the file for writing and, before anything is written, gives mode 0600 to a file
// that this open creates and to the temporary file of a QSaveFile (so what it replaces
// becomes private too).  A file that exists already keeps its mode.  False, with nothing
// left behind by it, when either step fails.
bool openPrivate(QFileDevice& file, QIODevice::OpenMode mode);

// Replaces the file with the bytes, as a whole or not at all, opened with openPrivate().
[[nodiscard]] bool savePrivateFile(const QString& path, const QByteArray& bytes);

// A file or folder entry that a record names must survive a power cut once the record is
// committed: the file's data, and the folder's entry for a new or renamed file, are written
// through to the disk.  False when the system reports that it could not; a file system that
// cannot write a folder through at all counts as done.
bool syncFile(QFileDevice& file);
bool syncFolder(const QString& folder);
