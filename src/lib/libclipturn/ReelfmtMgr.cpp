/*
 * Keeps the process-wide set of record-file plug-ins, keyed by file name. They are found under
 * plugin/reelfmt_* folders of a root, or added from in-process entry points. Each is initialized
 * on entry and held by a shared pointer. Files opened through OpenFile share that pointer, so
 * emptying the map leaves a plug-in loaded until its last open file goes. Named calls look the
 * plug-in up through Find, while CheckFileName, CheckFolder and an unnamed OpenFile ask each
 * plug-in in the map's iteration order until one takes the request.
 */
#include "ReelfmtMgr.h"

#include "common/CommonFunc.h"
#include "common/LogWriter.h"

#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace
{

// The one manager. GetInstance creates it on first use; after DeleteInstance, the next GetInstance
// builds a fresh, empty one.
std::unique_ptr<CReelfmtMgr> g_instance;

bool IsDirectory(const std::string &path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one; a failed stat gives false.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names in folder that match pattern.
std::vector<std::string> Matching(const std::string &folder, const char *pattern)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, so a missing plugin folder loads
    // nothing.
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent *entry = readdir(dir)) {
        if (fnmatch(pattern, entry->d_name, 0) == 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

} // namespace

CReelfmtMgr *CReelfmtMgr::GetInstance()
{
    if (!g_instance)
        g_instance = std::make_unique<CReelfmtMgr>();
    return g_instance.get();
}

void CReelfmtMgr::DeleteInstance()
{
    g_instance.reset();
}

CReelfmtMgr::~CReelfmtMgr()
{
    UnloadAll();
}

void CReelfmtMgr::LoadPlugins(const char *root)
{
    std::string folder;
    if (root != nullptr) {
        folder = root;
        // The slash lets "plugin/" be appended directly; an empty root stays empty, giving the
        // relative path "plugin/".
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
    } else {
        char module[MAX_PATH] = {};
        // The address of GetInstance identifies the module holding this code, so with no root the
        // search starts from that module's own folder.
        GetModuleFolder(reinterpret_cast<const void *>(&CReelfmtMgr::GetInstance), module);
        folder = module;
    }
    const std::string pluginRoot = folder + "plugin/";
    // With root "/opt/app", a plug-in sits at "/opt/app/plugin/reelfmt_x/libreelfmt_x.so".
    for (const std::string &sub : Matching(pluginRoot, "reelfmt_*")) {
        const std::string dir = pluginRoot + sub + "/";
        if (!IsDirectory(dir))
            continue;
        for (const std::string &file : Matching(dir, "libreelfmt_*.so")) {
            const std::string path = dir + file;
            // A folder whose name happens to match the library pattern is skipped.
            if (IsDirectory(path))
                continue;
            // The first plug-in of a name wins; a later one is not loaded.
            if (m_plugins.count(file) != 0)
                continue;
            auto entity = std::make_shared<CReelfmtEntity>();
            // A module that fails to load has already been logged by Load, and its entity is freed
            // here.
            if (entity->Load(path.c_str()) != 0)
                continue;
            entity->Initialize();
            m_plugins.emplace(file, std::move(entity));
            // m_nCount tracks the number of plug-ins added to the map, and UnloadAll sets it back
            // to 0.
            ++m_nCount;
        }
    }
}

void CReelfmtMgr::AddPlugin(const char *fileName, const ReelfmtFunctions &functions)
{
    // Null names and names already present are ignored, the same first-wins rule LoadPlugins
    // keeps.
    if (fileName == nullptr || m_plugins.count(fileName) != 0)
        return;
    auto entity = std::make_shared<CReelfmtEntity>();
    entity->LoadFunctions(fileName, functions);
    entity->Initialize();
    m_plugins.emplace(fileName, std::move(entity));
    ++m_nCount;
}

void CReelfmtMgr::UnloadAll()
{
    // Only the manager's references go here; an entity still held by an open CReelfmt is
    // uninitialised and unloaded when that file lets go of it.
    for (auto &[name, entity] : m_plugins)
        entity.reset();
    m_plugins.clear();
    m_nCount = 0;
}

void CReelfmtMgr::CopyName(const std::string &name, char *out)
{
    if (out == nullptr)
        return;
    // out must hold CLIPTURN_PLUGIN_NAME_BYTES. It is zero-filled and given at most one byte
    // fewer, so it is always terminated and a longer name is cut short.
    std::memset(out, 0, CLIPTURN_PLUGIN_NAME_BYTES);
    strncpy(out, name.c_str(), CLIPTURN_PLUGIN_NAME_BYTES - 1);
}

std::shared_ptr<CReelfmtEntity> CReelfmtMgr::Find(const char *pluginName) const
{
    if (pluginName == nullptr)
        return nullptr;
    // A name is at most 47 characters and its terminator.
    const std::string key(pluginName, strnlen(pluginName, CLIPTURN_PLUGIN_NAME_BYTES - 1));
    auto it = m_plugins.find(key);
    return it == m_plugins.end() ? nullptr : it->second;
}

int CReelfmtMgr::CheckFileName(const char *path, char *pluginName)
{
    for (auto &[name, entity] : m_plugins) {
        // The first plug-in that answers 0 claims the path and its name is copied out; when none
        // does, the result is 1.
        if (entity->CheckFileName(path) == 0) {
            CopyName(name, pluginName);
            return 0;
        }
    }
    return 1;
}

int CReelfmtMgr::CheckFolder(const char *folder, const FilePassword *passwords, int passwordCount,
                             int openFlag, char *pluginName, TerminalInfo *terminalInfo,
                             IOName *ioName)
{
    // A plug-in that could not read the folder or its recordings is heard
    // when no other takes the folder.
    bool readFailed = false;
    for (auto &[name, entity] : m_plugins) {
        const int result =
            entity->CheckFolder(folder, passwords, passwordCount, openFlag, terminalInfo, ioName);
        // A 0 or a 3 ends the search and is returned as given, with that plug-in's name; any other
        // result lets the next plug-in try.
        if (result == 0 || result == 3) {
            CopyName(name, pluginName);
            return result;
        }
        readFailed |= result == REELFMT_READ_ERROR;
    }
    // Results 1, REELFMT_READ_ERROR, 1 from three plug-ins give REELFMT_READ_ERROR; all 1 gives 1.
    return readFailed ? REELFMT_READ_ERROR : 1;
}

std::unique_ptr<CReelfmt> CReelfmtMgr::OpenFile(const char *pluginName, const char *path,
                                                int channel, const FilePassword *passwords,
                                                int passwordCount, int openFlag, int *result)
{
    int dummy = 1;
    // The result is optional; with no pointer, the writes go to a local instead.
    if (result == nullptr)
        result = &dummy;
    if (pluginName != nullptr) {
        std::shared_ptr<CReelfmtEntity> entity = Find(pluginName);
        // An unknown name returns null without writing *result.
        if (entity == nullptr)
            return nullptr;
        void *handle = nullptr;
        *result = entity->OpenFile(path, channel, passwords, passwordCount, openFlag, &handle);
        if (*result != 0)
            return nullptr;
        // The new CReelfmt holds its own share of the entity, which keeps the plug-in loaded while
        // the file is open.
        return std::make_unique<CReelfmt>(handle, entity);
    }
    if (m_plugins.empty()) {
        *result = 1;
        return nullptr;
    }
    // A plug-in that took the file for its own but could not read it tells
    // more than the others' "not mine".
    bool readFailed = false;
    for (auto &[name, entity] : m_plugins) {
        void *handle = nullptr;
        *result = entity->OpenFile(path, channel, passwords, passwordCount, openFlag, &handle);
        if (*result == 0)
            return std::make_unique<CReelfmt>(handle, entity);
        // A 2 ends the search at once, with 2 left in *result; later plug-ins are not asked.
        if (*result == 2)
            return nullptr;
        readFailed = readFailed || *result == REELFMT_READ_ERROR;
    }
    // Otherwise *result keeps the last plug-in's answer.
    if (readFailed)
        *result = REELFMT_READ_ERROR;
    return nullptr;
}

int CReelfmtMgr::SearchDay(const char *root, const char *pluginName, void *user,
                           SearchDayCallBack callback)
{
    const std::shared_ptr<CReelfmtEntity> entity = Find(pluginName);
    return entity ? entity->SearchDay(root, user, callback) : 1;
}

int CReelfmtMgr::SearchFile(const char *day, const char *pluginName, void *user,
                            SearchFileCallBack callback)
{
    const std::shared_ptr<CReelfmtEntity> entity = Find(pluginName);
    if (entity == nullptr) {
        CLogWriter::Instance()->WriteFormat(2, "CReelfmtMgr::SearchFile  ---- 2");
        return 1;
    }
    CLogWriter::Instance()->WriteFormat(2, "CReelfmtMgr::SearchFile --- 1 %s", pluginName);
    return entity->SearchFile(day, user, callback);
}

int CReelfmtMgr::SearchAlarmFile(int filter, const char *day, const char *pluginName, void *user,
                                 SearchFileCallBack callback)
{
    const std::shared_ptr<CReelfmtEntity> entity = Find(pluginName);
    if (entity == nullptr) {
        CLogWriter::Instance()->WriteFormat(2, "%s  ---- 2", "CReelfmtMgr::SearchAlarmFile");
        return 1;
    }
    CLogWriter::Instance()->WriteFormat(2, "%s --- 1 %s", "CReelfmtMgr::SearchAlarmFile",
                                        pluginName);
    return entity->SearchAlarmFile(filter, day, user, callback);
}

int CReelfmtMgr::SearchEvent(const char *day, const char *pluginName, void *user,
                             SearchEventCallBack callback)
{
    const std::shared_ptr<CReelfmtEntity> entity = Find(pluginName);
    return entity ? entity->SearchEvent(day, user, callback) : 1;
}

int CReelfmtMgr::CopyFile(const char *pluginName, const char *source, const char *target,
                          int failIfExists)
{
    const std::shared_ptr<CReelfmtEntity> entity = Find(pluginName);
    // The int flag is narrowed to 0 or 1 before it reaches the plug-in.
    return entity ? entity->CopyFile(source, target, failIfExists ? 1 : 0) : 1;
}

std::string CReelfmtMgr::GetPluginNames() const
{
    std::string names;
    for (const auto &[name, entity] : m_plugins) {
        // Plug-in names are joined by ';', such as "libreelfmt_a.so;libreelfmt_b.so", in the map's
        // order; with none loaded the result is empty.
        if (!names.empty())
            names += ';';
        names += name;
    }
    return names;
}
