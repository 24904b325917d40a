// The key store: names and data survive the INI file whatever they hold, the
// file stays private through rewrites, and failures are answered.
#include "TempFolderTest.h"
#include "platform/keystore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
class KeyStoreTest : public TempFolderTest
{
protected:
    static unsigned Mode(const std::string &path)
    {
        struct stat st {
        };
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    const fs::path dir = m_root;
    const std::string file = (dir / "player" / "keystore.ini").string();
};
} // namespace

TEST_F(KeyStoreTest, NamesAndDataRoundTripThroughTheFile)
{
    const std::vector<std::pair<std::string, std::string>> values = {
        {"a=b", "x=y"},
        {";x", ";comment-like"},
        {"[s]", "[section-like]"},
        {" lead", "  blanks around  "},
        {"trail ", "\"quoted\""},
        {"\xE5\x90\x8D\xE5\xAD\x97", "\xE5\x90\x8D"}, // non-ASCII name and data
        {"Bob", "upper"},
        {"bob", "lower"}, // differs only in case: a value of its own
        {"%41", "100%"},
        {"line", "one\ntwo\r\nthree"},
        {"empty", ""},
    };
    {
        CKeyStoreKey key;
        ASSERT_TRUE(key.Open(file, "Software\\Test", true));
        for (const auto &[name, data] : values)
            ASSERT_TRUE(key.SetValue(name, data)) << name;
    }
    CKeyStoreKey reopened;
    ASSERT_TRUE(reopened.Open(file, "Software\\Test", false));
    std::vector<std::pair<std::string, std::string>> read;
    ASSERT_TRUE(reopened.EnumValues(read));
    EXPECT_EQ(read, values);
    for (const auto &[name, data] : values) {
        SCOPED_TRACE(name);
        std::string got;
        ASSERT_TRUE(reopened.QueryValue(name, got));
        EXPECT_EQ(got, data);
    }

    // Overwriting keeps one value; deleting one leaves its case twin.
    ASSERT_TRUE(reopened.SetValue("Bob", "again"));
    ASSERT_TRUE(reopened.DeleteValue("bob"));
    std::string got;
    EXPECT_FALSE(reopened.QueryValue("bob", got));
    ASSERT_TRUE(reopened.QueryValue("Bob", got));
    EXPECT_EQ(got, "again");
    reopened.EnumValues(read);
    EXPECT_EQ(read.size(), values.size() - 1);
}

TEST_F(KeyStoreTest, FileIsPrivateAlsoAfterRewrites)
{
    CKeyStoreKey key;
    ASSERT_TRUE(key.Open(file, "K", true));
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode((dir / "player").string()), 0700u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(key.SetValue("v" + std::to_string(i), "data"));
    ASSERT_TRUE(key.DeleteValue("v1"));
    EXPECT_EQ(Mode(file), 0600u);

    // A file left readable by others is made private again when opened.
    ::chmod(file.c_str(), 0644);
    CKeyStoreKey again;
    ASSERT_TRUE(again.Open(file, "K", true));
    EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(KeyStoreTest, FailuresAreAnswered)
{
    CKeyStoreKey key;
    EXPECT_FALSE(key.Open(file, "Missing", false)); // no file
    EXPECT_FALSE(key.SetValue("a", "b"));           // not open
    ASSERT_TRUE(key.Open(file, "Present", true));
    EXPECT_FALSE(key.SetValue("", "b"));
    EXPECT_FALSE(key.DeleteValue("never-written"));
    ASSERT_TRUE(key.SetValue("a", "b"));
    CKeyStoreKey other;
    EXPECT_FALSE(other.Open(file, "Missing", false)); // no such key

    // A folder that cannot exist (its parent is a file) refuses even root.
    fs::create_directories(dir);
    std::ofstream(dir / "blocker") << "x";
    CKeyStoreKey blocked;
    EXPECT_FALSE(blocked.Open((dir / "blocker" / "player" / "keystore.ini").string(), "K", true));
}

TEST(KeyStorePath, FollowsTheConfigFolder)
{
    const char *old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
    EXPECT_EQ(KeyStoreDefaultPath(), "/tmp/cfg-home/player/keystore.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(KeyStoreDefaultPath(),
              std::string(std::getenv("HOME")) + "/.config/player/keystore.ini");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
