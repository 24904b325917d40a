// The file panel, the search panel and the alarm-type dialog on the
// offscreen platform: layouts, the alarm items, the hour buttons, the drive
// buttons after mount events on a driven clock, and the requests they send.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/search/DlgAlarmType.h"
#include "corvane/search/DlgFileType.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/profile.h"
#include "uiskin/ButtonSTEX.h"
#include "uiskin/QzTreeCtrl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace
{
// Collects the messages posted to the main window.
class CMessageSink : public QObject
{
public:
    // One entry per message: received holds the message and its lParam, and commands holds the
    // wParam at the same index.
    std::vector<std::pair<UINT, LPARAM>> received;
    std::vector<WPARAM> commands;

protected:
    bool event(QEvent *event) override
    {
        // Any window message is consumed here so Qt does not handle it further.
        if (const UINT message = GetWndMessage(event)) {
            const auto *m = static_cast<CWndMessageEvent *>(event);
            received.push_back({message, m->LParam()});
            commands.push_back(m->WParam());
            return true;
        }
        return QObject::event(event);
    }
};

void WriteSetting(const char *section, const char *key, int value)
{
    // Writes into the ini file CSetting reads, so a panel built afterwards sees the value.
    WritePrivateProfileIntA(section, key, value, CSetting::GetIniPath().toUtf8().constData());
}

class FilePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        // Three mount points; the buttons show "/" for the root and the last path part for the
        // others.
        drives = {"/", "/media/user/CAM_SD", "/mnt/disk2"};
    }
    void TearDown() override
    {
        // The panel is destroyed before the language instance is.
        panel.reset();
        CLanguage::DestroyInstance();
    }

    // A panel of 800 x h with the given settings; the drive list and the
    // tick clock are the test's.
    void MakePanel(int showTimeChannel, int showAlarmType, int h = 500)
    {
        WriteSetting("VIDEO", "ShowTimeChannel", showTimeChannel);
        WriteSetting("VIDEO", "ShowAlarmType", showAlarmType);
        // Each call replaces the earlier panel with one built from the settings just written.
        panel = std::make_unique<CDlgPanelFile>();
        panel->SetMainWindow(&sink);
        panel->resize(800, h);
        // The search panel is made with the children; its sources are set
        // right after, before anything reads them again.
        panel->CreateChildren();
        Types()->SetDriveSource([this] { return drives; });
        Types()->SetTickSource([this] { return tick; });
        // Stands in for the alarm-type dialog: it sets the mask to dialogMask and reports the
        // dialog as accepted.
        Types()->SetAlarmTypeRunner([this](int &mask) {
            mask = dialogMask;
            return true;
        });
        // Builds the drive buttons from the test's list at once.
        ReloadNow();
    }
    CDlgFileType *Types() { return panel->GetSearchPanel(); }
    // Rebuilds the drive buttons from the current list.
    void ReloadNow()
    {
        // An arrival starts the settle wait; advancing the clock by exactly kDriveSettleMs and
        // firing the timer rebuilds the buttons with no real time passing.
        Types()->OnDeviceEvent(CDlgFileType::kDeviceArrival, nullptr);
        tick += CDlgFileType::kDriveSettleMs;
        Types()->OnDriveTimer();
    }
    QStringList Captions()
    {
        QStringList captions;
        for (CKvxVantorButton *b : Types()->GetDriveButtons())
            captions << b->text();
        return captions;
    }
    std::vector<int> Checks()
    {
        std::vector<int> checks;
        for (size_t i = 0; i < Types()->GetItems().size(); ++i)
            checks.push_back(Types()->IsItemChecked(static_cast<int>(i)));
        return checks;
    }

    ScopedUserFolders folders;
    CMessageSink sink;
    std::unique_ptr<CDlgPanelFile> panel;
    QStringList drives;
    // Read through the tick source, so tests move time by hand.
    DWORD tick = 1000;
    int dialogMask = -1;
};
} // namespace

