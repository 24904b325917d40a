// The record-file plug-ins of the process, found beside the engine and asked
// in byte-wise order of their file names. Written only at start and end (on
// the main thread), read from any thread in between.
#pragma once

#include "Reelfmt.h"
#include "ReelfmtEntity.h"
#include "clipturn_api.h"

#include <map>
#include <memory>
#include <string>

class CReelfmtMgr
{
public:
    static CReelfmtMgr *GetInstance();
    static void DeleteInstance();

    CReelfmtMgr() = default;
    virtual ~CReelfmtMgr();
    CReelfmtMgr(const CReelfmtMgr &) = delete;
    CReelfmtMgr &operator=(const CReelfmtMgr &) = delete;

    // Loads every plugin/reelfmt_*/libreelfmt_*.so under root (with a
    // trailing '/'), or under the engine's own folder when root is NULL.
    void LoadPlugins(const char *root = nullptr);
    // Adds a plug-in whose entry points live in this process (tests).
    void AddPlugin(const char *fileName, const ReelfmtFunctions &functions);
    // Lets every plug-in go in the order they are asked. A plug-in that an
    // open file still uses is uninitialised and unloaded when that file goes.
    void UnloadAll();

    int CheckFileName(const char *path, char *pluginName);
    int CheckFolder(const char *folder, const FilePassword *passwords, int passwordCount,
                    int openFlag, char *pluginName, TerminalInfo *terminalInfo, IOName *ioName);
    // A new file or NULL; *result holds the plug-in's answer (left as it is
    // when the named plug-in does not exist).
    std::unique_ptr<CReelfmt> OpenFile(const char *pluginName, const char *path, int channel,
                                       const FilePassword *passwords, int passwordCount,
                                       int openFlag, int *result);
    int SearchDay(const char *root, const char *pluginName, void *user, SearchDayCallBack callback);
    int SearchFile(const char *day, const char *pluginName, void *user,
                   SearchFileCallBack callback);
    int SearchAlarmFile(int filter, const char *day, const char *pluginName, void *user,
                        SearchFileCallBack callback);
    int SearchEvent(const char *day, const char *pluginName, void *user,
                    SearchEventCallBack callback);
    int CopyFile(const char *pluginName, const char *source, const char *target, int failIfExists);

    // Plug-in file names in the order they are asked.
    std::string GetPluginNames() const;

private:
    std::shared_ptr<CReelfmtEntity> Find(const char *pluginName) const;
    static void CopyName(const std::string &name, char *out);

    std::map<std::string, std::shared_ptr<CReelfmtEntity>> m_plugins;
    int m_nCount = 0;
};
