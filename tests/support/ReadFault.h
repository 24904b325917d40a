// Read errors on request, since a test cannot pull a card. The library puts
// itself in front of the C library's pread, read and readdir: reads of the
// chosen file at or beyond a byte offset (or within one stretch of it, a bad
// sector), or a listing of the chosen folder beyond a number of entries, fail
// with EIO; a read that reaches the failing bytes gives what lies before
// them. Link it into a test program (the plug-ins it loads then read through
// it too) and arm it with ReadFault_Set; or preload it into a program
// (LD_PRELOAD) and arm it with CORVANE_READ_FAULT_PATH and
// CORVANE_READ_FAULT_AFTER (and CORVANE_READ_FAULT_LENGTH for a stretch).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Fails reads of path (a file or a folder, which must exist) from the byte
// offset or the entry number after on; a null path disarms.
void ReadFault_Set(const char *path, long long after);
// Fails reads of the bytes [from, from + length) of the file path only.
void ReadFault_SetStretch(const char *path, long long from, long long length);
// How many reads were made to fail since the last ReadFault_Set.
int ReadFault_Count(void);

#ifdef __cplusplus
}

// Arms the fault for one scope.
class ScopedReadFault
{
public:
    ScopedReadFault(const char *path, long long after) { ReadFault_Set(path, after); }
    ScopedReadFault(const char *path, long long from, long long length)
    {
        ReadFault_SetStretch(path, from, length);
    }
    ~ScopedReadFault() { ReadFault_Set(nullptr, 0); }
    ScopedReadFault(const ScopedReadFault &) = delete;
    ScopedReadFault &operator=(const ScopedReadFault &) = delete;
};
#endif
