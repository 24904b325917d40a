/*
 * Finds the file paths of loaded code: the executable through the /proc/self/exe link, and any
 * module through dladdr on an address inside it, resolved with realpath when it can be.
 */
#include "platform/modpath.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

std::string GetExecutablePath()
{
    char buffer[PATH_MAX];
    // One byte is kept free for the NUL that readlink does not write; a longer target is cut to
    // PATH_MAX - 1 bytes.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    buffer[n] = '\0';
    return buffer;
}

std::string GetModulePathOf(const void *addressInModule)
{
    if (!addressInModule)
        return GetExecutablePath();
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    // When realpath fails, the loader's name is returned as it stands, which may be relative.
    return info.dli_fname;
}
