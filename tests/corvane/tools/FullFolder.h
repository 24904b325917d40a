// A disk that fills up, for the files of one folder: this test program's
// write, pwritev and fwrite take only so many more bytes for a file under
// the folder, then fail with ENOSPC. Every other file is written as usual.
#pragma once

#include <QString>
#include <cstddef>

class ScopedFullFolder
{
public:
    // Files under folder take bytesLeft more bytes in all.
    ScopedFullFolder(const QString &folder, size_t bytesLeft);
    ~ScopedFullFolder();
    ScopedFullFolder(const ScopedFullFolder &) = delete;
    ScopedFullFolder &operator=(const ScopedFullFolder &) = delete;

    // Writes that were refused or cut short.
    int Refused() const;
};
