// An allocation that fails inside an export comes back as the export's
// failure code, never as an exception through the C boundary (which would
// end the calling program).
#include "FailingAllocation.h"
#include "clipturn_api.h"
#include "glasspan_api.h"
#include "reelfmt_api.h"
#include "trackout_api.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string PluginPath(const char *name)
{
    return std::string(CORVANE_BIN_DIR) + "/plugin/" + name + "/lib" + name + ".so";
}

struct Row {
    const char *what;
    int failure; // the export's failure code
    std::function<int()> call;
};

} // namespace

TEST(AllocationFailure, EachLibraryAnswersItsFailureCode)
{
    // A file for the readers to open: the failing allocation comes before
    // they look inside it.
    const std::string file = std::string(CORVANE_BUILD_DIR) + "/test-artifacts/alloc-failure.bin";
    std::filesystem::create_directories(std::string(CORVANE_BUILD_DIR) + "/test-artifacts");
    std::ofstream(file) << std::string(4096, '\0');

    std::vector<Row> rows = {
        {"GLASSPAN_DWOpenDraw", GLASSPAN_FAIL,
         [] {
             DrawHandle *handle = nullptr;
             return GLASSPAN_DWOpenDraw(&handle);
         }},
        {"GLASSPAN_WVOpenWave", 1,
         [] {
             CWavePlayer *wave = nullptr;
             return GLASSPAN_WVOpenWave(&wave);
         }},
        {"CLIPTURN_OpenFile", 1,
         [] {
             const char paths[1][260] = {"/nowhere/ch1.grec"};
             const int channels[1] = {0};
             const HWND windows[1] = {0};
             ClipturnPlayer *player = nullptr;
             return CLIPTURN_OpenFile("reelfmt_kzw", paths, channels, windows, 1, nullptr, 0, 0,
                                      &player);
         }},
        {"Trackout_SetPasswords", 1,
         [] {
             const FilePassword password = {"secret"};
             return Trackout_SetPasswords(&password, 1);
         }},
    };

    // Each plug-in, loaded as the engine loads it.
    std::vector<std::unique_ptr<void, int (*)(void *)>> plugins;
    for (const char *name : {"reelfmt_kzw", "reelfmt_vrel", "reelfmt_zosk"}) {
        plugins.emplace_back(dlopen(PluginPath(name).c_str(), RTLD_NOW | RTLD_LOCAL), dlclose);
        ASSERT_NE(plugins.back(), nullptr) << dlerror();
        auto open = reinterpret_cast<PFN_REELFMT_FEOpenFile>(
            dlsym(plugins.back().get(), "REELFMT_FEOpenFile"));
        ASSERT_NE(open, nullptr) << name;
        rows.push_back({name, REELFMT_FAIL, [open, file] {
                            void *handle = nullptr;
                            return open(file.c_str(), 0, nullptr, 0, 0, &handle);
                        }});
    }

    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CallWithFailingAllocation(row.call), row.failure);
    }
}
