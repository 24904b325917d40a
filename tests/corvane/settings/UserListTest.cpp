// The user list in the key store and its two dialogs.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/settings/DlgUserInfo.h"
#include "corvane/settings/DlgUserMgr.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "platform/keystore.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Gives the permission bits, setuid, setgid and sticky included, or 0 when stat fails.
unsigned FileMode(const QString &path)
{
    struct stat st {
    };
    return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class UserListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        // Drops the user manager so it is rebuilt under this test's folders.
        CUserMgr::DestroyInstance();
    }
    void TearDown() override
    {
        CUserMgr::DestroyInstance();
        CLanguage::DestroyInstance();
    }

    // Fills the user dialog's edits and presses OK; returns the message shown.
    static QString SubmitUser(CDlgUserInfo &info, const QString &name, const QString &password,
                              const QString &confirm)
    {
        auto *nameEdit = info.findChild<QLineEdit *>("userName");
        // A disabled name edit is left as it is.
        if (nameEdit->isEnabled())
            nameEdit->setText(name);
        info.findChild<QLineEdit *>("userPassword")->setText(password);
        info.findChild<QLineEdit *>("userConfirm")->setText(confirm);
        QString message;
        AnswerNextMessage(&message);
        info.accept();
        return message;
    }

    ScopedUserFolders folders;
};
} // namespace

