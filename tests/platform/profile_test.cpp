/*
 * Exercises the INI profile functions on a file in a temporary folder. Reads must follow Windows
 * rules for case, blanks, quotes, comments and repeated names, and results must be cut to the
 * caller's buffer. Writes must edit in place and keep every unrelated line, and must create the
 * file while keeping its mode. The helpers read and write the raw file in binary mode, so line
 * endings are compared exactly.
 */
#include "TempFolderTest.h"
#include "platform/profile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

class ProfileTest : public TempFolderTest
{
protected:
    void WriteFile(const std::string &text)
    {
        // Binary mode keeps "\r\n" exactly as given, so the reader sees both CRLF and LF lines.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::string ReadFile()
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The result is read from a 256-byte buffer, and size defaults to the whole buffer.
    std::string Get(const char *section, const char *key, const char *def = "", DWORD size = 256)
    {
        char buffer[256];
        GetPrivateProfileStringA(section, key, def, buffer, size, file.c_str());
        return buffer;
    }

    const fs::path dir = m_root;
    const std::string file = (dir / "test.ini").string();
};

TEST_F(ProfileTest, ReadsWithWindowsSemantics)
{
    // A UTF-8 byte order mark comes before the first comment, line endings mix CRLF and LF, and
    // the Video section and the rate key repeat in other cases to show which one wins.
    WriteFile("\xEF\xBB\xBF; comment line\r\n"
              "[Video]\r\n"
              "  Rate  =  3  \r\n"
              "name=\"quoted\"\r\n"
              ";Rate=9\r\n"
              "rate=7\r\n"
              "list=a,b,c\r\n"
              "[video]\r\n"
              "Other=1\r\n"
              "[Map]\n"
              "Num=12abc\n"
              "Neg=-4\n"
              "Bad=x1\n");
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"VIDEO", "rate", "3"},      // case-insensitive, blanks trimmed, first match wins
        {"video", "NAME", "quoted"}, // surrounding quotes dropped
        {"Video", "list", "a,b,c"},  // commas are plain text
        {"Video", "Other", "dflt"},  // only the first section of a name is read
        {"Missing", "rate", "dflt"}, // missing section gives the default
        {"Map", "Num", "12abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Get(c.section, c.key, "dflt"), c.expected);
    }
    // Only a leading number is parsed: "12abc" gives 12, "-4" reads as -4 once cast back to int,
    // and "x1" gives 0. The default 5 comes only for a missing key or a missing file.
    EXPECT_EQ(GetPrivateProfileIntA("map", "num", 5, file.c_str()), 12u);
    EXPECT_EQ(int(GetPrivateProfileIntA("map", "neg", 5, file.c_str())), -4);
    EXPECT_EQ(GetPrivateProfileIntA("map", "bad", 5, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("map", "none", 5, file.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileIntA("map", "none", 5, (file + ".missing").c_str()), 5u);
}

TEST_F(ProfileTest, CutsToBufferAndReportsLength)
{
    WriteFile("[S]\nKey=abcdefgh\n");
    char buffer[5];
    // Five bytes hold four characters and the terminator, and the count returned is 4, not the
    // full length 8.
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "", buffer, sizeof(buffer), file.c_str()), 4u);
    EXPECT_STREQ(buffer, "abcd");
    // A null default yields an empty string and a count of zero.
    EXPECT_EQ(GetPrivateProfileStringA("S", "None", nullptr, buffer, sizeof(buffer), file.c_str()),
              0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileTest, WritesThroughAndKeepsOtherLines)
{
    WriteFile("; keep me\r\n[A]\r\nx=1\r\n; inner comment\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // Section and key match in any case, and the key is rewritten with the spelling passed, so "x"
    // becomes "X".
    ASSERT_TRUE(WritePrivateProfileStringA("a", "X", "10", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "new", "n", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("C", "w", "4", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileIntA("B", "int", -7, file.c_str()));
    // A new key goes after the last key of its section, ahead of the blank line. A new section is
    // added at the end, and every line keeps the file's CRLF ending.
    EXPECT_EQ(ReadFile(), "; keep me\r\n[A]\r\nX=10\r\n; inner comment\r\ny=2\r\nnew=n\r\n\r\n"
                          "[B]\r\nz=3\r\nint=-7\r\n[C]\r\nw=4\r\n");

    // A null value deletes the key, a null key the whole section.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", nullptr, file.c_str()));
    // A null key removes the [B] header along with its keys, so only A and C remain as sections.
    ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Get("A", "y", "gone"), "gone");
    EXPECT_EQ(Get("B", "z", "gone"), "gone");
    EXPECT_EQ(Get("C", "w"), "4");
    EXPECT_EQ(ReadProfileSections(file), (std::vector<std::string>{"A", "C"}));
    // Keys are listed in file order for a section named in any case.
    EXPECT_EQ(ReadProfileKeys(file, "a"), (std::vector<std::string>{"X", "new"}));
}

TEST_F(ProfileTest, CreatesFileButNotFolderAndKeepsMode)
{
    const std::string fresh = (dir / "fresh.ini").string();
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", fresh.c_str()));
    EXPECT_EQ(ReadProfileString(fresh, "s", "K"), "v");
    // A missing folder is not created, so the write fails.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (dir / "no/such.ini").c_str()));

    ::chmod(fresh.c_str(), 0600);
    // The rewrite must keep the 0600 mode set just above.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "w", fresh.c_str()));
    struct stat st {
    };
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
