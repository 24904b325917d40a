// The system settings dialog against a private Player.ini: range checks, the
// writes of OK, Cancel, the restart after a language or map change.
#include "corvane/settings/ConfigDlg.h"

#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/FilePassword.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "platform/profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace
{
class ConfigDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        mainWindow.resize(400, 300);
        mainWindow.show();
    }
    // Drops the language instance so the next test loads its own texts.
    void TearDown() override { CLanguage::DestroyInstance(); }

    // Reads the key straight from the file through the profile API, so a test sees what was
    // written to disk. A missing key gives -999, which no expected value here equals.
    int IniInt(const char *section, const char *key, int missing = -999) const
    {
        return static_cast<int>(GetPrivateProfileIntA(section, key, missing,
                                                      CSetting::GetIniPath().toUtf8().constData()));
    }
    // Every key of Player.ini with its value.
    static std::map<std::string, std::string> AllKeys()
    {
        const std::string ini = CSetting::GetIniPath().toStdString();
        std::map<std::string, std::string> keys;
        // Keys become "SECTION/KEY", so two snapshots compare as one map; the window count, for
        // example, is "VIDEO/WNDNUM".
        for (const std::string &section : ReadProfileSections(ini))
            for (const std::string &key : ReadProfileKeys(ini, section))
                keys[section + "/" + key] = ReadProfileString(ini, section, key);
        return keys;
    }

    // Members are destroyed in reverse order: mainWindow goes before folders, whose destructor
    // drops the settings instance and restores the environment.
    ScopedUserFolders folders;
    QWidget mainWindow; // stands in for the main window
};

// qobject_cast gives null when the control is not a T.
template <typename T> T *Ctrl(CConfigDlg &dlg, int id)
{
    return qobject_cast<T *>(dlg.GetCtrl(id));
}
} // namespace

TEST_F(ConfigDlgTest, PositionsAreCheckedInOrderWithTheFocusOnTheFailingEdit)
{
    // "%d" is replaced by the limit, 720 for X edits and 576 for Y edits, so the expected text
    // follows whichever language is loaded.
    const QString xText = LangText(10628).replace("%d", "720");
    const QString yText = LangText(10629).replace("%d", "576");
    const QString notInteger = LangText(10671);
    ASSERT_FALSE(notInteger.isEmpty());
    struct Case {
        int edit;
        const char *text;
        QString message; // empty: accepted
    } cases[] = {
        {1041, "721", xText},      {1041, "-1", xText},       {1041, "720", QString()},
        {1042, "577", yText},      {1042, "0", QString()},    {1043, "721", xText},
        {1050, "577", yText},      {1055, "900", QString()},  {1055, "-5", QString()},
        {1062, "9999", QString()}, {1041, "12a", notInteger}, {1056, "", notInteger},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " = " + c.text);
        // A fresh dialog per case keeps an earlier refusal's focus and text out of the next case.
        CConfigDlg dlg(&mainWindow);
        dlg.show();
        Ctrl<QLineEdit>(dlg, c.edit)->setText(c.text);
        if (c.message.isEmpty()) {
            CMessageCatcher messages;
            dlg.accept();
            EXPECT_EQ(messages.Count(), 0);
            EXPECT_EQ(dlg.result(), IDOK);
            continue;
        }
        QString shown;
        // The next message box is answered and its text kept in shown; the dialog must stay open,
        // with the focus on the edit that failed.
        AnswerNextMessage(&shown);
        dlg.accept();
        EXPECT_EQ(shown, c.message);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), dlg.GetCtrl(c.edit));
    }
}