TEST_F(FilePanelTest, Layouts)
{
    struct Case {
        // Rectangles are x, y, width, height; bars tells whether the record bars are shown, and
        // recordBars is checked only then.
        int showTimeChannel, showAlarmType, height;
        QRect calendar, search, preview;
        bool bars;
        QRect recordBars;
    };
    // C = 800 x 500: L 3, R 797, T 5, B 496, h 100.
    const Case cases[] = {
        {1,
         1,
         500,
         {3, 5, 172, 389},
         {175, 5, 622, 114},
         {175, 119, 622, 275},
         true,
         {3, 396, 794, 100}},
        // The second row of hours needs 88 rather than 80.
        {1,
         0,
         500,
         {3, 5, 172, 389},
         {175, 5, 622, 88},
         {175, 93, 622, 301},
         true,
         {3, 396, 794, 100}},
        {0, 1, 500, {3, 5, 172, 491}, {175, 5, 622, 114}, {175, 119, 622, 377}, false, {}},
        {1,
         1,
         333,
         {3, 5, 172, 256},
         {175, 5, 622, 114},
         {175, 119, 622, 142},
         true,
         {3, 263, 794, 66}},
    };
    // With bars at height 500 the calendar and preview end at 394 and the bars run from 396 to
    // 496; at height 333 the bottom is 329, the bars take 263 to 329 and the calendar ends at 261,
    // keeping the same 2-pixel gap.
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("time channel %1, alarm type %2, height %3")
                         .arg(c.showTimeChannel)
                         .arg(c.showAlarmType)
                         .arg(c.height)
                         .toStdString());
        MakePanel(c.showTimeChannel, c.showAlarmType, c.height);
        EXPECT_EQ(panel->GetCalendarWindow()->geometry(), c.calendar);
        // The search panel starts right after the calendar at 175 = 3 + 172 and takes the
        // remaining 622 to the right edge, with the preview just below it.
        EXPECT_EQ(Types()->geometry(), c.search);
        EXPECT_EQ(panel->GetPreviewWindow()->geometry(), c.preview);
        // The list window shares the preview's rectangle but stays hidden.
        EXPECT_EQ(panel->GetListWindow()->geometry(), c.preview);
        EXPECT_TRUE(panel->GetListWindow()->isHidden());
        // Record bars are shown only when ShowTimeChannel is set.
        EXPECT_EQ(!panel->GetRecordBarsWindow()->isHidden(), c.bars);
        if (c.bars) {
            EXPECT_EQ(panel->GetRecordBarsWindow()->geometry(), c.recordBars);
        }
    }

    // The search panel's own rows at 622 x 114.
    MakePanel(1, 1);
    const std::vector<CKvxVantorButton *> &buttons = Types()->GetDriveButtons();
    // Three drive buttons and the browse button.
    ASSERT_EQ(buttons.size(), 4u);
    // Buttons start at 94: the label column begins at 10, is 80 wide, and is followed by a 4-pixel
    // gap.
    EXPECT_EQ(buttons[0]->geometry(), QRect(94, 10, 40, 22));
    // The browse button is at least 90 wide and holds its caption.
    const QRect browse = buttons[3]->geometry();
    // Each drive button as wide as its caption needs, 4 apart.
    EXPECT_EQ(browse.topLeft(), QPoint(buttons[2]->geometry().right() + 1 + 4, 10));
    EXPECT_EQ(browse.height(), 22);
    EXPECT_GE(browse.width(), 90);
    EXPECT_GT(
        browse.width(),
        QFontMetrics(buttons[3]->GetFont()).horizontalAdvance(QStringLiteral("Choose a folder")));
    const std::vector<CButtonSTEX *> &hours = Types()->GetHourButtons();
    // An all-hours button and twelve two-hour buttons.
    ASSERT_EQ(hours.size(), 13u);
    EXPECT_EQ(hours[0]->geometry(), QRect(94, 36, 40, 22));
    // The search button starts at 522: the row beside it ends before 518.
    EXPECT_EQ(hours[8]->geometry(), QRect(94 + 8 * 44, 36, 40, 22));
    EXPECT_EQ(hours[9]->geometry(), QRect(94, 62, 40, 22));
    EXPECT_EQ(hours[12]->geometry(), QRect(94 + 3 * 44, 62, 40, 22));
    EXPECT_EQ(Types()->GetLabel(CDlgFileType::kAlarmLabelId)->geometry(), QRect(10, 88, 80, 22));
    EXPECT_EQ(Types()->GetItems()[0].pButton->geometry().topLeft(), QPoint(94, 88));
    // The query button sits 100 from the right edge, 80 wide, spanning both hour rows from 20 to
    // 58.
    EXPECT_EQ(Types()->GetQueryButton()->geometry(), QRect(622 - 100, 20, 80, 38));
    // 114 is the alarm row at 88, 22 high, plus a 4-pixel margin; without that row it is 88, as in
    // the second layout case.
    EXPECT_EQ(Types()->GetNeededHeight(), 114);
    EXPECT_EQ(hours[1]->GetOverlayText(), "0-2");
    EXPECT_EQ(hours[12]->GetOverlayText(), "22-24");
    EXPECT_EQ(hours[12]->toolTip(), "22:00:00-23:59:59");
}

