// Library lifetime, folder and file checks, searches and the copy: all go to
// the plug-in manager.
#include "EngineCallbacks.h"
#include "GlasspanOutput.h"
#include "ReelfmtMgr.h"
#include "XvidEncore.h"
#include "clipturn_api.h"
#include "common/ExportGuard.h"
#include "common/LogWriter.h"

#include <cstring>

namespace
{

// Runs when the library is loaded, before any export can be called. It names the log module and
// runs CXvidEncore's global setup.
__attribute__((constructor)) void OnLoad()
{
    CLogWriter::Instance()->SetModuleName("libclipturn");
    CXvidEncore::GlobalInit();
}

// Runs at unload and frees the log writer instance.
__attribute__((destructor)) void OnUnload()
{
    CLogWriter::FreeInstance();
}

} // namespace

extern "C" {

// Loads the plug-ins through the manager (null argument), then binds the Glasspan output before
// GLASSPAN_Initialize is called. The lambda returns 0 on every path.
CORVANE_EXPORT int CLIPTURN_Initialize(void)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CReelfmtMgr::GetInstance()->LoadPlugins(nullptr);
        BindGlasspanOutput();
        GLASSPAN_Initialize();
        return 0;
    });
}

// Deletes the plug-in manager instance. The plug-ins loaded by CLIPTURN_Initialize go with it.
CORVANE_EXPORT int CLIPTURN_UnInitialize(void)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CReelfmtMgr::DeleteInstance();
        return 0;
    });
}

// Accepts and ignores its argument; returns 0.
CORVANE_EXPORT int CLIPTURN_SetDDrawParam(int)
{
    return GuardedExport(__func__, 1, [&]() -> int { return 0; });
}

// Stores value in WatermarkSwitch as given, with no range check.
CORVANE_EXPORT int CLIPTURN_SetVideoParam(int value)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        WatermarkSwitch() = value;
        return 0;
    });
}

// Stores the poster as given; a null poster is passed on too.
CORVANE_EXPORT int CLIPTURN_SetMessagePoster(ClipturnMessagePoster poster)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        SetWindowMessagePoster(poster);
        return 0;
    });
}

// Both pointers must be non-null. The result comes from the plug-in manager's CheckFileName.
CORVANE_EXPORT int CLIPTURN_CheckFileName(const char *path, char *pluginName)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!path || !pluginName)
            return 1;
        return CReelfmtMgr::GetInstance()->CheckFileName(path, pluginName);
    });
}

// Only folder and pluginName are checked. passwords, terminalInfo and ioName are forwarded even
// when null.
CORVANE_EXPORT int CLIPTURN_CheckFolder(const char *folder, const FilePassword *passwords,
                                        int passwordCount, int openFlag, char *pluginName,
                                        TerminalInfo *terminalInfo, IOName *ioName)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!folder || !pluginName)
            return 1;
        return CReelfmtMgr::GetInstance()->CheckFolder(folder, passwords, passwordCount, openFlag,
                                                       pluginName, terminalInfo, ioName);
    });
}

// Each search export checks only its path and plug-in name, and returns the manager's result. user
// and callback go through unchecked.
CORVANE_EXPORT int CLIPTURN_SearchDay(const char *root, const char *pluginName, void *user,
                                      SearchDayCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!root || !pluginName)
            return 1;
        return CReelfmtMgr::GetInstance()->SearchDay(root, pluginName, user, callback);
    });
}

CORVANE_EXPORT int CLIPTURN_SearchFile(const char *day, const char *pluginName, void *user,
                                       SearchFileCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!day || !pluginName)
            return 1;
        return CReelfmtMgr::GetInstance()->SearchFile(day, pluginName, user, callback);
    });
}

CORVANE_EXPORT int CLIPTURN_SearchAlarmFile(int filter, const char *day, const char *pluginName,
                                            void *user, SearchFileCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!day || !pluginName)
            return 1;
        return CReelfmtMgr::GetInstance()->SearchAlarmFile(filter, day, pluginName, user, callback);
    });
}

CORVANE_EXPORT int CLIPTURN_SearchEvent(const char *day, const char *pluginName, void *user,
                                        SearchEventCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!day || !pluginName)
            return 1;
        return CReelfmtMgr::GetInstance()->SearchEvent(day, pluginName, user, callback);
    });
}

// failIfExists is normalised, so any nonzero value is passed as 1.
CORVANE_EXPORT int CLIPTURN_CopyFile(const char *pluginName, const char *source, const char *target,
                                     int failIfExists)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!pluginName || !source || !target)
            return 1;
        return CReelfmtMgr::GetInstance()->CopyFile(pluginName, source, target,
                                                    failIfExists ? 1 : 0);
    });
}

} // extern "C"
