// The status-window setup against the hidden set of the settings, and the
// about box's version.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/settings/AboutDlg.h"
#include "corvane/settings/DlgStautsWndSetup.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/profile.h"
#include "uiskin/QzTreeCtrl.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Counts the status-change messages it receives.
class StandInMainWindow : public QWidget
{
public:
    // Counts the WM_STATUS_ITEMS_CHANGED messages received; every other event goes on to QWidget.
    int changes = 0;

protected:
    bool event(QEvent *event) override
    {
        if (GetWndMessage(event) == WM_STATUS_ITEMS_CHANGED) {
            ++changes;
            return true;
        }
        return QWidget::event(event);
    }
};

class StatusSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        // SHIELD holds the ids of hidden status items, separated by semicolons; LoadStatusItems
        // rereads it, so 2003, 3001 and 4005 start hidden.
        WritePrivateProfileStringA("STATUS", "SHIELD", "2003;3001;4005",
                                   CSetting::GetIniPath().toUtf8().constData());
        CSetting::GetInstance()->LoadStatusItems();
        mainWindow.resize(600, 400);
        // The dialog is parented to topBar, a child of mainWindow, and the tests expect the change
        // messages to arrive at mainWindow.
        topBar = new QWidget(&mainWindow); // the control that opens the setup
        mainWindow.show();
    }
    void TearDown() override { CLanguage::DestroyInstance(); }

    // Clicks the viewport 8 pixels in from the row's left edge at its middle, so the change goes
    // through the tree's own mouse handling rather than a direct state change.
    static void ClickCheckBox(CDlgStautsWndSetup &dlg, int id)
    {
        CQzTreeCtrl *tree = dlg.GetTree();
        const QRect row = tree->visualItemRect(dlg.FindItem(id));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(row.left() + 8, row.center().y()));
    }

    ScopedUserFolders folders;
    StandInMainWindow mainWindow;
    QWidget *topBar = nullptr;
};

int Check(CDlgStautsWndSetup &dlg, int id)
{
    return CQzTreeCtrl::GetItemCheck(dlg.FindItem(id));
}
} // namespace

TEST_F(StatusSetupTest, StatesComeFromTheHiddenSet)
{
    CDlgStautsWndSetup dlg(topBar);
    dlg.show();
    // Hidden ids show unchecked and the others checked. A group with mixed children is partial, as
    // 1002 is with 4001 checked and 4005 unchecked. 2002 has no check box.
    const struct {
        int id, check;
    } expected[] = {
        {1000, TREE_PARTIAL}, {2002, TREE_NO_CHECK}, {2003, TREE_UNCHECKED}, {2004, TREE_CHECKED},
        {2005, TREE_CHECKED}, {2001, TREE_CHECKED},  {1001, TREE_PARTIAL},   {3001, TREE_UNCHECKED},
        {3002, TREE_CHECKED}, {1002, TREE_PARTIAL},  {4001, TREE_CHECKED},   {4005, TREE_UNCHECKED},
    };
    for (const auto &e : expected)
        EXPECT_EQ(Check(dlg, e.id), e.check) << e.id;
    EXPECT_EQ(dlg.FindItem(2005)->text(0), "IO");
    EXPECT_EQ(dlg.FindItem(1001)->text(0), LangText(10320));
    EXPECT_TRUE(dlg.FindItem(1002)->isExpanded());
    EXPECT_EQ(dlg.windowTitle(), LangText(10330));
}

TEST_F(StatusSetupTest, GroupAndItemChangesAreStoredAndAnnouncedOnce)
{
    CDlgStautsWndSetup dlg(topBar);
    dlg.show();
    CSetting *settings = CSetting::GetInstance();
    const std::string ini = CSetting::GetIniPath().toStdString();

    // A partly checked group changes nothing.
    SendWndMessage(&dlg, WM_TREE_CHECK, reinterpret_cast<WPARAM>(dlg.FindItem(1001)), TREE_PARTIAL);
    EXPECT_EQ(mainWindow.changes, 0);
    EXPECT_FALSE(settings->IsStatusItemHidden(3002));

    ClickCheckBox(dlg, 1001); // partial -> checked: both shown
    EXPECT_EQ(mainWindow.changes, 1);
    EXPECT_FALSE(settings->IsStatusItemHidden(3001));
    ClickCheckBox(dlg, 1001); // checked -> unchecked: both hidden
    EXPECT_EQ(mainWindow.changes, 2);
    EXPECT_TRUE(settings->IsStatusItemHidden(3001));
    EXPECT_TRUE(settings->IsStatusItemHidden(3002));
    EXPECT_EQ(Check(dlg, 3002), TREE_UNCHECKED);
    // Each click sends exactly one message. 3002 joins the list, which here stays in ascending
    // order.
    EXPECT_EQ(ReadProfileString(ini, "STATUS", "SHIELD"), "2003;3001;3002;4005");

    ClickCheckBox(dlg, 4005); // one item shown again, its group now all checked
    EXPECT_EQ(mainWindow.changes, 3);
    EXPECT_FALSE(settings->IsStatusItemHidden(4005));
    EXPECT_EQ(Check(dlg, 1002), TREE_CHECKED);
    EXPECT_EQ(ReadProfileString(ini, "STATUS", "SHIELD"), "2003;3001;3002");
}

TEST(AboutBox, VersionFromVerIniElseTheBuiltOne)
{
    ScopedUserFolders folders;
    InitSettingsInProgramFolder(folders.ProgramFolder());
    {
        CAboutDlg about;
        about.show();
        EXPECT_EQ(about.findChild<QLabel *>("aboutVersion")->text(), CORVANE_VERSION);
        EXPECT_EQ(about.windowTitle(), LangText(10201));
    }
    // With ver.ini in place, its [FILE] VERSION value replaces the built-in version.
    WriteTextFile(folders.ProgramFolder() + "ver.ini", "[FILE]\nVERSION=V2.7.1 build 20260301\n");
    CAboutDlg about;
    about.show();
    EXPECT_EQ(about.findChild<QLabel *>("aboutVersion")->text(), "V2.7.1 build 20260301");
    // This test has no fixture, so it drops the language instance itself.
    CLanguage::DestroyInstance();
}
