// Common functions every deliverable compiles in: traces, module paths,
// folders, time values and string splitting. Paths use '/' here.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

// Formats at most 511 characters to the debugger output, then "\n".
void TraceDebug(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Folder of the module holding addressInModule (nullptr: the executable),
// with a trailing '/', into out (MAX_PATH bytes). Returns out.
char *GetModuleFolder(const void *addressInModule, char *out);
// The executable's folder with a trailing '/', computed once.
const char *GetAppFolder();
// The executable's file name without its extension, computed once.
const char *GetAppName();

// True when the path exists. Otherwise creates its parents and the folder
// itself and returns false (even when the creation worked).
bool CreateFolderTree(const char *path);
bool FileExists(const char *path);

bool IsAllDigits(const char *text);
// Every piece between separators, empty ones kept, the last one always.
void SplitString(const std::string &text, char separator, std::vector<std::string> &pieces);
// Wide twin: the piece after the last separator only when not empty.
void SplitStringW(const std::u16string &text, char16_t separator,
                  std::vector<std::u16string> &pieces);

// Whether ms milliseconds have passed since *startTick, across the wrap.
bool IsTimeElapsed(const DWORD *startTick, DWORD ms);

void SysTimeAddSeconds(SYSTEMTIME *out, const SYSTEMTIME *in, LONGLONG seconds);
LONGLONG SysTimeDiffSeconds(const SYSTEMTIME *a, const SYSTEMTIME *b);
INT64 SysTimeToTime64(const SYSTEMTIME *st);
INT64 SysTimeToTime(const SYSTEMTIME *st);
int SysTimeCompare(const SYSTEMTIME *a, const SYSTEMTIME *b);

// Local wall-clock time now.
void GetLocalTime(SYSTEMTIME *st);
// Conversions between SYSTEMTIME and the 100 ns FILETIME scale (from 1601).
ULONGLONG SystemTimeToFileTime64(const SYSTEMTIME *st);
void FileTime64ToSystemTime(ULONGLONG ft, SYSTEMTIME *st);
// Whole seconds since 1601-01-01 on the same scale, milliseconds left out.
LONGLONG SysTimeSecondsFrom1601(const SYSTEMTIME *st);
