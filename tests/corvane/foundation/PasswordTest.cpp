// The remembered record-file password: the private file's byte layout and
// mode, the settings' password list, and typed passwords that do not fit.
#include "FoundationTestEnv.h"
#include "corvane/foundation/FilePassword.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// This is a 40-byte scramble key. Byte i of a stored password is offset by byte i of the key.
const QByteArray kKey = "0123456789012345678901234567890123456789";

FilePassword Entry(const char *text)
{
    FilePassword entry{};
    // The entry is value-initialised, and at most size−1 bytes are copied, so it always ends in a
    // NUL. Longer texts are cut.
    std::strncpy(entry.szPassword, text, sizeof(entry.szPassword) - 1);
    return entry;
}

// The header is four 32-bit little-endian words: a fixed tag, 0, the password length, and 0.
QByteArray Header(quint32 length)
{
    QByteArray h(16, '\0');
    const quint32 words[4] = {0x99776655u, 0, length, 0};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            h[w * 4 + b] = static_cast<char>((words[w] >> (8 * b)) & 0xFF);
    return h;
}

class FoundationPasswordTest : public ::testing::Test
{
protected:
    void TearDown() override { CLanguage::DestroyInstance(); }
    // This path is the store's file under the user's configuration home, and it is created inside
    // the fixture's temporary folders.
    QString AuthzPath() const { return folders.ConfigHome() + "/player/authz.dat"; }
    ScopedUserFolders folders;
};
} // namespace

TEST_F(FoundationPasswordTest, FileRoundTripHasTheRecordLayoutAndIsPrivate)
{
    CAuthzFileStore store(AuthzPath(), kKey);
    ASSERT_TRUE(store.Save(true, Entry("abc")));

    // The file is 16 header bytes plus a 40-byte entry, which makes 56.
    const QByteArray data = ReadWholeFile(AuthzPath());
    ASSERT_EQ(data.size(), 56);
    EXPECT_EQ(data.left(16), Header(3));
    // Each stored byte is the password byte plus the key byte at the same index, here '0', '1' and
    // '2'. Only the first length bytes are offset, and the rest of the entry stays zero.
    EXPECT_EQ(static_cast<unsigned char>(data[16]), 'a' + '0');
    EXPECT_EQ(static_cast<unsigned char>(data[17]), 'b' + '1');
    EXPECT_EQ(static_cast<unsigned char>(data[18]), 'c' + '2');
    EXPECT_EQ(data.mid(19), QByteArray(37, '\0'));
    EXPECT_FALSE(data.contains("abc")); // never in the clear

    const QFileDevice::Permissions everyone =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the owner's read and write bits may be set on the file, and the folder must have no
    // group or other bits.
    EXPECT_EQ(QFileInfo(AuthzPath()).permissions() & everyone,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto folderMode = QFileInfo(QFileInfo(AuthzPath()).absolutePath()).permissions();
    EXPECT_EQ(folderMode &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              0);

    bool has = false;
    FilePassword loaded{};
    ASSERT_TRUE(store.Load(has, loaded));
    EXPECT_TRUE(has);
    EXPECT_STREQ(loaded.szPassword, "abc");
}

TEST_F(FoundationPasswordTest, DamagedOrForeignFilesGiveNoPassword)
{
    // The file is rewritten for each case and read by a fresh store. Anything shorter than 56
    // bytes, or with the wrong tag, gives no password.
    struct Case {
        const char *what;
        QByteArray data;
        bool has;
        QByteArray password; // unscrambled entry (40 bytes) when has
    } cases[] = {
        {"header only", Header(0), false, {}},
        {"short entry", Header(3) + QByteArray(10, 'x'), false, {}},
        {"wrong magic", QByteArray(56, '\x11'), false, {}},
        {"empty file", QByteArray(), false, {}},
        // A claimed length of 200 unscrambles only the 40 stored bytes.
        {"long claim", Header(200) + kKey, true, QByteArray(40, '\0')},
        {"negative claim", Header(0xFFFFFFFFu) + QByteArray(40, 'k'), true, QByteArray(40, 'k')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextFile(AuthzPath(), c.data);
        CAuthzFileStore store(AuthzPath(), kKey);
        // has starts true so the check proves Load clears it. Load's return value is not checked
        // here.
        bool has = true;
        FilePassword loaded{};
        store.Load(has, loaded);
        EXPECT_EQ(has, c.has);
        if (c.has) {
            EXPECT_EQ(QByteArray(loaded.szPassword, 40), c.password);
        }
    }
}

TEST_F(FoundationPasswordTest, SettingsKeepOneEntryAndForgetItWhenAsked)
{
    CSetting *s = CSetting::GetInstance();
    s->SetPasswordStore(std::make_unique<CAuthzFileStore>(AuthzPath(), kKey));
    // Init loads the remembered entry from the store set just before it, so the store must be set
    // first.
    s->Init({"/opt/Corvane"});

    s->SetFilePassword(Entry("secret"));
    std::vector<FilePassword> list = s->GetFilePasswords();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].szPassword, "secret");
    EXPECT_TRUE(s->HasFilePassword());

    // A fresh start finds it again.
    CSetting::DestroyInstance();
    s = CSetting::GetInstance();
    s->SetPasswordStore(std::make_unique<CAuthzFileStore>(AuthzPath(), kKey));
    s->Init({"/opt/Corvane"});
    list = s->GetFilePasswords();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].szPassword, "secret");

    // SAVE=0: after an open the remembered password becomes an empty entry.
    s->SetFilePassword(FilePassword{});
    // An empty entry is still saved as an entry. The file keeps its 40 zero bytes and the list
    // keeps one empty password.
    EXPECT_EQ(ReadWholeFile(AuthzPath()), Header(0) + QByteArray(40, '\0'));
    list = s->GetFilePasswords();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].szPassword, "");

    s->ClearFilePassword();
    // Clearing drops the entry itself, so the file is only the header with length 0 and the list
    // becomes empty.
    EXPECT_EQ(ReadWholeFile(AuthzPath()), Header(0));
    EXPECT_TRUE(s->GetFilePasswords().empty());
    EXPECT_FALSE(s->HasFilePassword());
}

