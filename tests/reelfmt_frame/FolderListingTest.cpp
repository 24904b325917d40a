// Folder listing with the system's wildcard rules, which the folder walks of
// every record-file plug-in rely on.
#include "lib/libreelfmt/FolderListing.h"

#include "TempFolder.h"
#include "lib/libreelfmt/BinaryFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(FolderListing, WildcardRules)
{
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    } cases[] = {
        {"*.*", "2026-03-07", true}, // also names without a dot
        {"*.*", "a.b.c", true},
        {"*", "anything", true},
        {"*-*-*", "2026-03-07", true},
        {"*-*-*", "2026-03", false},
        {"*-*-*-*.grec", "A-B-C-D.grec", true},
        {"*-*-*-*.grec", "a-b-c-d.GREC", true}, // letter case ignored
        {"*-*-*-*.grec", "a-b-c.grec", false},
        {"*-*-*-*.grec", "a-b-c-d.grecx", false},
        {"H*.svr", "h2026.SVR", true},
        {"H*.svr", "xH.svr", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.h264", "x", false},
        {"x*.*", "xyz", true},
        {"x*.*", "yxz", false},
        {"*-*.GREC", "a-b.grec", true}, // the pattern's letters too
        {"a-*", "A_b", false},          // no case for what is no letter
        {"*.gr?c", "x.GR-C", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.name);
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match);
    }
    EXPECT_FALSE(MatchWildcard(nullptr, "a"));
    EXPECT_FALSE(MatchWildcard("*", nullptr));
}

TEST(FolderListing, SortedEntriesWithFolderFlags)
{
    const TempFolder temp;
    const fs::path &dir = temp.Root();
    fs::create_directories(dir / "b-folder");
    fs::create_directories(dir / "real");
    for (const char *name : {"c-file", "a-file", "B-upper"})
        std::ofstream(dir / name) << "x";
    fs::create_directory_symlink(dir / "real", dir / "d-link");

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolderEntries(dir.string() + "/", "*-*", entries));
    std::vector<std::string> names;
    for (const FolderEntry &e : entries)
        names.push_back(e.name + (e.isFolder ? "/" : ""));
    EXPECT_EQ(names,
              (std::vector<std::string>{"B-upper", "a-file", "b-folder/", "c-file", "d-link/"}));
    // A second listing goes behind what the list holds.
    ASSERT_TRUE(ListFolderEntries(dir.string() + "/", "a*", entries));
    ASSERT_EQ(entries.size(), names.size() + 1);
    EXPECT_EQ(entries.front().name, "B-upper");
    EXPECT_EQ(entries.back().name, "a-file");
    std::vector<FolderEntry> none;
    EXPECT_FALSE(ListFolderEntries((dir / "missing").string(), "*", none));
    EXPECT_TRUE(none.empty());
}

TEST(FolderListing, PathParts)
{
    EXPECT_STREQ(FileNamePart("/a/b/c.grec"), "c.grec");
    EXPECT_STREQ(FileNamePart("C:\\a\\c.grec"), "c.grec");
    EXPECT_STREQ(FileNamePart("/a\\b/c"), "c");
    EXPECT_EQ(FileNamePart("c.grec"), nullptr);
    EXPECT_EQ(JoinPath("/r/", "x"), "/r/x");
    EXPECT_EQ(JoinPath("/r", "x"), "/r/x");
    EXPECT_EQ(JoinPath("C:\\r", "x"), "C:\\r\\x");
    EXPECT_TRUE(EndsWithNoCase("a.GrEc", ".grec"));
    EXPECT_FALSE(EndsWithNoCase("ec", ".grec"));
}

// A file opened by its name in a folder held open is the file its path
// names; any other path is opened as it is.
TEST(FolderListing, FilesOpenInTheirOpenFolder)
{
    const TempFolder temp;
    const std::string dir = temp.Root().string() + "/";
    fs::create_directories(dir + "day/sub");
    fs::create_directories(dir + "dayx");
    const std::string paths[] = {dir + "day/a.grec", dir + "day/sub/b.grec", dir + "dayx/c.grec",
                                 dir + "top.grec"};
    for (const std::string &path : paths)
        std::ofstream(path) << path; // each file holds its own path
    const COpenFolder day(dir + "day/");
    struct Case {
        std::string path;
        const char *name; // found in the folder as; null: opened by its path
    } cases[] = {{dir + "day/a.grec", "a.grec"}, {dir + "day/sub/b.grec", nullptr},
                 {dir + "dayx/c.grec", nullptr}, {dir + "top.grec", nullptr},
                 {dir + "day/", nullptr},        {dir + "day/missing.grec", "missing.grec"},
                 {dir + "day//a.grec", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const char *name = nullptr;
        const int fd = day.Locate(c.path.c_str(), &name);
        EXPECT_EQ(fd >= 0, c.name != nullptr);
        if (c.name && fd >= 0) {
            EXPECT_STREQ(name, c.name);
        }
        CBinaryFile file;
        const bool opened = file.Open(c.path.c_str(), &day);
        EXPECT_EQ(opened, fs::is_regular_file(c.path));
        if (!opened)
            continue;
        std::string bytes(static_cast<size_t>(file.Size()), '\0');
        file.ReadAt(0, bytes.data(), bytes.size());
        EXPECT_EQ(bytes, fs::path(c.path).lexically_normal().string());
    }
    // A folder that does not open, or is given without its separator, opens
    // its files by their paths.
    for (const std::string &folder : {dir + "gone/", dir + "day"}) {
        const COpenFolder other(folder);
        const char *name = nullptr;
        EXPECT_LT(other.Locate(paths[0].c_str(), &name), 0) << folder;
        CBinaryFile file;
        EXPECT_TRUE(file.Open(paths[0].c_str(), &other)) << folder;
    }
}
