// Output file names that do not overwrite an earlier export or conversion.
#pragma once

#include <QString>

// The longest path, in bytes of its UTF-8 form, that the libraries take.
constexpr int kMaxPathBytes = 259;

// folder + name + extension, or folder + name + "_1" + extension, "_2"...:
// the first path no file has. Empty when that path is longer than
// kMaxPathBytes (a path is never cut: a shortened name was not checked).
QString MakeUniquePath(const QString &folder, const QString &name, const QString &extension);

// The text made one file-name component: '/', NUL and control characters
// become '_', leading dots are dropped.
QString ToFileNameComponent(const QString &text);
