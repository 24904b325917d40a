// Reads every frame of the given record files through a plug-in, the way the
// engine's channel threads do, and prints the throughput over the files'
// bytes (best of several passes).
//   bench_reelfmt_read [--plugin PATH] [--passes N] FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "reelfmt_api.h"

namespace {

struct Plugin {
    PFN_REELFMT_FEOpenFile open = nullptr;
    PFN_REELFMT_FESeekBegin seekBegin = nullptr;
    PFN_REELFMT_FEReadFrame read = nullptr;
    PFN_REELFMT_FECloseFile close = nullptr;
};

bool Load(const std::string &path, Plugin *plugin)
{
    // RTLD_NOW resolves every symbol of the plug-in at load, so an unresolved dependency fails
    // here with dlerror's message instead of during a timed pass.
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "dlopen %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    plugin->open = reinterpret_cast<PFN_REELFMT_FEOpenFile>(dlsym(module, "REELFMT_FEOpenFile"));
    plugin->seekBegin =
        reinterpret_cast<PFN_REELFMT_FESeekBegin>(dlsym(module, "REELFMT_FESeekBegin"));
    plugin->read = reinterpret_cast<PFN_REELFMT_FEReadFrame>(dlsym(module, "REELFMT_FEReadFrame"));
    plugin->close =
        reinterpret_cast<PFN_REELFMT_FECloseFile>(dlsym(module, "REELFMT_FECloseFile"));
    // The load succeeds only when all four entry points were found; a partial plug-in is refused,
    // though the pointers already found stay set in *plugin.
    return plugin->open && plugin->seekBegin && plugin->read && plugin->close;
}

// Per-pass totals: frames and payload count non-empty frames and their bytes, checksum adds each
// frame's first and last byte so the data is actually read, and ok turns false when a file cannot
// be opened.
struct PassResult {
    uint64_t frames = 0;
    uint64_t payload = 0;
    uint32_t checksum = 0;
    bool ok = true;
};

PassResult ReadAll(const Plugin &plugin, const std::vector<std::string> &files)
{
    PassResult r;
    for (const std::string &file : files) {
        void *handle = nullptr;
        // A file that fails to open ends the whole pass at once, and main then exits with status
        // 1.
        if (plugin.open(file.c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            std::fprintf(stderr, "cannot open %s\n", file.c_str());
            r.ok = false;
            return r;
        }
        plugin.seekBegin(handle);
        for (;;) {
            FileFrame first = {}, second = {};
            // One read hands back up to two frames; any nonzero result is taken as the end of this
            // file.
            if (plugin.read(handle, &first, &second) != 0)
                break;
            for (const FileFrame *f : {&first, &second}) {
                // An empty slot is skipped, which also keeps pData[dwLength - 1] from indexing
                // below zero.
                if (f->dwLength == 0)
                    continue;
                ++r.frames;
                r.payload += f->dwLength;
                // Touch the data as a decoder would start to.
                r.checksum += f->pData[0] + f->pData[f->dwLength - 1];
            }
        }
        plugin.close(handle);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    std::string pluginPath = std::string(CORVANE_BIN_DIR) + "/plugin/reelfmt_kzw/libreelfmt_kzw.so";
    int passes = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        // A flag given as the last argument has no value and is taken as a file name; "--passes 0"
        // or a non-number gives one pass.
        if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc)
            pluginPath = argv[++i];
        else if (!std::strcmp(argv[i], "--passes") && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--plugin PATH] [--passes N] FILE...\n", argv[0]);
        return 2;
    }
    Plugin plugin;
    if (!Load(pluginPath, &plugin))
        return 1;
    uint64_t bytes = 0;
    // Throughput is over the files' sizes on disk, not the payload read; a file stat cannot read
    // adds nothing.
    for (const std::string &file : files) {
        struct stat st {};
        if (stat(file.c_str(), &st) == 0)
            bytes += uint64_t(st.st_size);
    }
    double best = 1e30;
    PassResult result;
    for (int pass = 0; pass < passes; ++pass) {
        auto start = std::chrono::steady_clock::now();
        result = ReadAll(plugin, files);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.ok)
            return 1;
        best = std::min(best, seconds);
    }
    // The printed frames and checksum are the last pass's; the rate is bytes over the best time,
    // e.g. 500 MB in 0.25 s gives 2000.0 MB/s.
    std::printf("plugin read: %zu files, %.1f MB, %llu frames, best of %d passes %.3f s, "
                "%.1f MB/s (checksum %u)\n",
                files.size(), bytes / 1e6, static_cast<unsigned long long>(result.frames), passes,
                best, bytes / 1e6 / best, result.checksum);
    return 0;
}
