// Unique temporary file names.
#pragma once

#include <QString>

// A name that no file has, inside a folder private to this process (mode
// 0700, made on first use, removed with everything in it at exit): a unique
// empty file is made with prefix, removed again, and suffix (e.g. ".bmp") is
// appended. The file is created later by whoever writes it, so the name must
// not lie in a folder other users can write, where a planted link could take
// the write elsewhere. Empty when no private folder can be made.
QString MakeTempFilePath(const QString &prefix, const QString &suffix);
// The private folder itself; empty when it cannot be made.
QString GetPrivateTempFolder();
