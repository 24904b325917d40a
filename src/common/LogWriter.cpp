/*
 * Writes timestamped log lines from a process-wide instance to a file in a log folder, named after
 * the program, a module name and two local times. A line below the level read from LOG.INI is
 * dropped, and that file is read again once 60 s have passed on a later write. The file is opened
 * when the first line is written. Once it passes 1 MiB a new one is opened, and the folder may
 * first be pruned, oldest files first, until it is back under the size limit. Each open file is
 * held with a shared flock so another writer's pruning leaves it alone.
 */
#include "common/LogWriter.h"

#include "common/CommonFunc.h"
#include "platform/profile.h"
#include "platform/tick.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr LONGLONG kRollOverBytes = 1048576;
constexpr size_t kBufferBytes = 10240;

CLogWriter *g_instance = nullptr;
std::mutex g_instanceMutex;

// Limits outside 6..1024 MB fall back to 5: 3 and 2000 both give 5, while 6 gives 6.
int SizeRule(int megabytes)
{
    return (megabytes < 6 || megabytes > 1024) ? 5 : megabytes;
}

void CopyBounded(char *out, size_t size, const std::string &text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// DOS packing: years before 1980 are clamped to 0 and seconds are stored halved, so 31 s is stored
// as 15 and order only holds to 2 seconds.
void ToDosDateTime(time_t when, WORD &dosDate, WORD &dosTime)
{
    std::tm t{};
    localtime_r(&when, &t);
    const int year = std::max(0, t.tm_year + 1900 - 1980);
    dosDate = WORD((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    dosTime = WORD((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}
} // namespace

// Created under the mutex on first use; after FreeInstance the next call makes a fresh writer that
// reads its settings again.
CLogWriter *CLogWriter::Instance()
{
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    if (!g_instance)
        g_instance = new CLogWriter; // lives until FreeInstance, like the module
    return g_instance;
}

void CLogWriter::FreeInstance()
{
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

CLogWriter::CLogWriter()
{
    // The default folder is "Log/" under the executable's folder; SetFolder replaces it.
    CopyBounded(m_szFolder, sizeof(m_szFolder), std::string(GetAppFolder()) + "Log/");
    GetLocalTime(&m_stOpenTime);
    m_stNameTime = m_stOpenTime;
    m_dwSettingsTick = GetTickCount();
    ReadSettings();
}

CLogWriter::~CLogWriter()
{
    CloseFile();
}

void CLogWriter::SetModuleName(const char *name)
{
    CAutoLock guard(&m_lock);
    CopyBounded(m_szModuleName, sizeof(m_szModuleName), name ? name : "");
}

void CLogWriter::ReadSettings()
{
    const std::string ini = std::string(GetAppFolder()) + "LOG.INI";
    {
        CAutoLock guard(&m_lock);
        CopyBounded(m_szIniPath, sizeof(m_szIniPath), ini);
    }
    // Level defaults to 2 and size to 5 MB when the file or key is missing; both are stored
    // outside the lock.
    m_nLevel = int(GetPrivateProfileIntA("LOG", "LEVEL", 2, ini.c_str()));
    m_nSizeLimitMB = SizeRule(int(GetPrivateProfileIntA("LOG", "SIZE", 5, ini.c_str())));
}

void CLogWriter::SetLevel(int level)
{
    m_nLevel = level;
}

void CLogWriter::SetSizeLimit(int megabytes)
{
    m_nSizeLimitMB = SizeRule(megabytes);
}

void CLogWriter::SetFolder(const char *folderName, const char *moduleName, BOOL prune)
{
    CAutoLock guard(&m_lock);
    CopyBounded(m_szFolder, sizeof(m_szFolder),
                std::string(GetAppFolder()) + (folderName ? folderName : "") + "/");
    CopyBounded(m_szModuleName, sizeof(m_szModuleName), moduleName ? moduleName : "");
    m_bPrune = prune;
    // Closing makes the next line open a file under the new folder and module name.
    CloseFile();
}

void CLogWriter::WriteFormat(int level, const char *format, ...)
{
    // The tick is copied first because IsTimeElapsed reads it through a pointer; the copy is
    // stamped afresh after each reread.
    const DWORD lastRead = m_dwSettingsTick;
    if (IsTimeElapsed(&lastRead, 60000)) {
        ReadSettings();
        m_dwSettingsTick = GetTickCount();
    }
    if (level < m_nLevel || !format)
        return;
    CAutoLock guard(&m_lock);
    va_list args;
    va_start(args, format);
    // The shared text buffer is filled under the lock, so WriteLine runs with the lock held;
    // over-long messages are cut by vsnprintf.
    std::vsnprintf(m_szText, sizeof(m_szText), format, args);
    va_end(args);
    WriteLine(m_szText);
}

void CLogWriter::Write(int level, const char *text)
{
    const DWORD lastRead = m_dwSettingsTick;
    if (IsTimeElapsed(&lastRead, 60000)) {
        ReadSettings();
        m_dwSettingsTick = GetTickCount();
    }
    if (level < m_nLevel || !text)
        return;
    CAutoLock guard(&m_lock);
    CopyBounded(m_szText, sizeof(m_szText), text);
    WriteLine(m_szText);
}

void CLogWriter::WriteHexDump(int level, const BYTE *bytes, int count, const char *format, ...)
{
    const DWORD lastRead = m_dwSettingsTick;
    if (IsTimeElapsed(&lastRead, 60000)) {
        ReadSettings();
        m_dwSettingsTick = GetTickCount();
    }
    if (level < m_nLevel)
        return;
    CAutoLock guard(&m_lock);
    size_t len = 0;
    m_szText[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        // The prefix leaves four bytes spare; two spaces then separate it from the hex digits.
        std::vsnprintf(m_szText, kBufferBytes - 4, format, args);
        va_end(args);
        len = std::strlen(m_szText);
        if (len + 2 < 10176) {
            std::memcpy(m_szText + len, "  ", 3);
            len += 2;
        }
    }
    static const char kHex[] = "0123456789ABCDEF";
    // Each byte becomes two upper-case digits (0x3A gives "3A"), and the dump stops before the
    // text would pass 10176 characters; null bytes give the prefix alone.
    for (int i = 0; bytes && i < count && len + 2 <= 10176; ++i) {
        m_szText[len++] = kHex[bytes[i] >> 4];
        m_szText[len++] = kHex[bytes[i] & 15];
    }
    m_szText[len] = '\0';
    WriteLine(m_szText);
}

void CLogWriter::BuildFileName(const SYSTEMTIME &o, const SYSTEMTIME &n, char *out) const
{
    char name[2 * MAX_PATH + 128];
    // Folder, program name, module, then the open time and the name time, each part separated by
    // "----".
    std::snprintf(name, sizeof(name),
                  "%s%s----%s----%4d-%02d-%02d %02d-%02d-%02d----%4d-%02d-%02d %02d-%02d-%02d.log",
                  m_szFolder, GetAppName(), m_szModuleName, o.wYear, o.wMonth, o.wDay, o.wHour,
                  o.wMinute, o.wSecond, n.wYear, n.wMonth, n.wDay, n.wHour, n.wMinute, n.wSecond);
    // A name that does not fit the path field gives no file rather than a cut one.
    if (std::strlen(name) >= MAX_PATH)
        name[0] = '\0';
    CopyBounded(out, MAX_PATH, name);
}

void CLogWriter::MakeFileName()
{
    GetLocalTime(&m_stNameTime);
    BuildFileName(m_stOpenTime, m_stNameTime, m_szFilePath);
}

bool CLogWriter::OpenFile()
{
    if (m_hFile >= 0)
        return true;
    // Pruning runs before the new file exists, so it never counts the file about to be written.
    if (m_bPrune)
        PruneLogFolder(m_szFolder, m_nSizeLimitMB);
    // Each opening starts a new open time, so a new file's name carries the same time twice until
    // a retry renames it.
    GetLocalTime(&m_stOpenTime);
    MakeFileName();
    CreateFolderTree(m_szFolder);
    // CreateFolderTree's result is not used; an empty name, left by BuildFileName when the path is
    // too long, ends the open.
    if (!m_szFilePath[0])
        return false;
    int fd = ::open(m_szFilePath, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Only one fallback is tried: the folder moves to the state folder and the name is rebuilt,
    // keeping the open time but taking a new name time.
    if (fd < 0 && MoveToStateFolder()) {
        if (m_bPrune)
            PruneLogFolder(m_szFolder, m_nSizeLimitMB);
        MakeFileName();
        CreateFolderTree(m_szFolder);
        if (m_szFilePath[0])
            fd = ::open(m_szFilePath, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return false;
    // Another writer's pruning passes over files held this way.
    ::flock(fd, LOCK_SH);
    m_hFile = fd;
    return true;
}

bool CLogWriter::MoveToStateFolder()
{
    // A program folder that cannot be written (a copy installed for all
    // users) keeps its logs in the user's state folder, under the same name.
    const std::string app = GetAppFolder();
    const std::string folder = m_szFolder;
    // Only a folder inside the program's folder is moved; its relative part is kept, so
    // "<app>/Log/" becomes "<state>/corvane/Log/".
    if (app.empty() || folder.compare(0, app.size(), app) != 0)
        return false;
    std::string state;
    const char *xdg = std::getenv("XDG_STATE_HOME");
    // XDG_STATE_HOME counts only when absolute; otherwise HOME/.local/state is used, and with
    // neither there is no fallback.
    if (xdg && xdg[0] == '/')
        state = xdg;
    else if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        state = std::string(home) + "/.local/state";
    else
        return false;
    // m_szFolder itself is rewritten, so every later open and prune uses the state folder.
    CopyBounded(m_szFolder, sizeof(m_szFolder), state + "/corvane/" + folder.substr(app.size()));
    return true;
}

void CLogWriter::CloseFile()
{
    CAutoLock guard(&m_lock);
    if (m_hFile >= 0) {
        ::close(m_hFile);
        m_hFile = -1;
    }
}

void CLogWriter::WriteLine(const char *text)
{
    if (m_hFile < 0 && !OpenFile())
        return;
    struct stat st {
    };
    // The size is checked before the line is added, so a file can end a little over 1 MiB.
    if (::fstat(m_hFile, &st) == 0 && st.st_size > kRollOverBytes) {
        // Within the same second the new name would be this file again:
        // keep writing to it rather than reopen it on every line.
        SYSTEMTIME now;
        GetLocalTime(&now);
        char nextName[MAX_PATH];
        BuildFileName(now, now, nextName);
        if (std::strcmp(nextName, m_szFilePath) != 0) {
            CloseFile();
            if (!OpenFile())
                return;
        }
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d   %02d:%02d:%02d   ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    // The line keeps its CR LF even when the message is cut.
    const size_t stampLen = std::strlen(stamp);
    // The text is cut to what the line buffer holds after the stamp and the two bytes of CR LF.
    const size_t textLen = std::min(std::strlen(text), sizeof(m_szLine) - stampLen - 2);
    std::memcpy(m_szLine, stamp, stampLen);
    std::memcpy(m_szLine + stampLen, text, textLen);
    std::memcpy(m_szLine + stampLen + textLen, "\r\n", 2);
    const size_t total = stampLen + textLen + 2;
    size_t written = 0;
    // Partial writes are resumed; a failed or zero-byte write drops the rest of the line.
    while (written < total) {
        const ssize_t n = ::write(m_hFile, m_szLine + written, total - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
}

void PruneLogFolder(const char *folder, int megabytes)
{
    if (!folder || !*folder)
        return;
    DIR *dir = ::opendir(folder);
    if (!dir)
        return;
    std::vector<LogFileEntry> entries;
    LONGLONG total = 0;
    bool cutShort = false;
    const DWORD listStart = GetTickCount();
    while (dirent *e = ::readdir(dir)) {
        // The folder must end in '/', as each name is appended to it directly.
        const std::string path = std::string(folder) + e->d_name;
        struct stat st {
        };
        if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (path.size() >= MAX_PATH)
            continue;
        LogFileEntry entry{};
        CopyBounded(entry.path, sizeof(entry.path), path);
        ToDosDateTime(st.st_mtime, entry.dosDate, entry.dosTime);
        // Once listing has taken 1 s, later files are listed with size 0 and the total stops
        // growing, so deletion can no longer stop at the quota.
        if (!cutShort && IsTimeElapsed(&listStart, 1000))
            cutShort = true;
        if (!cutShort) {
            entry.size = st.st_size;
            total += st.st_size;
        }
        entries.push_back(entry);
    }
    ::closedir(dir);

    const LONGLONG quota = LONGLONG(megabytes) * 1048576;
    // A complete listing under the quota deletes nothing; 5 MB means 5242880 bytes.
    if (total < quota && !cutShort)
        return;
    // Oldest first by DOS date and time, with ties broken by path so the order stays fixed within
    // the same 2 seconds.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LogFileEntry &a, const LogFileEntry &b) {
                         if (a.dosDate != b.dosDate)
                             return a.dosDate < b.dosDate;
                         if (a.dosTime != b.dosTime)
                             return a.dosTime < b.dosTime;
                         return std::strcmp(a.path, b.path) < 0;
                     });
    const DWORD deleteStart = GetTickCount();
    for (const auto &entry : entries) {
        // Deleting is capped at 3 s in all, whatever is left over the quota.
        if (IsTimeElapsed(&deleteStart, 3000))
            break;
        const int fd = ::open(entry.path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A file some writer holds open cannot be locked exclusively: keep it.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool deleted = free && ::unlink(entry.path) == 0;
        ::close(fd);
        if (!deleted)
            continue;
        total -= entry.size;
        // Deleting stops at the first file that brings the total under the quota.
        if (!cutShort && total < quota)
            break;
    }
}