TEST_F(FoundationPasswordTest, AWorkerReadsWholeEntriesWhileTheUiThreadChangesThem)
{
    // Kept in memory: the race is in the list, not in the store.
    struct MemoryStore : IPasswordStore {
        bool Load(bool &has, FilePassword &) override
        {
            has = false;
            return true;
        }
        bool Save(bool, const FilePassword &) override { return true; }
        const char *Name() const override { return "memory"; }
    };
    CSetting *s = CSetting::GetInstance();
    s->SetPasswordStore(std::make_unique<MemoryStore>());
    s->Init({"/opt/Corvane"});
    // Both entries are 35 bytes, the longest that fits. Every byte of each is known, which lets a
    // torn copy be detected.
    const FilePassword entries[2] = {Entry(std::string(35, 'a').c_str()),
                                     Entry(std::string(35, 'b').c_str())};

    // The thumbnail worker opens records with the list...
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    int broken = 0;
    std::thread worker([&] {
        while (!done.load()) {
            const std::vector<FilePassword> list = s->GetFilePasswords();
            // A list longer than one, or an entry that matches neither known entry byte for byte,
            // counts as a read that saw a change in progress.
            broken += list.size() > 1;
            for (const FilePassword &e : list)
                broken += std::memcmp(&e, &entries[0], sizeof(e)) != 0 &&
                          std::memcmp(&e, &entries[1], sizeof(e)) != 0;
            ++reads;
        }
    });
    // ...while a prompt, or SAVE=0 after an open, rewrites it.
    for (int i = 0; i < 1000000 || reads.load() < 1000000; ++i) {
        s->SetFilePassword(entries[i % 2]);
        if (i % 3 == 0)
            s->ClearFilePassword();
    }
    done = true;
    worker.join();
    // broken is written only by the worker, and join() orders those writes before this read.
    EXPECT_EQ(broken, 0);
    CSetting::DestroyInstance();
}

TEST_F(FoundationPasswordTest, ScrambleKeyIsASettingWithTheBuiltInDefault)
{
    CSetting *s = CSetting::GetInstance();
    s->SetPasswordStore(std::make_unique<CAuthzFileStore>(AuthzPath(), kKey));
    s->Init({"/opt/Corvane"});
    // The built-in key is what GetPasswordKey returns when the settings hold no usable key.
    const QByteArray builtIn = s->GetPasswordKey();
    EXPECT_EQ(builtIn.size(), 40);

    struct Case {
        QByteArray stored;
        QByteArray used;
    } cases[] = {
        {"1111111111222222222233333333334444444444", "1111111111222222222233333333334444444444"},
        {"12345", builtIn},
        {"111111111122222222223333333333444444444x", builtIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        // Each case rewrites the settings file. The key is reread on every call, not cached.
        WriteTextFile(CSetting::GetIniPath(), "[PASSWORD]\nKEY=" + c.stored + "\n");
        // A stored key is used only when it is 40 characters long. The 5-character value and the
        // 40-character value ending in 'x' both fall back to the built-in key.
        EXPECT_EQ(s->GetPasswordKey(), c.used);
    }
}

TEST(FoundationFilePasswordEntry, TypedPasswordsThatDoNotFitAreRefused)
{
    struct Case {
        QString typed;
        bool accepted;
        int length;
    } cases[] = {
        {"abc", true, 3},
        {QString(35, 'p'), true, 35},
        {QString(36, 'p'), false, 0},
        {QString(40, 'p'), false, 0},
        {QString(11, QChar(0x5BC6)), true, 33}, // three bytes each in UTF-8
        {QString(12, QChar(0x5BC6)), false, 0},
        {QString("a") + QChar(0) + "b", false, 0},
        {QString(), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        FilePassword entry;
        // Filling with 0x55 shows that the call zeroes the whole entry, refusals included.
        std::memset(&entry, 0x55, sizeof(entry));
        EXPECT_EQ(MakeFilePassword(c.typed, entry), c.accepted);
        EXPECT_EQ(FilePasswordLength(entry), c.length);
        // The rest of the entry is always zero.
        for (size_t i = static_cast<size_t>(c.length); i < sizeof(entry); ++i)
            ASSERT_EQ(entry.szPassword[i], '\0');
    }
}

TEST_F(FoundationPasswordTest, WithoutAKeyringThePrivateFileIsUsed)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // With no session bus address, MakePasswordStore picks the private file store, which writes
    // the same 56-byte file as above.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::unique_ptr<IPasswordStore> store = MakePasswordStore(kKey);
    ASSERT_TRUE(store);
    EXPECT_STREQ(store->Name(), "file");
    ASSERT_TRUE(store->Save(true, Entry("xyz")));
    EXPECT_EQ(ReadWholeFile(AuthzPath()).size(), 56);
    // The bus address is put back only if it was set before.
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}
