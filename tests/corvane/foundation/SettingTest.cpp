// Settings: defaults, the first-start copy, write-through, clamping and the
// status-item list.
#include "corvane/foundation/Setting.h"

#include "FoundationTestEnv.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "platform/modpath.h"
#include "platform/profile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Destroys the singleton before getting it, so every call runs Init on a fresh instance that reads
// the files as they stand at that moment. The password store is handed over before Init so it is
// already in place while Init runs. The default arguments hold only a program path, so no start
// item is given.
CSetting *StartSettings(const ScopedUserFolders &folders,
                        const QStringList &arguments = {"/nowhere/Corvane"})
{
    CSetting::DestroyInstance();
    CSetting *setting = CSetting::GetInstance();
    setting->SetPasswordStore(std::make_unique<CAuthzFileStore>(
        folders.ConfigHome() + "/player/authz.dat", QByteArray(40, '7')));
    setting->Init(arguments);
    return setting;
}

// Reads Player.ini from disk rather than asking the cached members, so a check sees exactly what a
// setter wrote. "<missing>" tells an absent key apart from one with an empty value.
std::string IniValue(const char *section, const char *key)
{
    return ReadProfileString(CSetting::GetIniPath().toStdString(), section, key, "<missing>");
}

// TearDown destroys only the CLanguage singleton, so a language loaded in one test does not reach
// the next. Each test resets CSetting itself, either through StartSettings or by calling
// DestroyInstance.
class FoundationSettingTest : public ::testing::Test
{
protected:
    void TearDown() override { CLanguage::DestroyInstance(); }
    ScopedUserFolders folders;
};
} // namespace

