/*
 * Tests the plug-in manager against a temporary program folder that holds copies of two prebuilt
 * test libraries and entries that must be passed over. The fixture loads the plug-ins in SetUp and
 * unloads them in TearDown. Each test writes answer files such as kzw.check or zosk.open into the
 * data folder, calls the manager, and then reads asked.txt to see which plug-ins were asked, and
 * in what order.
 */
#include "ReelfmtMgr.h"

#include "TempFolderTest.h"
#include "common/LogWriter.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

std::string ReadText(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path &file, const std::string &text)
{
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // later read.
    std::ofstream(file) << text;
}

// A program folder whose plug-in folders sort the other way round than the
// plug-in file names, with entries that must be passed over.
struct PluginFixture : TempFolderTest {
    void SetUp() override
    {
        const fs::path built = CLIPTURN_TEST_PLUGIN_DIR;
        fs::create_directories(root / "plugin/reelfmt_a");
        fs::create_directories(root / "plugin/reelfmt_z");
        fs::create_directories(root / "plugin/other");
        // A directory that carries a library's name, so a name match alone must not make it a
        // plug-in.
        fs::create_directories(root / "plugin/reelfmt_a/libreelfmt_dir.so");
        // Folder reelfmt_a holds zosk and reelfmt_z holds kzw, so folder order and name order
        // disagree; the expected list follows the names.
        fs::copy_file(built / "libreelfmt_testz.so", root / "plugin/reelfmt_a/libreelfmt_zosk.so");
        fs::copy_file(built / "libreelfmt_testk.so", root / "plugin/reelfmt_z/libreelfmt_kzw.so");
        // The folder name lacks the reelfmt prefix, so this copy must not load even though its
        // name sorts first.
        fs::copy_file(built / "libreelfmt_testk.so", root / "plugin/other/libreelfmt_aaa.so");
        // Fails to load and must be logged and skipped without stopping the rest.
        WriteText(root / "plugin/reelfmt_z/libreelfmt_broken.so", "not a library");
        // A plain file with the folder prefix, which is not searched as a folder.
        WriteText(root / "plugin/reelfmt_file", "");
        folder = root / "data";
        fs::create_directories(folder);
        mgr.LoadPlugins(root.c_str());
    }
    void TearDown() override { mgr.UnloadAll(); }
    std::string Asked() { return ReadText(folder / "asked.txt"); }

    // Initialised from the base fixture's root before SetUp runs.
    const fs::path root = m_root;
    fs::path folder;
    CReelfmtMgr mgr;
};

} // namespace

TEST_F(PluginFixture, LoadsMatchingPluginsInNameOrder)
{
    EXPECT_EQ(mgr.GetPluginNames(), "libreelfmt_kzw.so;libreelfmt_zosk.so");
    // The file that is no library was logged and skipped.
    const char *log = CLogWriter::Instance()->CurrentFilePath();
    ASSERT_NE(log, nullptr);
    EXPECT_NE(ReadText(log).find("libreelfmt_broken.so Load Fail lError:"), std::string::npos);
}