TEST_F(UserListTest, NamesSurviveAReloadAndOnlyHashesAreStored)
{
    // The names hold '=', ';', brackets, a leading space and non-Latin letters, all of which ini
    // syntax can mishandle, to show that the store keeps them intact.
    const QStringList names = {"a=b", ";x", "[s]", " lead", QString::fromUtf8("名字")};
    CUserMgr *users = CUserMgr::GetInstance();
    for (const QString &name : names)
        ASSERT_TRUE(users->SetUser(name, "Secret-" + name)) << name.toStdString();

    const QString store = users->GetStorePath();
    EXPECT_EQ(store, folders.ConfigHome() + "/player/keystore.ini");
    // The store is readable by its owner only, inside an owner-only folder.
    EXPECT_EQ(FileMode(store), 0600u);
    EXPECT_EQ(FileMode(folders.ConfigHome() + "/player"), 0700u);
    const QByteArray text = [&] {
        QFile file(store);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    EXPECT_FALSE(text.contains("Secret"));

    CKeyStoreKey key;
    ASSERT_TRUE(key.Open(store.toStdString(), CUserMgr::kUsersKey, false));
    std::vector<std::pair<std::string, std::string>> values;
    key.EnumValues(values);
    ASSERT_EQ(values.size(), size_t(names.size()));
    for (const auto &value : values)
        EXPECT_EQ(value.second.rfind("$argon2id$", 0), 0u) << value.second;

    // Rebuilding the manager makes it load from the store file. GetUsers is sorted, so the list is
    // compared with the sorted names.
    CUserMgr::DestroyInstance();
    users = CUserMgr::GetInstance();
    std::vector<QString> loaded = users->GetUsers();
    QStringList expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(QStringList(loaded.begin(), loaded.end()), expected);
    EXPECT_TRUE(users->CheckPassword("a=b", "Secret-a=b"));
    // Passwords are matched exactly: a change of case or a trailing space fails, and so does an
    // unknown user.
    EXPECT_FALSE(users->CheckPassword("a=b", "secret-a=b"));
    EXPECT_FALSE(users->CheckPassword("a=b", "Secret-a=b "));
    EXPECT_FALSE(users->CheckPassword("nobody", "Secret-a=b"));

    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(ArtifactFolder() + "/keystore.ini");
    QFile::copy(store, ArtifactFolder() + "/keystore.ini");
}

TEST_F(UserListTest, AdministratorPasswordIsAHashedSettingOfItsOwn)
{
    CUserMgr *users = CUserMgr::GetInstance();
    EXPECT_TRUE(users->IsAdmin("admin"));
    EXPECT_FALSE(users->IsAdmin("Admin"));
    EXPECT_TRUE(users->CheckPassword("admin", "361524"));
    EXPECT_FALSE(users->CheckPassword("admin", "361525"));
    // The administrator is not a row of the user list.
    EXPECT_TRUE(users->GetUsers().empty()); // not a row of the list

    CKeyStoreKey key;
    ASSERT_TRUE(key.Open(users->GetStorePath().toStdString(), CUserMgr::kAdminKey, true));
    // A new hash written to the store takes effect without rebuilding the manager, and the default
    // password stops working.
    ASSERT_TRUE(key.SetValue(CUserMgr::kAdminPasswordValue, CUserMgr::HashPassword("changed")));
    EXPECT_TRUE(users->CheckPassword("admin", "changed"));
    EXPECT_FALSE(users->CheckPassword("admin", "361524"));
}

TEST_F(UserListTest, InfoDialogChecksItsFieldsAndReplacesAnExistingUser)
{
    const QString empty = LangText(20100);
    const QString differ = LangText(20107);
    struct Case {
        const char *name;
        const char *password;
        const char *confirm;
        QString message;
    } refused[] = {
        {"", "pw", "pw", empty},
        {"bob", "", "", empty},
        {"bob", "pw", "", empty},
        {"bob", "Secret", "secret", differ},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        CDlgUserInfo info;
        info.show();
        EXPECT_EQ(SubmitUser(info, c.name, c.password, c.confirm), c.message);
        EXPECT_TRUE(info.isVisible());
    }
    EXPECT_TRUE(CUserMgr::GetInstance()->GetUsers().empty());

    // No 17th character goes into any edit.
    CDlgUserInfo typed;
    typed.show();
    for (const char *edit : {"userName", "userPassword", "userConfirm"}) {
        auto *line = typed.findChild<QLineEdit *>(edit);
        QTest::keyClicks(line, QString(20, 'x'));
        // Typing 20 characters leaves exactly kMaxChars in each edit.
        EXPECT_EQ(line->text().size(), CUserMgr::kMaxChars) << edit;
    }
    EXPECT_EQ(typed.findChild<QLineEdit *>("userPassword")->echoMode(), QLineEdit::Password);

    // Saving "bob" twice replaces the first entry: one row is left, and only the second password
    // works after a reload.
    for (const char *password : {"first", "second"}) {
        CDlgUserInfo info;
        info.show();
        EXPECT_EQ(SubmitUser(info, "bob", password, password), LangText(20109));
        EXPECT_EQ(info.result(), IDOK);
    }
    CDlgUserMgr list;
    list.show();
    ASSERT_EQ(list.GetList()->rowCount(), 1);
    EXPECT_EQ(list.GetList()->item(0, 0)->text(), "bob");
    CUserMgr::DestroyInstance(); // from the store again
    EXPECT_TRUE(CUserMgr::GetInstance()->CheckPassword("bob", "second"));
    EXPECT_FALSE(CUserMgr::GetInstance()->CheckPassword("bob", "first"));
}

TEST_F(UserListTest, ListDialogDeletesAfterAskingAndNeedsASelection)
{
    CUserMgr *users = CUserMgr::GetInstance();
    CDlgUserMgr list;
    list.show();
    QString message;
    // With no users there is nothing selected, so both Delete and Modify show the selection
    // message.
    AnswerNextMessage(&message);
    list.OnDelete();
    EXPECT_EQ(message, LangText(20108));
    message.clear();
    AnswerNextMessage(&message);
    list.OnModify();
    EXPECT_EQ(message, LangText(20108));

    ASSERT_TRUE(users->SetUser("carol", "pw"));
    ASSERT_TRUE(users->SetUser("alice", "pw"));
    list.Refresh();
    ASSERT_EQ(list.GetList()->rowCount(), 2);
    EXPECT_EQ(list.GetList()->item(0, 0)->text(), "alice"); // first row selected
    // Cancel keeps the user, OK deletes it.
    WhenModal([&](QWidget *box) {
        message = MessageText(box);
        qobject_cast<QDialog *>(box)->done(IDCANCEL);
    });
    list.OnDelete();
    EXPECT_EQ(message, LangText(20114));
    EXPECT_EQ(list.GetList()->rowCount(), 2);
    // This time the confirmation is answered and alice, the selected row, is deleted, leaving
    // carol in the dialog and in the store.
    AnswerNextMessage(nullptr);
    list.OnDelete();
    ASSERT_EQ(list.GetList()->rowCount(), 1);
    EXPECT_EQ(list.GetList()->item(0, 0)->text(), "carol");
    CUserMgr::DestroyInstance();
    EXPECT_EQ(CUserMgr::GetInstance()->GetUsers(), std::vector<QString>{"carol"});
}

TEST_F(UserListTest, UnwritableStoreRefusesAnAddAndTheDialogStaysOpen)
{
    // The settings folder cannot be made under a plain file, not even by root.
    WriteTextFile(folders.Root() + "/blocked", "x");
    // The config folder is pointed at a plain file, so the store folder cannot be made under it.
    qputenv("XDG_CONFIG_HOME", (folders.Root() + "/blocked").toUtf8());
    CUserMgr::DestroyInstance();
    CUserMgr *users = CUserMgr::GetInstance();
    EXPECT_FALSE(users->SetUser("dave", "pw"));
    CDlgUserInfo info;
    info.show();
    CMessageCatcher messages;
    info.findChild<QLineEdit *>("userName")->setText("dave");
    info.findChild<QLineEdit *>("userPassword")->setText("pw");
    info.findChild<QLineEdit *>("userConfirm")->setText("pw");
    // The failed add shows no message; the dialog stays open and the list stays empty.
    info.accept();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(info.isVisible());
    EXPECT_TRUE(users->GetUsers().empty());
}