// No Player.ini exists in the config folder or the program folder, so every value below comes from
// the built-in defaults; the end of the test also checks that reading alone writes nothing.
TEST_F(FoundationSettingTest, EveryGetterGivesItsDefaultWithNoFileAnywhere)
{
    CSetting *s = StartSettings(folders);
    const QString program = folders.ProgramFolder();

    // Bool getters are cast to int so one table can hold every case; name is only the label
    // SCOPED_TRACE prints when a case fails.
    struct Case {
        const char *name;
        std::function<int()> get;
        int expected;
    } cases[] = {
        {"LANG", [&] { return s->GetLanguageIndex(); }, 1},
        {"COUNT", [&] { return s->GetLanguageCount(); }, 1},
        {"TYPE", [&] { return s->GetMapType(); }, 0},
        {"FIXGPS", [&] { return s->GetFixGps(); }, 0},
        {"TRACKGPS", [&] { return s->GetTrackGps(); }, 0},
        {"CARTIMEOUT", [&] { return s->GetCarTimeout(); }, 2000},
        {"WATERMARK", [&] { return s->GetWatermark(); }, 0},
        {"IOALARM", [&] { return s->GetIoOsd().enabled; }, 1},
        {"OSDPOS", [&] { return s->GetIoOsd().pos; }, 0},
        {"OSDTOP", [&] { return s->GetIoOsd().top; }, 10},
        {"OSDLEFT", [&] { return s->GetIoOsd().left; }, 10},
        {"ACC", [&] { return s->GetAccOsd().enabled; }, 0},
        {"ACCOSDTOP", [&] { return s->GetAccOsd().top; }, 50},
        {"ACCOSDLEFT", [&] { return s->GetAccOsd().left; }, 10},
        {"DRIVER", [&] { return s->GetDriverOsd().enabled; }, 0},
        {"DRIVEROSDTOP", [&] { return s->GetDriverOsd().top; }, 30},
        {"LICENSENUM", [&] { return s->GetPlateOsd().enabled; }, 0},
        {"LICENSENUMOSDTOP", [&] { return s->GetPlateOsd().top; }, 70},
        {"LICENSENUMOSDLEFT", [&] { return s->GetPlateOsd().left; }, 10},
        {"FILMMODE", [&] { return s->GetFilmMode(); }, 1},
        {"WNDNUM", [&] { return s->GetWndNum(); }, 2},
        {"ShowMap", [&] { return s->GetShowMap(); }, 1},
        {"ShowCurve", [&] { return s->GetShowCurve(); }, 1},
        {"ShowBar", [&] { return s->GetShowBar(); }, 1},
        {"ShowAlarmType", [&] { return s->GetShowAlarmType(); }, 1},
        {"LOOP", [&] { return s->GetLoop(); }, 1},
        {"MINPLAYRATE", [&] { return s->GetMinPlayRate(); }, 0},
        {"ShowTimeChannel", [&] { return s->GetShowTimeChannel(); }, 1},
        {"IsShowParamSetting", [&] { return s->GetShowParamSetting(); }, 1},
        {"IsShowMenuParamSetting", [&] { return s->GetShowMenuParamSetting(); }, 1},
        {"ShowPicker", [&] { return s->GetShowPicker(); }, 1},
        {"HidePicker", [&] { return s->GetHidePicker(); }, 0},
        {"ShowDisk", [&] { return s->IsShowDisk(); }, 1},
        {"Multi", [&] { return s->IsMultiInstance(); }, 0},
        {"AUTOCHK", [&] { return s->GetAutoCheck(); }, 1},
        {"TOWFRAMEDIFTIME", [&] { return s->GetTwoFrameDiffTime(); }, 300000},
        {"SAVE", [&] { return s->GetSavePassword(); }, 1},
        {"CHEAKSTAT N1", [&] { return s->GetCheckState(1); }, 1},
        {"CHEAKSTAT N12", [&] { return s->GetCheckState(12); }, 1},
        {"WNDOFFEST LEFT", [&] { return s->GetWindowOffset(0); }, 0},
        {"WNDOFFEST BOTTOM", [&] { return s->GetWindowOffset(3); }, 0},
        {"WNDOFFEST edge 4", [&] { return s->GetWindowOffset(4); }, 0},
        {"MapType COUNT", [&] { return s->GetMapTypeCount(); }, 1},
        {"MapType VALUE", [&] { return s->GetMapTypeValue(0); }, 0},
        {"SeekGraphs", [&] { return s->GetSeekGraphs(); }, 1},
        {"password held", [&] { return int(s->HasFilePassword()); }, 0},
        {"restart", [&] { return int(s->NeedRestart()); }, 0},
        {"handed off", [&] { return int(s->IsHandedOff()); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), c.expected);
    }

    // The program folder ends in a slash, so the default folders are plain concatenations such as
    // program + "Output/".
    EXPECT_EQ(s->GetOutputFolder(false), program + "Output/");
    EXPECT_EQ(s->GetGpsFolder(false), program + "GPSDATA/");
    EXPECT_EQ(s->GetLastFolder(), QString());
    EXPECT_EQ(s->GetAppTitle(), QString());
    EXPECT_EQ(s->GetLanguageName(), "chinese");
    EXPECT_FALSE(s->IsLanguageEnglish());
    EXPECT_EQ(s->ResolveLanguageFile(), program + "language/chinese");
    EXPECT_EQ(s->GetLanguageNames(), QStringList{"chinese"});
    EXPECT_EQ(s->GetMapTypeCaption(0, 0), QString());
    // type and zoom start at -1 so the checks prove GetMapStart wrote them, rather than passing on
    // a value that was already there.
    int type = -1, zoom = -1;
    QString page, longitude, latitude;
    s->GetMapStart(type, page, longitude, latitude, zoom);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(page, program + "Map/google/gmap.html");
    EXPECT_EQ(longitude, "113.93428055555556");
    EXPECT_EQ(latitude, "22.553338888888891");
    EXPECT_EQ(zoom, 16);
    EXPECT_TRUE(s->GetFilePasswords().empty());
    EXPECT_EQ(s->GetStartFolder(), QString());
    EXPECT_EQ(s->GetStartFile(), QString());

    // Reading created nothing; the first write creates the file and every
    // missing parent folder.
    const QString ini = CSetting::GetIniPath();
    EXPECT_EQ(ini, folders.ConfigHome() + "/player/Player.ini");
    EXPECT_FALSE(QFileInfo::exists(ini));
    // SetLoop is the first write of this run, so it alone must create Player.ini together with its
    // player parent folder.
    s->SetLoop(0);
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_EQ(IniValue("VIDEO", "LOOP"), "0");
}

