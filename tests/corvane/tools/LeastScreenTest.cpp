// Every window the program opens over its main window, on a screen of the
// least size the program runs on (800 x 500), in both languages: each lies
// whole on the screen, its title bar and its lowest row of buttons within
// reach.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/search/DlgAlarmType.h"
#include "corvane/search/DlgSearchFile.h"
#include "corvane/settings/AboutDlg.h"
#include "corvane/settings/ConfigDlg.h"
#include "corvane/settings/DlgFileRelation.h"
#include "corvane/settings/DlgRelation.h"
#include "corvane/settings/DlgStautsWndSetup.h"
#include "corvane/settings/DlgUserInfo.h"
#include "corvane/settings/DlgUserMgr.h"
#include "corvane/tools/DlgConvert.h"
#include "corvane/tools/DlgConvertBatch.h"
#include "corvane/tools/DlgGetPicture.h"
#include "corvane/tools/GPSExport.h"
#include "corvane/tools/PlaybackTools.h"
#include "corvane/widgets/BrowseFolder.h"
#include "corvane/widgets/DlgLoading.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/DlgPassword.h"
#include "uiskin/PathManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace
{

constexpr QSize kLeastScreen(800, 500);

// A recording of four channels whose files lie deep in a folder, as a card's
// do: the conversion window widens for such paths.
FileGroupEx DeepRecord()
{
    // Value-initialised, so every field this function does not set starts at zero, including the
    // tail of each path buffer past the printed text.
    FileGroupEx record{};
    FileGroup &group = record.group;
    group.nCount = 4;
    for (int i = 0; i < group.nCount; ++i) {
        // snprintf keeps each path within REELFMT_PATH_LEN and ends it with a zero; i runs 0 to 3,
        // so the names end in "C100" through "C400", one file per channel.
        std::snprintf(group.szPath[i], REELFMT_PATH_LEN,
                      "/media/user/CARD-0001/records/grec/2026-03-02/"
                      "CV0001-260302-083015-000001-0050C%d00.grec",
                      i + 1);
        // Channel i is played from the i-th file.
        group.nChannel[i] = i;
    }
    group.stStart = {2026, 3, 0, 2, 8, 30, 15, 0};
    group.nDuration = 20000;
    return record;
}

// The playback view as the tools see it: one open recording.
class OpenRecordView : public IToolsView
{
public:
    // Always open, so each tool acts on the record instead of refusing for want of one.
    bool IsOpen() const override { return true; }
    int GetPlayTimeMs() override { return 0; }
    // Both marks at -1 and A unset: no clip is being marked.
    void GetMarks(int *a, int *b, bool *aSet) const override
    {
        *a = *b = -1;
        *aSet = false;
    }
    void SetMarks(int, int, bool) override {}
    int GetClipsAdded() const override { return 0; }
    void SetClipsAdded(int) override {}
    const FileGroupEx *GetCurrentRecord() const override { return &m_record; }
    TerminalInfo GetTerminalInfo() const override { return {}; }
    int GetSoundChannel() const override { return 0; }
    // Follows the record, so the tools see four channels.
    int GetChannelCount() const override { return m_record.group.nCount; }
    int GetShownCellCount() const override { return 4; }
    void GetVehicleState(int *speed, int *unit, int *sector) const override
    {
        *speed = *unit = *sector = 0;
    }
    // No picture is ever made; only the windows are under test here.
    bool Capture(int, const QString &, int) override { return false; }
    void ShowOsdLine(int, const QString &, const OsdOption &, COLORREF) override {}
    // No control bar is given; the tools get nullptr.
    CDlgCtrlBar *GetCtrlBar() const override { return nullptr; }

private:
    // Built once per view and const, so GetCurrentRecord always points at the same four-channel
    // record.
    const FileGroupEx m_record = DeepRecord();
};

// One window as it was found: its class name for messages, its frame with the title bar, and the
// least size it needs.
struct Placed {
    QString name;
    QRect frame;
    QSize least; // what its layout needs
};

// The windows shown now, but the main window.
std::vector<Placed> ShownWindows(const QWidget *main)
{
    std::vector<Placed> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Hidden top-level widgets are skipped, so windows made earlier but not shown do not
        // count.
        if (w == main || !w->isVisible())
            continue;
        // A layout's totalMinimumSize includes its margins; without a layout the widget's own
        // minimumSize is used, which stays 0 x 0 unless set, so such a window is checked for
        // placement only.
        const QSize least = w->layout() ? w->layout()->totalMinimumSize() : w->minimumSize();
        shown.push_back(
            {QString::fromLatin1(w->metaObject()->className()), w->frameGeometry(), least});
    }
    return shown;
}

class LeastScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString program = m_folders.ProgramFolder();
        // The build's Theme folder is linked into the temporary program folder, and the path
        // manager is pointed at the build folder, so the dialogs find their skins.
        QFile::link(QStringLiteral(CORVANE_BIN_DIR "/Theme"), program + "Theme");
        CPathManager::ReplaceInstance(
            std::make_unique<CPathManager>(std::string(CORVANE_BIN_DIR) + "/"));
        InitSettingsInProgramFolder(program);
        // Dropped so that no user manager from an earlier test remains.
        CUserMgr::DestroyInstance();
        // The main window fills the screen, as it does maximised.
        m_main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        m_main.show();
        // The main window must be exposed before any dialog opens over it, since the dialogs take
        // it as their parent.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_main));
    }
    void TearDown() override
    {
        // Both singletons are destroyed so the next test builds them again over its own folders.
        CUserMgr::DestroyInstance();
        CLanguage::DestroyInstance();
    }

public:
    void UseLanguage(int index)
    {
        // The index is stored first, because the language file's path is read back from the
        // settings for that index; the test uses 1 for English and 2 for Chinese.
        CSetting::GetInstance()->SetLanguageIndex(index);
        CLanguage::GetInstance()->Load(CSetting::GetInstance()->GetLanguageFilePath(index));
    }

    // What is shown while a modal window runs.
    std::vector<Placed> WhileModal(const std::function<void()> &run)
    {
        std::vector<Placed> shown;
        // WhenModal must be registered before run(), because run() blocks in the modal loop until
        // this callback rejects the dialog.
        WhenModal([&](QWidget *window) {
            // Lets pending layout and placement events run, so the frames recorded are the ones
            // the user would see.
            QApplication::processEvents();
            shown = ShownWindows(&m_main);
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        });
        run();
        // Stays empty if the callback never ran.
        return shown;
    }
    // What is shown once a modeless window is up; the windows are hidden after.
    std::vector<Placed> WhileShown(const std::function<void()> &show)
    {
        show();
        // One pass of events, so show() and any move take effect before the frames are read.
        QApplication::processEvents();
        std::vector<Placed> shown = ShownWindows(&m_main);
        // Every top-level window but the main one is hidden, so the next case finds only its own
        // windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &m_main)
                w->hide();
        return shown;
    }

protected:
    // Temporary user and program folders that last as long as the fixture.
    ScopedUserFolders m_folders;
    // Stands for the program's main window and is the parent of every dialog opened here.
    QWidget m_main;
};

