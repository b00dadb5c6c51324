#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits of a file or folder; -1 when there is none.
inline int permissionBits(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// For one test, the umask of many systems, which lets everybody read what is created.
class TOpenUmask
{
public:
    TOpenUmask() : saved(::umask(022)) {}
    ~TOpenUmask() { ::umask(saved); }
    TOpenUmask(const TOpenUmask&) = delete;
    TOpenUmask& operator=(const TOpenUmask&) = delete;

private:
    mode_t saved;
};
