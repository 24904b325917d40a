// The 40-byte password entry (FilePassword of the plug-in records) handed
// with every engine open: the password's UTF-8 bytes followed by zero bytes
// up to the 40th.
#pragma once

#include "reelfmt_api.h"

#include <QString>
#include <cstring>

static_assert(sizeof(FilePassword) == 40, "FilePassword layout");

// Longest password text (bytes) an entry carries: the prompt converts into
// 36 bytes including the terminating NUL.
constexpr int kMaxFilePasswordBytes = 35;

// Number of bytes before the first zero byte (at most 40).
int FilePasswordLength(const FilePassword &entry);

// Builds an entry from a typed password. A password whose UTF-8 form does
// not fit kMaxFilePasswordBytes is refused (false, entry zeroed) rather than
// being turned into an empty one.
bool MakeFilePassword(const QString &typed, FilePassword &entry);