TEST_F(LeastScreen, EveryWindowLiesOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), kLeastScreen) << "the program's own screen is set in its main()";

    // The view outlives every entry below that captures it by reference.
    OpenRecordView view;
    QWidget *main = &m_main;
    // Each entry opens one window and returns what was shown while it was up.
    const struct {
        const char *name;
        std::function<std::vector<Placed>(LeastScreen &)> open;
    } windows[] = {
        {"settings",
         [main](LeastScreen &t) { return t.WhileModal([main] { CConfigDlg(main).DoModal(); }); }},
        {"about",
         [main](LeastScreen &t) { return t.WhileModal([main] { CAboutDlg(main).DoModal(); }); }},
        {"status-window setup",
         [main](LeastScreen &t) {
             // The window lives until WhileShown has read the frames, then is destroyed with the
             // lambda.
             auto setup = std::make_unique<CDlgStautsWndSetup>(main);
             return t.WhileShown([&] {
                 setup->Create();
                 // Centred over the main window by hand, since it is shown modeless.
                 setup->move(main->geometry().center() - setup->rect().center());
                 setup->show();
             });
         }},
        {"user list",
         [main](LeastScreen &t) { return t.WhileModal([main] { CDlgUserMgr(main).DoModal(); }); }},
        {"user",
         [main](LeastScreen &t) { return t.WhileModal([main] { CDlgUserInfo(main).DoModal(); }); }},
        {"file association prompt",
         [main](LeastScreen &t) { return t.WhileModal([main] { CDlgRelation(main).DoModal(); }); }},
        {"file association",
         [main](LeastScreen &t) {
             return t.WhileModal([main] { CDlgFileRelation(main).DoModal(); });
         }},
        {"password",
         [main](LeastScreen &t) { return t.WhileModal([main] { CDlgPassword(main).DoModal(); }); }},
        {"message box",
         [main](LeastScreen &t) {
             // Sixty long path lines make a text far taller and wider than 800 x 500, so the box
             // must shrink or scroll to stay on screen.
             QString text;
             for (int i = 0; i < 60; ++i)
                 text += QStringLiteral("/media/user/CARD-0001/records/grec/2026-03-02/"
                                        "CV0001-260302-083015-000001-0050C%1.grec\n")
                             .arg(i);
             // text is captured by reference; that is safe here because WhileModal runs the lambda
             // before it returns.
             return t.WhileModal([&] { ShowMessageTip(text, MB_OK, main); });
         }},
        {"loading",
         [main](LeastScreen &t) {
             auto loading = std::make_unique<CDlgLoading>(main);
             return t.WhileShown([&] { loading->ShowLoading(); });
         }},
        {"find file",
         [main](LeastScreen &t) {
             return t.WhileModal([main] {
                 CDlgSearchFile find(main);
                 find.exec();
             });
         }},
        {"alarm type",
         [main](LeastScreen &t) {
             return t.WhileModal([main] {
                 CDlgAlarmType types(main);
                 types.exec();
             });
         }},
        {"folder choice",
         [main](LeastScreen &t) {
             return t.WhileModal([main] { CBrowseFolder().Browse(QDir::homePath(), main); });
         }},
        {"conversion",
         [main, &view](LeastScreen &t) {
             // Each entry makes its own tools object; with no clips added, the convert command
             // shows the single conversion window.
             auto tools = std::make_unique<CPlaybackTools>(&view, main);
             return t.WhileShown([&] { tools->OnCommand(CPlaybackTools::kCmdConvert); });
         }},
        {"batch conversion",
         [main, &view](LeastScreen &t) {
             auto tools = std::make_unique<CPlaybackTools>(&view, main);
             // CreateChildren makes the batch dialog before it is used; the three clips span 0 to
             // 2, 4 to 6 and 8 to 10 seconds, so the convert command shows the batch window
             // instead.
             tools->CreateChildren();
             for (int start : {0, 4, 8})
                 tools->GetBatchDialog()->AddClip(view.GetCurrentRecord(), start, start + 2);
             return t.WhileShown([&] { tools->OnCommand(CPlaybackTools::kCmdConvert); });
         }},
        {"GPS export",
         [main, &view](LeastScreen &t) {
             auto tools = std::make_unique<CPlaybackTools>(&view, main);
             return t.WhileShown([&] { tools->OnCommand(CPlaybackTools::kCmdGpsExport); });
         }},
        {"report",
         [main](LeastScreen &t) {
             return t.WhileModal([main] {
                 CDlgGetPicture report(main);
                 report.exec();
             });
         }},
    };

    // Every window is opened once in each language, since translated labels change the sizes.
    for (const int language : {1, 2}) {
        UseLanguage(language);
        for (const auto &window : windows) {
            // Names the window and the language in any failure below.
            SCOPED_TRACE(std::string(window.name) + (language == 1 ? ", English" : ", Chinese"));
            const std::vector<Placed> shown = window.open(*this);
            // Empty when the window was never shown or the modal callback never ran.
            EXPECT_FALSE(shown.empty()) << "nothing was shown";
            for (const Placed &placed : shown) {
                const QRect &f = placed.frame;
                // contains() needs the whole frame, title bar included, inside the screen's
                // available area.
                EXPECT_TRUE(screen.contains(f))
                    << placed.name.toStdString() << " at " << f.x() << ", " << f.y() << ", "
                    << f.width() << " x " << f.height();
                // A frame smaller than its layout's minimum means the window is squeezed below
                // what its widgets need.
                EXPECT_GE(f.width(), placed.least.width()) << placed.name.toStdString();
                EXPECT_GE(f.height(), placed.least.height()) << placed.name.toStdString();
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The offscreen platform with one screen of the least size; the test
    // environment makes the application on it.
    QTemporaryDir dir;
    // The file lives in the temporary folder, which stays until main returns after the tests have
    // run.
    const QString config = dir.path() + "/screen.json";
    QFile file(config);
    // Without the screen file the test cannot run on the least screen, so main gives up with 1.
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // One screen at the origin, with a fixed DPI so sizes do not follow the host.
    file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "least",
        "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96}]})")
                   .arg(kLeastScreen.width())
                   .arg(kLeastScreen.height())
                   .toUtf8());
    file.close();
    // Set after InitGoogleTest and before RUN_ALL_TESTS, so the application that the test
    // environment makes reads it.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    return RUN_ALL_TESTS();
}
