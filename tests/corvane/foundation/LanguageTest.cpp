// Language texts: lookups, the 259-character cut, switching files, and the
// shipped language files against the list of text ids.
#include "corvane/foundation/Language.h"

#include "FoundationTestEnv.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextIds.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
class FoundationLanguageTest : public ::testing::Test
{
protected:
    // Destroying the singleton after each test makes every test start with no language file
    // loaded.
    void TearDown() override { CLanguage::DestroyInstance(); }
    ScopedUserFolders folders;
};
} // namespace

TEST_F(FoundationLanguageTest, MissingKeysAreEmptyAndLongTextsAreCut)
{
    const QString path = folders.Root() + "/lang1";
    const QByteArray long300(300, 'x');
    // The 300-character value checks the cut at 259 characters. The 10005 entry has a key with an
    // empty value, and 10007 is multibyte UTF-8.
    WriteTextFile(path, "[STRING]\n10001=OK\n10005=\n10006=" + long300 + "\n10007=漢字\n");
    CLanguage *lang = CLanguage::GetInstance();
    EXPECT_EQ(lang->GetString(10001), QString()); // no file loaded yet
    ASSERT_TRUE(lang->Load(path));

    EXPECT_EQ(lang->GetString(10001), "OK");
    EXPECT_EQ(lang->GetString(10003), QString());
    QString untouched = "keep";
    // An empty value counts as missing. ReadString then returns false and leaves the caller's text
    // as it was.
    EXPECT_FALSE(lang->ReadString(10005, untouched)); // empty value: absent
    EXPECT_EQ(untouched, "keep");
    // Texts longer than the limit are cut to the first 259 characters, not refused.
    EXPECT_EQ(lang->GetString(10006), QString(259, 'x'));
    EXPECT_EQ(lang->GetString(10007), "漢字");
}

TEST_F(FoundationLanguageTest, LoadSwitchesOnlyToANewReadableFile)
{
    const QString first = folders.Root() + "/first";
    const QString second = folders.Root() + "/second";
    WriteTextFile(first, "[STRING]\n10001=OK\n");
    WriteTextFile(second, "[STRING]\n10001=确定\n");
    CLanguage *lang = CLanguage::GetInstance();
    ASSERT_TRUE(lang->Load(first));
    EXPECT_EQ(lang->GetString(10001), "OK");

    // The same path again keeps the cache, even when the file changed.
    WriteTextFile(first, "[STRING]\n10001=Changed\n");
    // Loading the path already in use returns false and does not reread it, so the cached "OK"
    // survives the change on disk.
    EXPECT_FALSE(lang->Load(first));
    EXPECT_EQ(lang->GetString(10001), "OK");

    // A path that does not exist leaves the current file in place.
    EXPECT_FALSE(lang->Load(folders.Root() + "/missing"));
    // A failed load leaves both the file name and its texts in place.
    EXPECT_EQ(lang->GetFile(), first);

    EXPECT_TRUE(lang->Load(second));
    EXPECT_EQ(lang->GetString(10001), "确定");
    // An absent text is looked up again once the file has it.
    EXPECT_EQ(lang->GetString(10003), QString());
    WriteTextFile(second, "[STRING]\n10001=确定\n10003=取消\n");
    EXPECT_EQ(lang->GetString(10003), "取消");
}