// At every width the search panel gets, no button lies under another and
// each drive button holds its whole caption.
TEST_F(FilePanelTest, ButtonsNeitherOverlapNorCutTheirCaptions)
{
    drives = {"/", "/media/user/loopcard", "/media/user/3A1F-09BC", "/mnt/disk2"};
    for (const int width : {800, 980, 1160, 1600}) {
        SCOPED_TRACE(width);
        // A new panel is made at 800 wide for each width and then resized, so the layout must be
        // redone on resize.
        MakePanel(1, 1);
        panel->resize(width, 500);
        CDlgFileType *t = Types();
        std::vector<QWidget *> shown;
        for (QWidget *child : t->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(t) && qobject_cast<QAbstractButton *>(child))
                shown.push_back(child);
        // More than 20 visible buttons means the drive, hour and item buttons are all among those
        // checked.
        ASSERT_GT(shown.size(), 20u);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(t->rect().contains(shown[i]->geometry()))
                << shown[i]->objectName().toStdString();
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " and "
                    << shown[j]->objectName().toStdString();
        }
        for (CKvxVantorButton *b : t->GetDriveButtons())
            EXPECT_LE(QFontMetrics(b->GetFont()).horizontalAdvance(b->text()), b->width() - 8)
                << b->text().toStdString();
    }
}

TEST_F(FilePanelTest, AlarmItemsAndTheAllItem)
{
    MakePanel(1, 1);
    CDlgFileType *t = Types();
    // Three items: the all item and two others.
    ASSERT_EQ(t->GetItems().size(), 3u);
    EXPECT_EQ(t->GetItems()[0].strText, "All");
    // An item is its caption's width plus 22.
    EXPECT_EQ(t->GetItems()[0].nWidth,
              QFontMetrics(t->GetItems()[0].pButton->font()).horizontalAdvance("All") + 22);
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(t->GetAlarmTypeButton()->isHidden());
    // With every item checked the mask is -1, meaning no alarm filter.
    EXPECT_EQ(t->GetAlarmMask(), -1);

    // Clicking 301, the all item, while it is checked clears all three items and hides the
    // alarm-type button.
    t->OnItemButton(301); // the all item off: every item off
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(t->GetAlarmTypeButton()->isHidden());
    EXPECT_EQ(t->GetAlarmMask(), -1);
    EXPECT_FALSE(t->IsAlarmFilter());

    struct Step {
        int click;
        std::vector<int> checks;
        int alarmMask;
        bool alarmFilter;
    };
    dialogMask = 41;
    // The runner replaces the dialog, so the chosen types become 41 at once.
    t->OnAlarmTypes();
    // Steps run in order from all items cleared: 302 and 303 toggle the two other items, the all
    // item is on only while both are, and only the third item on its own gives the chosen mask
    // with the filter on.
    const Step steps[] = {
        {302, {0, 1, 0}, 0, false},  // normal alone
        {303, {1, 1, 1}, -1, false}, // the last unchecked item checks the all item
        {302, {0, 0, 1}, 41, true},  // alarm alone: the chosen types
        {302, {1, 1, 1}, -1, false}, {303, {0, 1, 0}, 0, false}, {303, {1, 1, 1}, -1, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.click);
        t->OnItemButton(s.click);
        EXPECT_EQ(Checks(), s.checks);
        EXPECT_EQ(t->GetAlarmMask(), s.alarmMask);
        EXPECT_EQ(t->IsAlarmFilter(), s.alarmFilter);
        // The third item's button shows its check, and the alarm-type button is visible only while
        // that item is checked.
        EXPECT_EQ(t->GetItems()[2].pButton->isChecked(), s.checks[2] == 1);
        EXPECT_EQ(t->GetAlarmTypeButton()->isHidden(), s.checks[2] == 0);
    }

    // Without ShowAlarmType there are no items and no filter.
    MakePanel(1, 0);
    EXPECT_TRUE(Types()->GetItems().empty());
    EXPECT_EQ(Types()->GetAlarmMask(), -1);
    EXPECT_FALSE(Types()->IsAlarmFilter());
    EXPECT_TRUE(Types()->GetLabel(CDlgFileType::kAlarmLabelId)->isHidden());
}

