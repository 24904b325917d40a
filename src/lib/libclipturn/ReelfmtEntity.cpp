/*
 * Loads one record-file plug-in module with dlopen, resolves its REELFMT_ entry points into a
 * function table, and forwards every operation through that table. Load and LoadFunctions both
 * begin with Clear, so loading again drops the previous module and table. Initialize and
 * UnInitialize bracket the plug-in's own setup. The destructor undoes them in reverse order, so
 * the plug-in's teardown still runs with its entry points in place.
 */
#include "ReelfmtEntity.h"

#include "common/LogWriter.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>

CReelfmtEntity::~CReelfmtEntity()
{
    // UnInitialize must come first: Clear empties the table, after which REELFMT_UnInitialize
    // could no longer be reached.
    UnInitialize();
    Clear();
}

int CReelfmtEntity::Clear()
{
    if (m_hModule != nullptr)
        dlclose(m_hModule);
    m_hModule = nullptr;
    // Every entry point becomes null again, so each forwarder returns 1 until a new load fills the
    // table.
    m_fn = ReelfmtFunctions();
    return 0;
}

int CReelfmtEntity::Load(const char *path)
{
    Clear();
    // The path is cleared before the null check, so a null path leaves GetPath empty and Load
    // returns 1.
    std::memset(m_szPath, 0, sizeof(m_szPath));
    if (path == nullptr)
        return 1;
    // At most size minus one characters are copied. The last byte stays zero from the memset, so
    // even a truncated path is terminated.
    strncpy(m_szPath, path, sizeof(m_szPath) - 1);
    // Cleared so that the logged errno can only come from dlopen's attempt, not from an earlier
    // call.
    errno = 0;
    // The plug-ins carry their own run path, so their dependencies are found
    // beside them first. An unloaded plug-in stays mapped until the process
    // ends: what it keeps for its lifetime (its search object) and any code
    // address still held elsewhere stay valid.
    m_hModule = dlopen(m_szPath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_hModule == nullptr) {
        const char *reason = dlerror();
        CLogWriter::Instance()->WriteFormat(2, "%s Load Fail lError:%d", m_szPath, errno);
        if (reason != nullptr)
            CLogWriter::Instance()->WriteFormat(2, "%s", reason);
        return 1;
    }
// Each name in REELFMT_EXPORT_FUNCTIONS becomes one dlsym into its matching table slot. A name the
// module lacks resolves to null, and Load still returns 0.
#define REELFMT_RESOLVE(ret, name, args)                                                           \
    m_fn.name = reinterpret_cast<PFN_##name>(dlsym(m_hModule, #name));
    REELFMT_EXPORT_FUNCTIONS(REELFMT_RESOLVE)
#undef REELFMT_RESOLVE
    return 0;
}

void CReelfmtEntity::LoadFunctions(const char *path, const ReelfmtFunctions &functions)
{
    // No module is opened here, so m_hModule stays null and a later Clear calls no dlclose.
    Clear();
    std::memset(m_szPath, 0, sizeof(m_szPath));
    if (path != nullptr)
        strncpy(m_szPath, path, sizeof(m_szPath) - 1);
    m_fn = functions;
}

int CReelfmtEntity::Initialize()
{
    if (m_fn.REELFMT_Initialize)
        m_fn.REELFMT_Initialize();
    // The flag is set even without a REELFMT_Initialize entry point; UnInitialize checks the entry
    // point as well.
    m_bInitialized = true;
    return 0;
}

int CReelfmtEntity::UnInitialize()
{
    // Runs the plug-in's teardown only after Initialize. Clearing the flag makes a second call,
    // such as the destructor after an explicit one, do nothing.
    if (m_bInitialized && m_fn.REELFMT_UnInitialize)
        m_fn.REELFMT_UnInitialize();
    m_bInitialized = false;
    return 0;
}

// Calls the named entry point with the arguments when it is present; otherwise it yields 1 and
// calls nothing.
#define CALL_OR_FAIL(name, ...) (m_fn.name ? m_fn.name(__VA_ARGS__) : 1)