TEST_F(ConfigDlgTest, OkWritesEveryKey)
{
    CConfigDlg dlg(&mainWindow);
    dlg.show();
    for (int id : {1022, 1025, 1027, 1028, 1029, 1021, 1026, 1030, 1205, 1208, 1015, 1014})
        Ctrl<QCheckBox>(dlg, id)->setChecked(true);
    const std::pair<int, int> edits[] = {{1041, 11},  {1042, 12}, {1043, 13}, {1050, 14},
                                         {1055, 900}, {1056, -5}, {1061, 17}, {1062, 18}};
    for (const auto &[id, value] : edits)
        Ctrl<QLineEdit>(dlg, id)->setText(QString::number(value));
    for (int id : {1108, 1110, 1111, 1115})
        Ctrl<QComboBox>(dlg, id)->setCurrentIndex(1);
    Ctrl<QComboBox>(dlg, 1117)->setCurrentIndex(4);
    CMessageCatcher messages;
    dlg.accept();
    EXPECT_EQ(messages.Count(), 0);

    // The edits' numbers come back as the OSD left and top pairs, 11 and 12 for the first through
    // 17 and 18 for the licence number, with 900 and -5 written as typed. Rate index 4 is stored
    // as 4.
    const struct {
        const char *section, *key;
        int value;
    } expected[] = {
        {"VIDEO", "WATERMARK", 1},
        {"VIDEO", "IOALARM", 1},
        {"VIDEO", "OSDLEFT", 11},
        {"VIDEO", "OSDTOP", 12},
        {"VIDEO", "OSDPOS", 1},
        {"VIDEO", "ACC", 1},
        {"VIDEO", "ACCOSDLEFT", 13},
        {"VIDEO", "ACCOSDTOP", 14},
        {"VIDEO", "ACCOSDPOS", 1},
        {"VIDEO", "DRIVER", 1},
        {"VIDEO", "DRIVEROSDLEFT", 900},
        {"VIDEO", "DRIVEROSDTOP", -5},
        {"VIDEO", "DRIVEROSDPOS", 1},
        {"VIDEO", "LICENSENUM", 1},
        {"VIDEO", "LICENSENUMOSDLEFT", 17},
        {"VIDEO", "LICENSENUMOSDTOP", 18},
        {"VIDEO", "LICENSENUMOSDPOS", 1},
        {"VIDEO", "ShowMap", 0},
        {"VIDEO", "ShowCurve", 0},
        {"VIDEO", "ShowBar", 1},
        {"VIDEO", "LOOP", 1},
        {"VIDEO", "MINPLAYRATE", 4},
        {"CONFIG", "Multi", 1},
        {"MAP", "TYPE", 0},
        {"MAP", "TRACKGPS", 1},
        {"MAP", "FIXGPS", 1},
        {"LANGUAGE", "LANG", 1},
    };
    for (const auto &e : expected)
        EXPECT_EQ(IniInt(e.section, e.key), e.value) << e.section << "/" << e.key;
    // LANG and TYPE keep the values the dialog opened with, so no restart is asked for.
    // processEvents runs any queued close before visibility is checked.
    EXPECT_FALSE(CSetting::GetInstance()->NeedRestart());
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(ConfigDlgTest, CancelWritesNothingButKeepsTheSplit)
{
    std::vector<int> arranged;
    ConfigDlgLinks links;
    // Records each window count the dialog asks to arrange.
    links.arrangeCells = [&](int wndNum) { arranged.push_back(wndNum); };
    std::map<std::string, std::string> before = AllKeys();
    CConfigDlg dlg(&mainWindow, links);
    dlg.show();
    Ctrl<QCheckBox>(dlg, 1205)->setChecked(false);
    Ctrl<QLineEdit>(dlg, 1041)->setText("99");
    auto *split = Ctrl<QComboBox>(dlg, 1104);
    EXPECT_EQ(split->currentIndex(), 1); // WNDNUM 2 of the shipped file
    split->setCurrentIndex(2);
    // Qt emits activated only on a user's choice, not on setCurrentIndex, so the test emits it
    // itself.
    emit split->activated(2);
    dlg.reject();

    // Index 2 means 3 windows; the split is applied and stored at once, so WNDNUM is the one key
    // Cancel leaves changed, while the unchecked 1205 and the 99 in 1041 leave no trace.
    EXPECT_EQ(arranged, std::vector<int>{3});
    std::map<std::string, std::string> after = AllKeys();
    EXPECT_EQ(after["VIDEO/WNDNUM"], "3");
    before.erase("VIDEO/WNDNUM");
    after.erase("VIDEO/WNDNUM");
    EXPECT_EQ(after, before);
}

TEST_F(ConfigDlgTest, StoredRateOutsideTheListShowsOneTimesAndOkWritesZero)
{
    WritePrivateProfileStringA("VIDEO", "MINPLAYRATE", "9",
                               CSetting::GetIniPath().toUtf8().constData());
    CConfigDlg dlg(&mainWindow);
    dlg.show();
    auto *rate = Ctrl<QComboBox>(dlg, 1117);
    // Index 4 was stored as 4 above, so the seven entries cover 0 to 6; a stored 9 fits none, the
    // combo shows 1X and OK writes 0.
    ASSERT_EQ(rate->count(), 7);
    EXPECT_EQ(rate->itemText(6), "64X");
    EXPECT_EQ(rate->currentText(), "1X");
    dlg.accept();
    EXPECT_EQ(IniInt("VIDEO", "MINPLAYRATE"), 0);
}

TEST_F(ConfigDlgTest, LanguageChangeRestartsTheProgram)
{
    CConfigDlg dlg(&mainWindow);
    dlg.show();
    auto *language = Ctrl<QComboBox>(dlg, 1017);
    ASSERT_EQ(language->count(), 2);
    EXPECT_EQ(language->currentIndex(), 0);
    language->setCurrentIndex(1);
    QString shown;
    // OK shows the restart notice. Index 1 is stored as LANG 2, the restart flag is set, and once
    // events run the main window is hidden.
    AnswerNextMessage(&shown);
    dlg.accept();
    EXPECT_EQ(shown, LangText(10606));
    EXPECT_EQ(IniInt("LANGUAGE", "LANG"), 2);
    EXPECT_TRUE(CSetting::GetInstance()->NeedRestart());
    EXPECT_EQ(dlg.result(), IDOK);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mainWindow.isVisible());
}

