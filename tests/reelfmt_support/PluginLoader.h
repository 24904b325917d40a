// Loads a record-file plug-in with dlopen and resolves its REELFMT_ exports,
// the way the playback engine does.
#pragma once

#include "reelfmt_api.h"

#include <dlfcn.h>
#include <string>

// Where the build puts the plug-in of that name (e.g. "reelfmt_vrel").
inline std::string BuiltPluginPath(const std::string &name)
{
    return std::string(CORVANE_BIN_DIR) + "/plugin/" + name + "/lib" + name + ".so";
}

class PluginLoader
{
public:
    explicit PluginLoader(const std::string &path)
    {
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            m_error = dlerror();
            return;
        }
#define REELFMT_RESOLVE(ret, name, args)                                                           \
    name = reinterpret_cast<PFN_##name>(dlsym(m_handle, #name));
        REELFMT_EXPORT_FUNCTIONS(REELFMT_RESOLVE)
#undef REELFMT_RESOLVE
    }
    ~PluginLoader()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    PluginLoader(const PluginLoader &) = delete;
    PluginLoader &operator=(const PluginLoader &) = delete;

    bool Loaded() const
    {
        return m_handle != nullptr;
    }
    const std::string &Error() const
    {
        return m_error;
    }

#define REELFMT_MEMBER(ret, name, args) PFN_##name name = nullptr;
    REELFMT_EXPORT_FUNCTIONS(REELFMT_MEMBER)
#undef REELFMT_MEMBER

private:
    void *m_handle = nullptr;
    std::string m_error;
};
