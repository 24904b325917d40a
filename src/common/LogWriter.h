// The deliverable's log writer: time-stamped lines in "Log" beside the
// executable (in $XDG_STATE_HOME/corvane/Log where that folder cannot be
// written), tuned by "LOG.INI" [LOG] LEVEL and SIZE.
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <atomic>

struct LogFileEntry {
    char path[MAX_PATH];
    LONGLONG size;
    WORD dosDate;
    WORD dosTime;
};

class CLogWriter
{
public:
    static CLogWriter *Instance();
    static void FreeInstance();

    void SetModuleName(const char *name);
    void ReadSettings();
    void WriteFormat(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));
    void Write(int level, const char *text);
    void WriteHexDump(int level, const BYTE *bytes, int count, const char *format, ...);
    void SetLevel(int level);
    void SetSizeLimit(int megabytes);
    void SetFolder(const char *folderName, const char *moduleName, BOOL prune);

    // For tests: the current log file's path ("" before the first line).
    const char *CurrentFilePath() const { return m_szFilePath; }
    void CloseFile();

    CLogWriter();
    ~CLogWriter();

private:
    bool OpenFile();
    // The folder beside the executable becomes the same under the user's
    // state folder; false when it is elsewhere or no state folder is known.
    bool MoveToStateFolder();
    void WriteLine(const char *text);
    void MakeFileName();
    // The path MakeFileName would build for the given times.
    void BuildFileName(const SYSTEMTIME &openTime, const SYSTEMTIME &nameTime, char *out) const;

    char m_szIniPath[MAX_PATH] = {};
    std::atomic<int> m_nSizeLimitMB{5}; // read without the lock
    std::atomic<int> m_nLevel{2};       // read without the lock
    char m_szFolder[MAX_PATH] = {};
    char m_szFilePath[MAX_PATH] = {};
    SYSTEMTIME m_stOpenTime = {};
    SYSTEMTIME m_stNameTime = {};
    int m_hFile = -1; // holds a shared flock while open
    CMutexLock m_lock;
    char m_szModuleName[MAX_PATH] = "unknow";
    char m_szLine[10240] = {};
    char m_szText[10240] = {};
    std::atomic<DWORD> m_dwSettingsTick{0};
    BOOL m_bPrune = TRUE;
};

// Deletes the oldest files of folder (trailing '/') until it holds less than
// megabytes; files another writer holds open are passed over.
void PruneLogFolder(const char *folder, int megabytes);