TEST_F(PluginFixture, FolderCheckStopsAtTheFirstThatRecognises)
{
    // The kzw plug-in is asked first. A check answer of 3 or 0 stops the search. An answer of 1 or
    // 2 passes it on, so with both answering 1 no plug-in is named and the result is 1.
    struct Case {
        const char *kzw, *zosk;
        int result;
        const char *name, *asked;
    } cases[] = {
        {"3", "0", 3, "libreelfmt_kzw.so", "kzw check\n"},
        {"2", "0", 0, "libreelfmt_zosk.so", "kzw check\nzosk check\n"},
        {"1", "1", 1, "", "kzw check\nzosk check\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        fs::remove(folder / "asked.txt");
        WriteText(folder / "kzw.check", c.kzw);
        WriteText(folder / "zosk.check", c.zosk);
        char name[CLIPTURN_PLUGIN_NAME_BYTES] = {};
        TerminalInfo terminal = {};
        IOName io = {};
        EXPECT_EQ(
            mgr.CheckFolder((folder.string() + "/").c_str(), nullptr, 0, 0, name, &terminal, &io),
            c.result);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(Asked(), c.asked);
    }
    char name[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    // The extension picks the plug-in without reading the folder, and an unknown extension gives
    // 1.
    EXPECT_EQ(mgr.CheckFileName("/x/a.zosk", name), 0);
    EXPECT_STREQ(name, "libreelfmt_zosk.so");
    EXPECT_EQ(mgr.CheckFileName("/x/a.avi", name), 1);
}

TEST_F(PluginFixture, OpenWithoutANameStopsAtAPasswordRequest)
{
    // An answer of 2 from kzw stops the search at once and is handed back through result, so zosk
    // is never asked.
    WriteText(folder / "kzw.open", "2");
    WriteText(folder / "zosk.open", "0");
    int result = 1;
    EXPECT_EQ(mgr.OpenFile(nullptr, folder.c_str(), 0, nullptr, 0, 0, &result), nullptr);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Asked(), "kzw open\n");

    // An answer of -1 passes the file on, and zosk opens it.
    WriteText(folder / "kzw.open", "-1");
    auto file = mgr.OpenFile(nullptr, folder.c_str(), 0, nullptr, 0, 0, &result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(file->GetPluginFileName(), "libreelfmt_zosk.so");
    file->Close();

    result = 1;
    // An unknown plug-in name yields no file and leaves result untouched.
    EXPECT_EQ(mgr.OpenFile("libreelfmt_none.so", folder.c_str(), 0, nullptr, 0, 0, &result),
              nullptr);
    EXPECT_EQ(result, 1);
}

TEST_F(PluginFixture, OpenFileKeepsItsPluginAndClosesItsHandle)
{
    WriteText(folder / "zosk.open", "0");
    int result = 1;
    auto file = mgr.OpenFile("libreelfmt_zosk.so", folder.c_str(), 0, nullptr, 0, 0, &result);
    ASSERT_NE(file, nullptr);
    // The manager no longer knows any plug-in, yet the open file keeps its own.
    mgr.UnloadAll();
    // The plug-in is still there for the file the manager let go of.
    EXPECT_STREQ(file->GetPluginFileName(), "libreelfmt_zosk.so");
    EXPECT_EQ(mgr.CheckFileName("/x/a.zosk", nullptr), 1);
    file.reset(); // closes without an explicit Close
    EXPECT_EQ(Asked(), "zosk open\nzosk close\n");
}

// Without the alarm search, the file search is asked instead, and each group found reaches the
// callback. A missing search entry gives 1 for that call alone.
TEST_F(PluginFixture, MissingEntryPointsFailOnlyTheirOperation)
{
    int groups = 0;
    auto onGroup = [](const FileGroup *, void *user) { ++*static_cast<int *>(user); };
    // Neither exports an alarm search: the day's recordings come unfiltered.
    EXPECT_EQ(mgr.SearchAlarmFile(6, folder.c_str(), "libreelfmt_zosk.so", &groups, onGroup), 0);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(mgr.SearchEvent(folder.c_str(), "libreelfmt_zosk.so", nullptr, nullptr), 1);
    EXPECT_EQ(mgr.SearchEvent(folder.c_str(), "libreelfmt_kzw.so", nullptr, nullptr), 0);
    EXPECT_EQ(mgr.SearchDay(folder.c_str(), "libreelfmt_kzw.so", nullptr, nullptr), 1);
    EXPECT_EQ(mgr.SearchFile(folder.c_str(), "libreelfmt_none.so", nullptr, onGroup), 1);
    EXPECT_EQ(Asked(), "zosk searchfile\nkzw searchevent\n");

    const fs::path target = folder / "copy";
    EXPECT_EQ(mgr.CopyFile("libreelfmt_kzw.so", "src", target.c_str(), 5), 0);
    EXPECT_EQ(ReadText(target), "1");
}