TEST_F(FilePanelTest, HourMasks)
{
    MakePanel(1, 1);
    CDlgFileType *t = Types();
    // -1 means no hour filter, and the all-hours button starts selected.
    EXPECT_EQ(t->GetHourMask(), -1);
    EXPECT_TRUE(t->GetHourButtons()[0]->IsSelected());
    // 499 is the all-hours button; turning it off clears every hour bit and still gives no filter.
    t->OnHourButton(499); // every hour off: no filter either
    EXPECT_EQ(t->GetHourBits(), 0);
    EXPECT_EQ(t->GetHourMask(), -1);

    struct Step {
        int click;
        int mask;
        bool allSelected;
    };
    // Button 401 + k covers bits 2k and 2k + 1, so 401 sets 0x3 and 412 sets 0xC00000; clearing
    // the last chosen hour returns to -1.
    const Step steps[] = {
        {401, 0x3, false},            // 0-2
        {412, 0x3 | 0xC00000, false}, // and 22-24
        {401, 0xC00000, false},       // 0-2 off again
        {412, -1, false},             // none
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.click);
        t->OnHourButton(s.click);
        EXPECT_EQ(t->GetHourMask(), s.mask);
        EXPECT_EQ(t->GetHourButtons()[0]->IsSelected(), s.allSelected);
    }
    // Selecting every two-hour button selects all hours.
    for (int id = 401; id <= 412; ++id)
        t->OnHourButton(id);
    // With all twelve two-hour buttons chosen every bit is set and the all-hours button turns on.
    EXPECT_EQ(t->GetHourBits(), -1);
    EXPECT_TRUE(t->GetHourButtons()[0]->IsSelected());
    t->OnHourButton(405); // one off: bit 0 goes
    // 405 covers bits 8 and 9, so the mask is the low 24 bits without those two.
    EXPECT_EQ(t->GetHourMask(), 0xFFFFFF & ~(0x3 << 8));
    EXPECT_FALSE(t->GetHourButtons()[0]->IsSelected());
    EXPECT_FALSE(t->GetHourButtons()[5]->IsSelected());
}

TEST_F(FilePanelTest, AlarmTypeDialog)
{
    InitSettingsInProgramFolder(folders.ProgramFolder());
    struct Case {
        const char *name;
        int startMask;
        std::vector<int> uncheck, check;
        bool uncheckRoot;
        int result;
    };
    // Each result has one bit per tree row: starting from 1 and checking types 3 and 5 gives 1 + 8
    // + 32, unchecking type 31 clears only bit 31, and unchecking the root still leaves bit 0.
    const Case cases[] = {
        {"every type", -1, {}, {}, false, -1},
        {"types 3 and 5", 1, {}, {3, 5}, false, 1 + 8 + 32},
        {"all but one", -1, {31}, {}, false, -1 & ~(1 << 31)},
        {"none: only the general alarm", -1, {}, {}, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgAlarmType dialog;
        dialog.SetMask(c.startMask);
        dialog.Create();
        CQzTreeCtrl *tree = dialog.GetTree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 32); // the general alarm and 31 types
        for (int i : c.uncheck)
            tree->SetItemCheck(dialog.GetTypeItem(i), TreeCheckStateBits(TREE_UNCHECKED),
                               kTreeStateImageMask, TRUE);
        for (int i : c.check)
            tree->SetItemCheck(dialog.GetTypeItem(i), TreeCheckStateBits(TREE_CHECKED),
                               kTreeStateImageMask, TRUE);
        if (c.uncheckRoot)
            tree->SetItemCheck(tree->topLevelItem(0), TreeCheckStateBits(TREE_UNCHECKED),
                               kTreeStateImageMask, TRUE);
        // OnOK accepts the dialog and turns the tree's checks into the mask.
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetMask(), c.result);
    }
}

