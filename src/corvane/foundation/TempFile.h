// Unique temporary file names.
#pragma once

#include <QString>

// A name in the user's temporary folder that no file has: a unique empty file
// is made with prefix, removed again, and suffix (e.g. ".bmp") is appended.
// Empty when the temporary folder cannot be written.
QString MakeTempFilePath(const QString &prefix, const QString &suffix);