// On a first start with no user copy, Init takes its values from the program folder's Player.ini.
// Once the user copy exists, the program folder's file is no longer read.
TEST_F(FoundationSettingTest, ProgramFolderCopyIsTakenOnceOnly)
{
    WriteTextFile(folders.ProgramFolder() + "Player.ini", "[VIDEO]\nLOOP=0\nWNDNUM=3\n");
    CSetting *s = StartSettings(folders);
    EXPECT_EQ(s->GetLoop(), 0);
    EXPECT_EQ(s->GetWndNum(), 3);

    // A later change of the program folder's copy has no effect any more.
    WriteTextFile(folders.ProgramFolder() + "Player.ini", "[VIDEO]\nLOOP=1\nWNDNUM=1\n");
    // A second full start over the same folders: the user copy made by the first start already
    // exists, so its LOOP 0 and WNDNUM 3 are still read.
    s = StartSettings(folders);
    EXPECT_EQ(s->GetLoop(), 0);
    EXPECT_EQ(s->GetWndNum(), 3);
}

TEST_F(FoundationSettingTest, EachSetterWritesAtOnceAndKeepsUnrelatedLines)
{
    CSetting *s = StartSettings(folders);
    // The file is replaced after Init has run, so the setters have to edit the existing text in
    // place; a setter that rewrote the file from its cached values would lose the comment and the
    // other lines.
    WriteTextFile(CSetting::GetIniPath(),
                  "; kept comment\n[OTHER]\nkeep=yes\n[VIDEO]\nLOOP=1\nUnknownKey=5\n");

    // Rows with an empty lambda only check further keys written by the row above:
    // SetIoOsdPlace(11, 22, 1) writes OSDLEFT 11, OSDTOP 22 and OSDPOS 1. The order of the rows
    // therefore matters.
    struct Case {
        const char *what;
        std::function<void()> set;
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"loop", [&] { s->SetLoop(0); }, "VIDEO", "LOOP", "0"},
        {"split", [&] { s->SetWndNum(3); }, "VIDEO", "WNDNUM", "3"},
        {"film mode", [&] { s->SetFilmMode(2); }, "VIDEO", "FILMMODE", "2"},
        {"show map", [&] { s->SetShowMap(0); }, "VIDEO", "ShowMap", "0"},
        {"show curve", [&] { s->SetShowCurve(0); }, "VIDEO", "ShowCurve", "0"},
        {"show bar", [&] { s->SetShowBar(0); }, "VIDEO", "ShowBar", "0"},
        {"min rate", [&] { s->SetMinPlayRate(4); }, "VIDEO", "MINPLAYRATE", "4"},
        {"watermark", [&] { s->SetWatermark(1); }, "VIDEO", "WATERMARK", "1"},
        {"io osd", [&] { s->SetIoOsd(0); }, "VIDEO", "IOALARM", "0"},
        {"io place", [&] { s->SetIoOsdPlace(11, 22, 1); }, "VIDEO", "OSDLEFT", "11"},
        {"io place top", [] {}, "VIDEO", "OSDTOP", "22"},
        {"io place pos", [] {}, "VIDEO", "OSDPOS", "1"},
        {"acc place", [&] { s->SetAccOsdPlace(5, 6, 1); }, "VIDEO", "ACCOSDTOP", "6"},
        {"driver osd", [&] { s->SetDriverOsd(1); }, "VIDEO", "DRIVER", "1"},
        {"driver place", [&] { s->SetDriverOsdPlace(7, 8, 0); }, "VIDEO", "DRIVEROSDLEFT", "7"},
        {"plate osd", [&] { s->SetPlateOsd(1); }, "VIDEO", "LICENSENUM", "1"},
        {"plate place", [&] { s->SetPlateOsdPlace(9, 10, 1); }, "VIDEO", "LICENSENUMOSDPOS", "1"},
        {"map options", [&] { s->SetMapOptions(5, 1, 0); }, "MAP", "TYPE", "5"},
        {"map track", [] {}, "MAP", "TRACKGPS", "1"},
        {"map fix", [] {}, "MAP", "FIXGPS", "0"},
        {"map centre", [&] { s->SetMapCentre("1.25", "-2.5"); }, "MAP", "LATITUDE", "-2.5"},
        {"picker", [&] { s->SetShowPicker(0); }, "Picker", "ShowPicker", "0"},
        {"output", [&] { s->SetOutputFolder("/data/out put/"); }, "CONFIG", "PATH",
         "/data/out put/"},
        {"gps", [&] { s->SetGpsFolder("/data/gps/"); }, "CONFIG", "GPSPATH", "/data/gps/"},
        {"last", [&] { s->SetLastFolder("/media/card/"); }, "CONFIG", "LAST_FOLDER",
         "/media/card/"},
        {"multi", [&] { s->SetMultiInstance(1); }, "CONFIG", "Multi", "1"},
        {"autocheck", [&] { s->SetAutoCheck(0); }, "SYSTEM", "AUTOCHK", "0"},
        {"save password", [&] { s->SetSavePassword(0); }, "PASSWORD", "SAVE", "0"},
        {"check state", [&] { s->SetCheckState(12, 0); }, "CHEAKSTAT", "N12", "0"},
        {"language", [&] { EXPECT_TRUE(s->SetLanguageIndex(2)); }, "LANGUAGE", "LANG", "2"},
    };
    // The file is read right after each setter returns, so a value that reaches disk only later
    // fails at that row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(IniValue(c.section, c.key), c.expected);
    }
    // Once every setter has run, the lines that no setter owns must still be there.
    const QByteArray text = ReadWholeFile(CSetting::GetIniPath());
    EXPECT_TRUE(text.contains("; kept comment"));
    EXPECT_EQ(IniValue("OTHER", "keep"), "yes");
    EXPECT_EQ(IniValue("VIDEO", "UnknownKey"), "5");

    // The cached members follow their setters.
    EXPECT_EQ(s->GetMapType(), 5);
    EXPECT_EQ(s->GetTrackGps(), 1);
    EXPECT_EQ(s->GetIoOsd().left, 11);
    EXPECT_EQ(s->GetPlateOsd().pos, 1);
    EXPECT_EQ(s->GetOutputFolder(false), "/data/out put/");
    EXPECT_EQ(s->GetLastFolder(), "/media/card/");
    // Writing the same language again changes nothing.
    EXPECT_FALSE(s->SetLanguageIndex(2));
}