TEST_F(FoundationLanguageTest, ShippedFilesCoverEveryTextId)
{
    const QString folder = QStringLiteral(CORVANE_RES_DIR) + "/language/";
    struct File {
        const char *name;
    } files[] = {{"english"}, {"chinese"}};
    const std::vector<int> ids = AllTextIds();
    // The count pins the id list, so any added or removed id must also be added to or removed from
    // both language files.
    EXPECT_EQ(ids.size(), 312u);
    for (const File &f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = (folder + f.name).toStdString();
        // Every key of the file is an id of the list, and every id has a text.
        std::set<int> listed(ids.begin(), ids.end());
        // Each key must parse as an int, since std::stoi throws on anything else.
        for (const std::string &key : ReadProfileKeys(path, "STRING"))
            EXPECT_TRUE(listed.count(std::stoi(key))) << "unused key " << key;
        for (int id : ids) {
            const std::string text = ReadProfileString(path, "STRING", std::to_string(id));
            EXPECT_FALSE(text.empty()) << "id " << id;
            EXPECT_LE(QString::fromStdString(text).size(), CLanguage::kMaxTextLength);
        }
        // The callers format these two with the largest allowed value.
        for (int id : {10628, 10629}) {
            const QString text =
                QString::fromStdString(ReadProfileString(path, "STRING", std::to_string(id)));
            // The pattern counts every '%' followed by a character other than '%', so exactly one
            // conversion is allowed, and it must be %d.
            EXPECT_EQ(text.count(QRegularExpression("%[^%]")), 1) << "id " << id;
            EXPECT_TRUE(text.contains("%d")) << "id " << id;
        }
    }
}

TEST_F(FoundationLanguageTest, ShippedSettingsStartInEnglishAndOfferChinese)
{
    const QString res = QStringLiteral(CORVANE_RES_DIR);
    // The program folder is filled with the shipped settings file and both language files. Init
    // then reads them the way an installed copy would.
    QDir().mkpath(folders.ProgramFolder() + "language");
    ASSERT_TRUE(QFile::copy(res + "/Player.ini", folders.ProgramFolder() + "Player.ini"));
    ASSERT_TRUE(
        QFile::copy(res + "/language/english", folders.ProgramFolder() + "language/english"));
    ASSERT_TRUE(
        QFile::copy(res + "/language/chinese", folders.ProgramFolder() + "language/chinese"));

    CSetting *s = CSetting::GetInstance();
    s->SetPasswordStore(
        std::make_unique<CAuthzFileStore>(folders.Root() + "/a.dat", QByteArray(40, '1')));
    // Init takes the program's path list, and the language it loads by default is English.
    s->Init({"/opt/Corvane"});
    EXPECT_TRUE(s->IsLanguageEnglish());
    EXPECT_EQ(s->GetLanguageCount(), 2);
    EXPECT_EQ(s->GetLanguageNames().size(), 2);
    EXPECT_EQ(LangText(10001), "OK");
    EXPECT_EQ(LangText(10003), "Cancel");

    // The Chinese file once chosen (it takes effect at the next start).
    EXPECT_TRUE(s->SetLanguageIndex(2));
    EXPECT_EQ(s->GetLanguageName(), "chinese");
    ASSERT_TRUE(CLanguage::GetInstance()->Load(s->ResolveLanguageFile()));
    EXPECT_EQ(LangText(10001), "确定");
    // The shipped settings declare a single map type.
    EXPECT_EQ(s->GetMapTypeCount(), 1);
}

TEST_F(FoundationLanguageTest, EnglishTextsJoinedToValuesKeepTheirSeparators)
{
    CLanguage *lang = CLanguage::GetInstance();
    ASSERT_TRUE(lang->Load(QStringLiteral(CORVANE_RES_DIR) + "/language/english"));
    // Each joined string is built from a text plus a value. Its separator must already live inside
    // the text, such as the blank after "I/O_3" or the ", " between status flags.
    auto text = [lang](int id) { return lang->GetString(id); };
    struct Case {
        const char *what;
        QString joined;
        const char *reads;
    } cases[] = {
        {"input name, then the alarm", "I/O_3" + text(10160), "I/O_3 Alarm"},
        {"driver label, then the name", text(11111) + "Zhang San", "Driver Zhang San"},
        {"status flags between separators",
         text(10027) + text(10033) + text(10034) + text(10033) + text(10029),
         "ACC on, Brake, Left turn"},
        {"channel, then its number", text(10004) + "1", "CH1"},
        {"speed label, a blank, the speed", text(11112) + " " + "60.5 km/h", "Speed 60.5 km/h"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // simplified() trims the ends and collapses inner runs of blanks. It matches the original
        // only when no blank is doubled or left dangling.
        EXPECT_EQ(c.joined.simplified(), c.joined); // no stray or doubled blanks
        EXPECT_EQ(c.joined, QString::fromUtf8(c.reads));
    }
}
