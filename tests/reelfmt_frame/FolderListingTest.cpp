// Folder listing with the system's wildcard rules, which the folder walks of
// every record-file plug-in rely on.
#include "lib/libreelfmt/FolderListing.h"

#include "TempFolder.h"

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
