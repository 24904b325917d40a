// The GPU device check that decides whether EGL is asked at all.
#include "DisplayChoice.h"

#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Each case fills a fresh temporary folder with the listed entries and says whether the check must
// then report a GPU device, so only a DRM card, a render node or an NVIDIA node counts.
TEST(DisplayChoiceTest, GpuDeviceReachableOnlyWithAGpuNode)
{
    struct Case {
        const char *name;
        std::vector<std::string> entries; // files made under the device folder
        bool reachable;
    } cases[] = {
        {"no device folder entries", {}, false},
        {"empty dri folder", {"dri/"}, false},
        {"DRM card", {"dri/card0"}, true},
        {"render node only", {"dri/renderD128"}, true},
        {"NVIDIA's own node", {"nvidia0"}, true},
        {"unrelated nodes", {"dri/by-path/", "fb0", "null", "tty0"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder devices;
        for (const std::string &entry : c.entries) {
            const std::filesystem::path path = devices.Root() / entry;
            // An entry ending in a slash becomes a bare folder; any other gets its parent folders
            // and a one-byte file, which is enough for the check.
            if (entry.back() == '/') {
                std::filesystem::create_directories(path);
            } else {
                std::filesystem::create_directories(path.parent_path());
                std::ofstream(path).put('\0');
            }
        }
        EXPECT_EQ(glasspan::GpuDeviceReachable(devices.Root().string()), c.reachable);
    }
    // A folder that does not exist reads as no GPU, not as an error.
    EXPECT_FALSE(glasspan::GpuDeviceReachable("/nonexistent-device-folder"));
}

} // namespace