TEST_F(ConfigDlgTest, StoredMapTypeNotListedSurvivesOkWithoutRestart)
{
    CSetting::GetInstance()->SetMapOptions(5, 0, 0);
    CConfigDlg dlg(&mainWindow);
    dlg.show();
    auto *map = Ctrl<QComboBox>(dlg, 1114);
    // Type 5 matches none of the one listed entry, so nothing is selected (-1), and OK keeps 5
    // rather than overwriting it.
    EXPECT_EQ(map->count(), 1);
    EXPECT_EQ(map->currentIndex(), -1);
    CMessageCatcher messages;
    dlg.accept();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(IniInt("MAP", "TYPE"), 5);
    EXPECT_FALSE(CSetting::GetInstance()->NeedRestart());

    // Choosing the listed type is a change: it restarts.
    CConfigDlg again(&mainWindow);
    again.show();
    // Going from 5 to the listed type is a change: OK shows a message, answered here without
    // keeping its text, writes 0 and sets the restart flag.
    Ctrl<QComboBox>(again, 1114)->setCurrentIndex(0);
    AnswerNextMessage(nullptr);
    again.accept();
    EXPECT_EQ(IniInt("MAP", "TYPE"), 0);
    EXPECT_TRUE(CSetting::GetInstance()->NeedRestart());
}

TEST_F(ConfigDlgTest, ClearingThePasswordDisablesTheButtonAndEmptiesTheStore)
{
    CSetting *settings = CSetting::GetInstance();
    FilePassword entry{};
    ASSERT_TRUE(MakeFilePassword("open sesame", entry));
    settings->SetFilePassword(entry);
    CConfigDlg dlg(&mainWindow);
    dlg.show();
    auto *clear = Ctrl<QPushButton>(dlg, 1097);
    // The clear button starts enabled because a password was stored just above.
    ASSERT_TRUE(clear->isEnabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(settings->HasFilePassword());
    // Reads authz.dat from disk, so the check covers the file and not only the in-memory setting;
    // has starts true so that only Load can clear it.
    CAuthzFileStore store(folders.ProgramFolder() + "authz.dat", QByteArray(40, '3'));
    bool has = true;
    FilePassword loaded{};
    store.Load(has, loaded);
    EXPECT_FALSE(has);

    // A new dialog sees the cleared password, so its button starts disabled.
    CConfigDlg later(&mainWindow);
    later.show();
    EXPECT_FALSE(Ctrl<QPushButton>(later, 1097)->isEnabled());
}
