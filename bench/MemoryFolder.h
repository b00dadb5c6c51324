#pragma once

#include <QDir>
#include <QString>

// A memory-backed folder where there is one, else the temporary folder.  What a benchmark
// writes there costs no sync of the disk, whose time another program's writes can
// multiply; the figure then tells of our code and not of the disk.
inline QString memoryFolder()
{
    const QString memory = QStringLiteral("/dev/shm");
    return QDir(memory).exists() ? memory : QDir::tempPath();
}
