// A failed allocation inside an export must come back as the export's failure
// code, not as an exception thrown into the caller.
#include "FailingAllocation.h"
#include "TempFolder.h"
#include "clipturn_api.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace
{

template <typename Fn> Fn Resolve(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Fn>(symbol);
}

} // namespace

TEST(ExportFault, EngineAnswersOneWhenAnAllocationFails)
{
    // The engine stays loaded to the end, as in the program: an image library
    // it pulls in through FFmpeg allocates tables at load time and never
    // frees them, and once unloaded those blocks would show as leaks that no
    // stack can name.
    void *engine = dlopen(CORVANE_BIN_DIR "/libclipturn.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(engine, nullptr) << dlerror();
    auto openFileEx = Resolve<decltype(&CLIPTURN_OpenFileEx)>(engine, "CLIPTURN_OpenFileEx");
    auto openConvertEx =
        Resolve<decltype(&CLIPTURN_OpenConvertEx)>(engine, "CLIPTURN_OpenConvertEx");
    ASSERT_TRUE(openFileEx && openConvertEx);

    ClipturnPlayer *player = nullptr;
    EXPECT_EQ(CallWithFailingAllocation([&] {
                  return openFileEx("libreelfmt_kzw.so", "/nowhere/a.grec;/nowhere/b.grec", "0;1",
                                    "0;0", 2, &player);
              }),
              1);
    EXPECT_EQ(player, nullptr);

    ClipturnConvert *convert = nullptr;
    int widths[2] = {}, heights[2] = {};
    EXPECT_EQ(CallWithFailingAllocation([&] {
                  return openConvertEx("libreelfmt_kzw.so", "/nowhere/a.grec", "0", 1, 0, 0, "", 0,
                                       widths, heights, &convert);
              }),
              1);
    EXPECT_EQ(convert, nullptr);
    dlclose(engine);
}

TEST(ExportFault, PluginFrameAnswersFailWhenAnAllocationFails)
{
    void *plugin =
        dlopen(CORVANE_BIN_DIR "/plugin/reelfmt_kzw/libreelfmt_kzw.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto searchDay = Resolve<PFN_REELFMT_SearchDay>(plugin, "REELFMT_SearchDay");
    auto copyFile = Resolve<PFN_REELFMT_FECopyFile>(plugin, "REELFMT_FECopyFile");
    ASSERT_TRUE(searchDay && copyFile);

    // Long enough that the path's own copy needs the heap.
    const TempFolder temp;
    const fs::path root = temp.Root() / "export-fault-with-a-long-folder-name";
    fs::create_directories(root / "2026-05-04");
    const std::string rootText = root.string() + "/";
    int days = 0;
    auto onDay = [](const DayEntry *, void *user) { ++*static_cast<int *>(user); };
    EXPECT_EQ(CallWithFailingAllocation([&] { return searchDay(rootText.c_str(), &days, onDay); }),
              REELFMT_FAIL);

    const std::string source = (root / "source-record-file.grec").string();
    const std::string target = (root / "target-record-file.grec").string();
    std::FILE *f = std::fopen(source.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(
        CallWithFailingAllocation([&] { return copyFile(source.c_str(), target.c_str(), FALSE); }),
        REELFMT_FAIL);
    dlclose(plugin);
}