// Each case writes a WNDNUM text and then starts again. Values outside 1 to 3 and non-numbers are
// used as 2, but the text stored in the file stays as it was.
TEST_F(FoundationSettingTest, SplitOutsideOneToThreeIsUsedAsFourCellsButKeptInTheFile)
{
    struct Case {
        const char *stored;
        int used;
    } cases[] = {{"7", 2}, {"0", 2}, {"-1", 2}, {"abc", 2}, {"1", 1}, {"3", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The file is written before StartSettings so that Init reads this case's value. The disk
        // check afterwards proves that Init did not write the clamped value back.
        WriteTextFile(CSetting::GetIniPath(), QByteArray("[VIDEO]\nWNDNUM=") + c.stored + "\n");
        CSetting *s = StartSettings(folders);
        EXPECT_EQ(s->GetWndNum(), c.used);
        EXPECT_EQ(IniValue("VIDEO", "WNDNUM"), c.stored);
    }
}

// SHIELD holds ids separated by ';'. The empty field and "abc" are skipped, and the ids go into a
// set, so saving writes them in ascending order whatever their order in the file.
TEST_F(FoundationSettingTest, HiddenStatusItemsAreParsedAndSavedInOrder)
{
    WriteTextFile(CSetting::GetIniPath(), "[STATUS]\nSHIELD=4001;;2003;abc;2002\n");
    CSetting *s = StartSettings(folders);
    EXPECT_TRUE(s->IsStatusItemHidden(2003));
    EXPECT_TRUE(s->IsStatusItemHidden(4001));
    EXPECT_FALSE(s->IsStatusItemHidden(3001));
    // The speed item can never be hidden, even when listed.
    EXPECT_FALSE(s->IsStatusItemHidden(2002));
    // 2002 is still kept in the set even though IsStatusItemHidden reports false for it, so that
    // query treats 2002 separately from the set.
    EXPECT_EQ(s->GetHiddenStatusItems(), (std::set<int>{2002, 2003, 4001}));

    // ShowStatusItem(2002) takes 2002 out of the set and HideStatusItem(0) adds nothing, which
    // leaves 2003 and 4001 to be saved in ascending order.
    s->ShowStatusItem(2002);
    s->HideStatusItem(0); // never an item
    s->SaveStatusItems();
    EXPECT_EQ(IniValue("STATUS", "SHIELD"), "2003;4001");

    // With the set empty, saving removes the SHIELD key altogether instead of writing an empty
    // value.
    s->ShowStatusItem(2003);
    s->ShowStatusItem(4001);
    s->SaveStatusItems();
    EXPECT_EQ(IniValue("STATUS", "SHIELD"), "<missing>");
}

TEST_F(FoundationSettingTest, HiddenStatusItemsAreReadUpTo1023Characters)
{
    // Builds ids 1000 to 1299 joined by ';', each four digits long, so the full text is far longer
    // than the 1023 characters that are read.
    QByteArray shield;
    for (int i = 0; i < 300; ++i)
        shield += (i ? ";" : "") + QByteArray::number(1000 + i);
    WriteTextFile(CSetting::GetIniPath(), "[STATUS]\nSHIELD=" + shield + "\n");
    CSetting *s = StartSettings(folders);
    // 1023 characters hold 204 whole ids (1019 characters), a ';' and "120".
    EXPECT_TRUE(s->IsStatusItemHidden(1000));
    // 1203 is the 204th id (1000 + 203), the last one to fit whole. The next id, 1204, is cut to
    // "120", so 120 counts as hidden while 1204 and everything after it do not.
    EXPECT_TRUE(s->IsStatusItemHidden(1203));
    EXPECT_TRUE(s->IsStatusItemHidden(120));
    EXPECT_FALSE(s->IsStatusItemHidden(1204));
    EXPECT_FALSE(s->IsStatusItemHidden(1299));
}

// COUNT says 2 but only a MAP_0 section exists, so map type 1 gets value 0 and an empty caption.
// The second argument of GetMapTypeCaption picks the Caption_N key.
TEST_F(FoundationSettingTest, MapTypesWithMissingSectionsGiveDefaults)
{
    WriteTextFile(CSetting::GetMapTypeIniPath(),
                  "[CONFIG]\nCOUNT=2\nSeekGraphs=0\n[MAP_0]\nVALUE=3\nCaption_0=Street\n"
                  "Caption_1=街道\n");
    CSetting *s = StartSettings(folders);
    EXPECT_EQ(s->GetMapTypeCount(), 2);
    EXPECT_EQ(s->GetSeekGraphs(), 0);
    EXPECT_EQ(s->GetMapTypeValue(0), 3);
    EXPECT_EQ(s->GetMapTypeCaption(0, 0), "Street");
    // The non-ASCII caption comes back equal to the literal, so the file's bytes and the test
    // source are decoded the same way.
    EXPECT_EQ(s->GetMapTypeCaption(0, 1), "街道");
    EXPECT_EQ(s->GetMapTypeValue(1), 0);
    EXPECT_EQ(s->GetMapTypeCaption(1, 0), QString());
}

// With LANG=1 the names come from the NAME1x keys; NAME21 belongs to language 2 and is not listed.
// FILE1=english makes IsLanguageEnglish true. With no FILE2, language 2 falls back to the chinese
// file in the program folder.
TEST_F(FoundationSettingTest, LanguageNamesAreTheCurrentLanguagesOwn)
{
    WriteTextFile(CSetting::GetIniPath(),
                  "[LANGUAGE]\nLANG=1\nCOUNT=3\nFILE1=english\nNAME11=English\nNAME12=Chinese\n"
                  "NAME13=German\nNAME21=Yingwen\n");
    CSetting *s = StartSettings(folders);
    EXPECT_EQ(s->GetLanguageNames(), (QStringList{"English", "Chinese", "German"}));
    // The stale item shows that FillLanguageCombo empties the combo before filling it. LANG=1 ends
    // up as row 0, so the combo rows count from 0 where LANG counts from 1.
    QComboBox combo;
    combo.addItem("stale");
    s->FillLanguageCombo(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), "Chinese");
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(s->IsLanguageEnglish());
    EXPECT_EQ(s->GetLanguageFilePath(2), folders.ProgramFolder() + "language/chinese");
}