TEST_F(FilePanelTest, DrivesAreRebuiltThreeSecondsAfterTheLastMountEvent)
{
    MakePanel(1, 1);
    CDlgFileType *t = Types();
    // The first drive starts selected and gives the folder, with the browse button last.
    EXPECT_EQ(Captions(), (QStringList{"/", "CAM_SD", "disk2", "Choose a folder"}));
    EXPECT_EQ(t->GetFolder(), "/");
    EXPECT_TRUE(t->GetDriveButtons()[0]->IsSelected());

    drives = {"/", "/media/user/USB"};
    // Events at 0 s, 1 s and 2.5 s (a wrapping tick counter): the wait
    // starts again at each.
    tick = 0xFFFFFFFF - 500;
    t->OnDeviceEvent(CDlgFileType::kDeviceArrival, nullptr);
    EXPECT_TRUE(t->IsDriveTimerActive());
    tick += 1000;
    t->OnDriveTimer();
    t->OnDeviceEvent(CDlgFileType::kDeviceRemoveComplete, nullptr);
    tick += 1500;
    t->OnDeviceEvent(CDlgFileType::kDeviceArrival, nullptr);
    t->OnDeviceEvent(0x0007, nullptr); // another kind changes nothing
    // At 2999 ticks after the last event the old four buttons stay; one more tick rebuilds them.
    for (DWORD step : {1000u, 1000u, 999u}) {
        tick += step;
        t->OnDriveTimer();
        EXPECT_EQ(Captions().size(), 4) << "at " << tick;
    }
    tick += 1;
    t->OnDriveTimer();
    EXPECT_FALSE(t->IsDriveTimerActive());
    EXPECT_EQ(Captions(), (QStringList{"/", "USB", "Choose a folder"}));
    EXPECT_TRUE(t->GetDriveButtons()[0]->IsSelected());
    // After the rebuild the buttons are laid out again, 4 apart.
    EXPECT_EQ(t->GetDriveButtons()[1]->geometry().topLeft(),
              QPoint(t->GetDriveButtons()[0]->geometry().right() + 1 + 4, 10));

    drives.clear(); // no drive: only the browse button
    ReloadNow();
    EXPECT_EQ(Captions(), QStringList{"Choose a folder"});
}

TEST_F(FilePanelTest, RequestsToTheMainWindow)
{
    MakePanel(1, 1);
    CDlgFileType *t = Types();
    t->OnDriveButton(CDlgFileType::kFirstDriveId); // already selected: no search
    // Delivers anything posted to the sink before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.received.empty());

    t->OnDriveButton(CDlgFileType::kFirstDriveId + 1);
    QCoreApplication::processEvents();
    // Clicking another drive posts one WM_SEARCH_REQUEST carrying kSearchPanelFolder and moves the
    // panel's folder to that drive.
    ASSERT_EQ(sink.commands, std::vector<WPARAM>{kSearchPanelFolder});
    EXPECT_EQ(sink.received[0].first, static_cast<UINT>(WM_SEARCH_REQUEST));
    EXPECT_EQ(panel->GetFolder(), "/media/user/CAM_SD");
    EXPECT_FALSE(t->GetDriveButtons()[0]->IsSelected());

    // OnQuery posts kFilterAgain with lParam 0 and disables the query, hour and item buttons until
    // EnableSearch(TRUE) turns them back on.
    t->OnQuery();
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.commands.size(), 2u);
    EXPECT_EQ(sink.commands[1], kFilterAgain);
    EXPECT_EQ(sink.received[1].second, 0);
    EXPECT_FALSE(t->GetQueryButton()->isEnabled());
    EXPECT_FALSE(t->GetHourButtons()[3]->isEnabled());
    EXPECT_FALSE(t->GetItems()[1].pButton->isEnabled());
    panel->EnableSearch(TRUE);
    EXPECT_TRUE(t->GetDriveButtons()[2]->isEnabled());

    // Counts openFolderRequested emissions from the panel.
    QSignalSpy browse(panel.get(), &CDlgPanelFile::openFolderRequested);
    t->OnDriveButton(CDlgFileType::kBrowseId);
    EXPECT_EQ(browse.count(), 1);
    // The browse button becomes the selected one.
    EXPECT_TRUE(t->GetDriveButtons().back()->IsSelected());

    // The preview's own end of work goes on to the main window.
    PostWndMessage(panel.get(), WM_PREVIEW_DONE, 0, 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.received.back().first, static_cast<UINT>(WM_PANEL_PREVIEW_DONE));
}
