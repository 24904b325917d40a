// One loaded record-file plug-in: its module and its REELFMT_ entry points.
// A missing entry point makes only the operation that needs it fail (1).
// Shared by the manager and every file open through it; the last owner to
// let go uninitialises the plug-in and unloads its module.
#pragma once

#include "reelfmt_api.h"

#include <string>

struct ReelfmtFunctions {
#define REELFMT_MEMBER(ret, name, args) PFN_##name name = nullptr;
    REELFMT_EXPORT_FUNCTIONS(REELFMT_MEMBER)
#undef REELFMT_MEMBER
};

class CReelfmtEntity
{
public:
    CReelfmtEntity() = default;
    virtual ~CReelfmtEntity();
    CReelfmtEntity(const CReelfmtEntity &) = delete;
    CReelfmtEntity &operator=(const CReelfmtEntity &) = delete;

    // Loads the module and resolves every entry point by name. 0 loaded;
    // 1 when the module cannot be loaded (logged).
    int Load(const char *path);
    // Uses entry points that live in this process (tests, built-in readers).
    void LoadFunctions(const char *path, const ReelfmtFunctions &functions);
    int Clear();
    const char *GetPath() const { return m_szPath; }

    // Initialize marks the plug-in for REELFMT_UnInitialize at destruction.
    int Initialize();
    int UnInitialize();
    int CheckFileName(const char *path);
    int CheckFolder(const char *folder, const FilePassword *passwords, int passwordCount,
                    int openFlag, TerminalInfo *terminalInfo, IOName *ioName);
    int SearchDay(const char *root, void *user, SearchDayCallBack callback);
    int SearchFile(const char *day, void *user, SearchFileCallBack callback);
    int SearchAlarmFile(int filter, const char *day, void *user, SearchFileCallBack callback);
    int SearchEvent(const char *day, void *user, SearchEventCallBack callback);
    int OpenFile(const char *path, int channel, const FilePassword *passwords, int passwordCount,
                 int openFlag, void **handle);
    int CloseFile(void *handle);
    int GetWaveFormat(void *handle, WAVEFORMATEX *format, int *frameBytes, int *codec,
                      int *parameter);
    int GetFileInfo(void *handle, FileInfo *info);
    int GetIOName(void *handle, IOName *ioName);
    int GetTerminalInfo(void *handle, TerminalInfo *info);
    int SeekBegin(void *handle);
    int ReadFrame(void *handle, FileFrame *first, FileFrame *second);
    int SeekIFrame(void *handle, DWORD timeLow, DWORD timeHigh);
    int BackwardIFrame(void *handle, FileFrame *first, FileFrame *second);
    int ForwardIFrame(void *handle, FileFrame *first, FileFrame *second);
    int CheckWaterMark(const BYTE *data, int length);
    int CopyFile(const char *source, const char *target, BOOL failIfExists);

private:
    ReelfmtFunctions m_fn;
    void *m_hModule = nullptr;
    bool m_bInitialized = false;
    char m_szPath[MAX_PATH] = {};
};