// The first argument is the program path. A following existing folder becomes the start folder,
// and an existing file becomes the start file. A missing path, or no path, gives neither and shows
// the association prompt once. When only one argument is given, it counts as the program itself if
// it resolves to the running executable, whether directly, through the symlink, through a relative
// path or through an uncleaned path; any other existing file given alone is the start file. With a
// file followed by a folder, only the file is taken.
TEST_F(FoundationSettingTest, CommandLineStartItem)
{
    const QString folder = folders.Root() + "/record folder";
    const QString file = folders.Root() + "/clip 1.grec";
    QDir().mkpath(folder);
    WriteTextFile(file, "x");
    // The running program reached through a symlink, and relatively.
    const QString program = QString::fromStdString(GetExecutablePath());
    const QString link = folders.Root() + "/Corvane";
    ASSERT_TRUE(QFile::link(program, link));
    // A bare or relative start item is taken against the working folder.
    const struct CurrentBack {
        QString path = QDir::currentPath();
        ~CurrentBack() { QDir::setCurrent(path); }
    } currentBack;
    ASSERT_TRUE(QDir::setCurrent(folder));
    // This is read after setCurrent because it gives the resolved path, which can differ from
    // folder when Root lies behind a symlink; the relative cases are compared against it.
    const QString current = QDir::currentPath(); // the real path of folder
    const QString relativeLink = QDir::current().relativeFilePath(link);
    ASSERT_TRUE(QFileInfo(relativeLink).isRelative());
    int prompts = 0;

    struct Case {
        QStringList args;
        QString startFolder;
        QString startFile;
        int prompts;
    } cases[] = {
        {{"/opt/Corvane", folder}, folder, QString(), 0},
        {{"/opt/Corvane", file, folder}, QString(), file, 0},
        {{"/opt/Corvane", folders.Root() + "/missing"}, QString(), QString(), 1},
        {{"/opt/Corvane"}, QString(), QString(), 1},
        {{program}, QString(), QString(), 1},
        {{link}, QString(), QString(), 1},
        {{relativeLink}, QString(), QString(), 1},
        {{folders.Root() + "/./record folder/../Corvane"}, QString(), QString(), 1},
        {{file}, QString(), file, 0}, // any other file alone is the start item
        {{"/opt/Corvane", "../clip 1.grec"},
         QString(),
         QDir::cleanPath(current + "/../clip 1.grec"),
         0},
        {{"/opt/Corvane", "."}, current, QString(), 0},
        {{"/opt/Corvane", "./../record folder/"}, current, QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        prompts = 0;
        // Builds the instance by hand instead of calling StartSettings, because the prompt
        // callback has to be installed before Init runs.
        CSetting::DestroyInstance();
        CSetting *s = CSetting::GetInstance();
        s->SetPasswordStore(
            std::make_unique<CAuthzFileStore>(folders.Root() + "/a.dat", QByteArray(40, '1')));
        // Nothing is associated in this fresh data folder: the prompt shows
        // unless a start item was given.
        s->SetAssociationPrompt([&] { ++prompts; });
        s->Init(c.args);
        EXPECT_EQ(s->GetStartFolder(), c.startFolder);
        EXPECT_EQ(s->GetStartFile(), c.startFile);
        EXPECT_EQ(prompts, c.prompts);
    }
}

namespace
{
// Both values stay at -1 until the engine seam calls them, and each then holds the last value it
// was handed.
int g_lastDDraw = -1;
int g_lastVideo = -1;
int RecordDDraw(int v)
{
    g_lastDDraw = v;
    return 0;
}
int RecordVideo(int v)
{
    g_lastVideo = v;
    return 0;
}
} // namespace

// The seam is set before Init so it receives the start values. Since RGB16 and WATERMARK are both
// 1, the start values alone do not show which key goes where; SetWatermark(0) reaching RecordVideo
// shows that the watermark feeds the video switch.
TEST_F(FoundationSettingTest, EngineSwitchesAreHandedOnAtStartAndOnChange)
{
    WriteTextFile(CSetting::GetIniPath(), "[VIDEO]\nRGB16=1\nWATERMARK=1\n");
    CSetting::DestroyInstance();
    CSetting *s = CSetting::GetInstance();
    s->SetPasswordStore(
        std::make_unique<CAuthzFileStore>(folders.Root() + "/a.dat", QByteArray(40, '1')));
    s->SetEngineSeam({&RecordDDraw, &RecordVideo});
    s->Init({"/opt/Corvane"});
    EXPECT_EQ(g_lastDDraw, 1);
    EXPECT_EQ(g_lastVideo, 1);
    s->SetWatermark(0);
    EXPECT_EQ(g_lastVideo, 0);
}

// GetOutputFolder(true) creates the chosen folder with all its parents. A chosen folder that
// cannot be made yields an empty path and a FolderProblem; it is not replaced by a default and
// stays in the ini.
TEST_F(FoundationSettingTest, OutputFolderIsCreatedWithParentsAndAChosenOneIsNeverSwapped)
{
    CSetting *s = StartSettings(folders);
    const QString nested = folders.Root() + "/a/b/c/";
    s->SetOutputFolder(nested);
    EXPECT_EQ(s->GetOutputFolder(true), nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());

    // A folder that cannot be made: a file stands in the way.
    WriteTextFile(folders.Root() + "/blocker", "x");
    const QString blocked = folders.Root() + "/blocker/gps/";
    s->SetGpsFolder(blocked);
    FolderProblem problem;
    // Making gps inside "blocker", which is a file, fails with ENOTDIR, and the reason is that
    // error's strerror text.
    EXPECT_EQ(s->GetGpsFolder(true, &problem), QString());
    EXPECT_EQ(problem.folder, blocked);
    EXPECT_EQ(problem.reason, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_EQ(s->GetGpsFolder(false), blocked);
    // No fallback folder was created in the program folder.
    EXPECT_FALSE(QFileInfo::exists(folders.ProgramFolder() + "GPSDATA"));
    EXPECT_EQ(IniValue("CONFIG", "GPSPATH"), blocked.toStdString());
}

// A file with a folder's name in the program folder makes that folder unusable there, so the
// output goes to DataHome/corvane/ instead.
TEST_F(FoundationSettingTest, OutputsGoToTheUsersDataFolderWhereTheProgramFolderCannotTakeThem)
{
    // Files named like the folders stand in the program folder (permissions
    // would not stop a test that runs as root).
    WriteTextFile(folders.ProgramFolder() + "Output", "x");
    CSetting *s = StartSettings(folders);
    const QString data = folders.DataHome() + "/corvane/";
    // The Output file existed before Init, so even the non-creating getter already returns the
    // data folder.
    EXPECT_EQ(s->GetOutputFolder(false), data + "Output/");
    EXPECT_EQ(s->GetOutputFolder(true), data + "Output/");
    EXPECT_TRUE(QFileInfo(data + "Output").isDir());

    // Found out only when a task makes its folder.
    EXPECT_EQ(s->GetGpsFolder(false), folders.ProgramFolder() + "GPSDATA/");
    WriteTextFile(folders.ProgramFolder() + "GPSDATA", "x");
    EXPECT_EQ(s->GetGpsFolder(true), data + "GPSDATA/");
    EXPECT_EQ(s->GetGpsFolder(false), data + "GPSDATA/");
    // A fallback folder is never written to the ini, whereas a folder the user chose is.
    EXPECT_EQ(IniValue("CONFIG", "PATH"), "<missing>");
    EXPECT_EQ(IniValue("CONFIG", "GPSPATH"), "<missing>");
}
