// The passwords given to the export layer reach the record-file plug-in: a
// copy of the library in a program folder of its own, beside a plug-in that
// asks for a password, loaded as the program loads it.
#include "TempFolder.h"
#include "trackout_api.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(TrackoutPasswords, RememberedListReachesThePlugin)
{
    TempFolder folder;
    const fs::path bin = folder.Root() / "bin";
    fs::create_directories(bin / "plugin/reelfmt_aguard");
    fs::copy_file(fs::path(CORVANE_BIN_DIR) / "libTrackout.so", bin / "libTrackout.so");
    fs::copy_file(GUARD_PLUGIN, bin / "plugin/reelfmt_aguard/libreelfmt_aguard.so");
    void *library = dlopen((bin / "libTrackout.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto setPasswords =
        reinterpret_cast<decltype(&Trackout_SetPasswords)>(dlsym(library, "Trackout_SetPasswords"));
    const auto openFile =
        reinterpret_cast<decltype(&Trackout_OpenFile)>(dlsym(library, "Trackout_OpenFile"));
    ASSERT_TRUE(setPasswords && openFile);

    auto password = [](const char *text) {
        FilePassword entry{};
        std::snprintf(entry.szPassword, sizeof(entry.szPassword), "%s", text);
        return entry;
    };
    char paths[1][TROUT_PATH_BYTES] = {};
    std::snprintf(paths[0], sizeof(paths[0]), "%s", (folder.Root() / "ch1.locked").c_str());
    const int channel = 0;
    struct Case {
        const char *what;
        std::vector<FilePassword> list;
        int result;
    } cases[] = {
        {"none", {}, 2},
        {"a wrong one", {password("guess")}, 2},
        // Accepted: the plug-in then has nothing to read, a plain failure.
        {"the right one second", {password("guess"), password("opensesame")}, 1},
        {"none again", {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(setPasswords(c.list.data(), int(c.list.size())), 0);
        TrackoutExport *handle = nullptr;
        EXPECT_EQ(openFile("libreelfmt_aguard.so", paths, &channel, 1, &handle), c.result);
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_EQ(setPasswords(nullptr, 1), 1);
    // Left loaded, as the program leaves its libraries: what it keeps for the
    // whole process stays reachable.
}