int CReelfmtEntity::CheckFileName(const char *path)
{
    return CALL_OR_FAIL(REELFMT_CheckFileName, path);
}
int CReelfmtEntity::CheckFolder(const char *folder, const FilePassword *passwords,
                                int passwordCount, int openFlag, TerminalInfo *terminalInfo,
                                IOName *ioName)
{
    return CALL_OR_FAIL(REELFMT_CheckFolder, folder, passwords, passwordCount, openFlag,
                        terminalInfo, ioName);
}
int CReelfmtEntity::SearchDay(const char *root, void *user, SearchDayCallBack callback)
{
    return CALL_OR_FAIL(REELFMT_SearchDay, root, user, callback);
}
int CReelfmtEntity::SearchFile(const char *day, void *user, SearchFileCallBack callback)
{
    return CALL_OR_FAIL(REELFMT_SearchFile, day, user, callback);
}
int CReelfmtEntity::SearchAlarmFile(int filter, const char *day, void *user,
                                    SearchFileCallBack callback)
{
    // Without an alarm search, a plain day search answers instead and the filter is dropped. If
    // SearchFile is missing as well, the result is 1.
    if (m_fn.REELFMT_SearchAlarmFile == nullptr)
        return SearchFile(day, user, callback);
    return m_fn.REELFMT_SearchAlarmFile(filter, day, user, callback);
}
int CReelfmtEntity::SearchEvent(const char *day, void *user, SearchEventCallBack callback)
{
    return CALL_OR_FAIL(REELFMT_SearchEvent, day, user, callback);
}
int CReelfmtEntity::OpenFile(const char *path, int channel, const FilePassword *passwords,
                             int passwordCount, int openFlag, void **handle)
{
    return CALL_OR_FAIL(REELFMT_FEOpenFile, path, channel, passwords, passwordCount, openFlag,
                        handle);
}
int CReelfmtEntity::CloseFile(void *handle)
{
    return CALL_OR_FAIL(REELFMT_FECloseFile, handle);
}
int CReelfmtEntity::GetWaveFormat(void *handle, WAVEFORMATEX *format, int *frameBytes, int *codec,
                                  int *parameter)
{
    return CALL_OR_FAIL(REELFMT_FEGetWaveFormat, handle, format, frameBytes, codec, parameter);
}
int CReelfmtEntity::GetFileInfo(void *handle, FileInfo *info)
{
    return CALL_OR_FAIL(REELFMT_FEGetFileInfo, handle, info);
}
int CReelfmtEntity::GetIOName(void *handle, IOName *ioName)
{
    return CALL_OR_FAIL(REELFMT_FEGetIOName, handle, ioName);
}
int CReelfmtEntity::GetTerminalInfo(void *handle, TerminalInfo *info)
{
    return CALL_OR_FAIL(REELFMT_FEGetTerminalInfo, handle, info);
}
int CReelfmtEntity::SeekBegin(void *handle)
{
    return CALL_OR_FAIL(REELFMT_FESeekBegin, handle);
}
int CReelfmtEntity::ReadFrame(void *handle, FileFrame *first, FileFrame *second)
{
    return CALL_OR_FAIL(REELFMT_FEReadFrame, handle, first, second);
}
int CReelfmtEntity::SeekIFrame(void *handle, DWORD timeLow, DWORD timeHigh)
{
    return CALL_OR_FAIL(REELFMT_FESeekIFrame, handle, timeLow, timeHigh);
}
int CReelfmtEntity::BackwardIFrame(void *handle, FileFrame *first, FileFrame *second)
{
    return CALL_OR_FAIL(REELFMT_FEBackwardIFrame, handle, first, second);
}
int CReelfmtEntity::ForwardIFrame(void *handle, FileFrame *first, FileFrame *second)
{
    return CALL_OR_FAIL(REELFMT_FEForwardIFrame, handle, first, second);
}
int CReelfmtEntity::CheckWaterMark(const BYTE *data, int length)
{
    return CALL_OR_FAIL(REELFMT_CheckWaterMark, data, length);
}
int CReelfmtEntity::CopyFile(const char *source, const char *target, BOOL failIfExists)
{
    // The BOOL is narrowed to exactly 0 or 1 for the plug-in.
    return CALL_OR_FAIL(REELFMT_FECopyFile, source, target, failIfExists ? 1 : 0);
}
