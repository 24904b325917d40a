// Screenshots of the record views on a private Xvfb server (skipped when
// Xvfb is not installed): the file panel on a written folder with the record
// calendar, the preview with thumbnails from the engine and the thumbnail
// strip; the record menu open over it; the find-file dialog. Saved in the
// build folder's "screenshots" for a look by eye.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "ScreenshotFile.h"
#include "TestProgramMain.h"
#include "WaitFor.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/RecordMenu.h"
#include "corvane/preview/WndPickerManager.h"
#include "corvane/preview/WndPreview.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/search/DlgSearchFile.h"
#include "corvane/search/WndCalendar.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "recwriter/RecWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// A root of two recording days written by the recording writer.
QString WriteFolder(const QString &root)
{
    // Six recordings spread over two calendar days; the file panel test expects exactly two day
    // entries from these.
    const recwriter::DateTime starts[] = {
        {2026, 12, 13, 7, 45, 0}, {2026, 12, 13, 18, 5, 0},  {2026, 12, 14, 8, 0, 0},
        {2026, 12, 14, 9, 30, 0}, {2026, 12, 14, 12, 10, 0}, {2026, 12, 14, 16, 40, 0},
    };
    int n = 0;
    for (const recwriter::DateTime &start : starts) {
        recwriter::RecordingPlan plan = recwriter::MakePlan(root.toStdString(), start, 2, 2);
        plan.fps = 5;
        plan.keyInterval = 5;
        // n runs from 1 to 6, so the third and sixth recordings are marked as alarms.
        plan.alarm = ++n % 3 == 0;
        recwriter::WriteRecording(recwriter::Format::Grec, plan);
    }
    return root;
}

// Pixels dark enough to be text or a check mark.
int CountDark(const QImage &image, const QRect &area)
{
    int dark = 0;
    // Clipped to the image so that an area running past it never reads pixels outside the image.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

// Search callback: user is the vector of days passed to CLIPTURN_SearchDay, and each day found is
// appended to it.
void OnDay(const DayEntry *day, void *user)
{
    static_cast<std::vector<DayEntry> *>(user)->push_back(*day);
}

void OnFile(const FileGroup *group, void *user)
{
    // Zero-initialised so every field beyond the copied group, such as szThumbPath, starts empty
    // until the preview fills it.
    FileGroupEx record{};
    record.group = *group;
    static_cast<std::vector<FileGroupEx> *>(user)->push_back(record);
}

class RecordViewsScreenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips the test when there is no test display.
        REQUIRE_TEST_PROGRAM_DISPLAY();
        // Links the built Theme folder into the per-test program folder, next to the settings
        // created there.
        QFile::link(QStringLiteral(CORVANE_BIN_DIR "/Theme"), folders.ProgramFolder() + "Theme");
        InitSettingsInProgramFolder(folders.ProgramFolder());
        // The playback library must be set up before the CLIPTURN calls the tests make.
        ASSERT_EQ(InitPlaybackLibrary(), 0);
    }
    // Destroys the language instance so that the next test creates its own.
    void TearDown() override { CLanguage::DestroyInstance(); }

    // Grabs rect of the screen and saves <name>.png.
    static void Save(const QRect &rect, const char *name)
    {
        // Runs pending events first so that the latest paints are on the screen when the area is
        // grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(SaveScreenArea(rect, name));
    }
    static void Settle()
    {
        // Waits 300 ms and then handles events, giving shown windows and menus time to map and
        // paint.
        QTest::qWait(300);
        QCoreApplication::processEvents();
    }

    ScopedUserFolders folders;
};

TEST_F(RecordViewsScreenshot, FilePanelAndRecordMenu)
{
    const QString root = WriteFolder(folders.Root() + "/card");
    // Zero-filled buffer that CheckFolder fills; the day and file searches take it as the plugin
    // name.
    char plugin[48] = {};
    ASSERT_EQ(
        CLIPTURN_CheckFolder(root.toUtf8().constData(), nullptr, 0, 0, plugin, nullptr, nullptr),
        0);
    std::vector<DayEntry> days;
    CLIPTURN_SearchDay(root.toUtf8().constData(), plugin, &days, &OnDay);
    ASSERT_EQ(days.size(), 2u);

    QWidget window;
    window.setWindowTitle("Corvane");
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new CDlgPanelFile(&window);
    panel->SetMainWindow(&window);
    panel->CreateChildren();
    // The calendar window draws the panel's own calendar object, so the days set below appear in
    // it.
    auto *calendar = new CWndCalendar(panel->GetCalendar());
    panel->SetCalendarWindow(calendar);
    auto *preview = new CDlgPreview;
    preview->SetPluginName(plugin);
    panel->SetPreviewWindow(preview);
    auto *strip = new CWndPickerManager(&window);
    strip->SetVertical(TRUE);
    strip->setFixedWidth(170);
    strip->SetPreview(preview);
    layout->addWidget(panel, 1);
    layout->addWidget(strip);
    window.resize(1010, 700); // inside the test server's screen
    window.move(0, 0);
    window.show();
    Settle();

    panel->GetCalendar().SetDays(days, {}, {});
    // The calendar chooses the shown date from the given days; only recordings of that day are
    // listed.
    const CalendarDate day = panel->GetCalendar().GetDate();
    std::vector<FileGroupEx> records;
    for (const DayEntry &entry : days)
        if (entry.nYear == day.nYear && entry.nMonth == day.nMonth && entry.nDay == day.nDay)
            CLIPTURN_SearchFile(entry.szPath, plugin, &records, &OnFile);
    ASSERT_FALSE(records.empty());
    preview->ResetPage();
    preview->SetFileList(&records);
    preview->ShowPage(1);
    // Polls while processing events for up to 60 s, until the preview's worker is done and its
    // next button is enabled, so the thumbnails are ready before the strip is filled.
    ASSERT_TRUE(WaitFor(
        [preview] {
            QCoreApplication::processEvents();
            return !preview->IsWorkerRunning() &&
                   preview->GetButton(CDlgPreview::kNext)->isEnabled();
        },
        std::chrono::seconds(60)));
    // The strip is cleared to the number of records, filled with one item per record using its
    // index as the id, then refreshed to draw.
    strip->Clear(static_cast<int>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        strip->AddItem({QString::fromUtf8(records[i].szThumbPath),
                        FormatDateTime(records[i].group.stStart), static_cast<int>(i), 0});
    strip->Refresh();
    strip->Select(1);
    // The second record is selected in both the strip and the preview, so the shot shows a
    // matching highlight.
    preview->SelectCell(1);
    for (const FileGroupEx &record : records)
        EXPECT_NE(record.szThumbPath[0], '\0') << record.group.szPath[0];
    Settle();
    Save(window.frameGeometry(), "file_panel");

    // The record menu of the second recording, open over the panel.
    std::vector<FileGroupEx> playList = records;
    // Minimal host: Confirm always declines and the other callbacks do nothing, so the menu can be
    // built without changing anything.
    struct Host : IRecordCommandHost {
        std::vector<FileGroupEx> *list;
        std::vector<FileGroupEx> &GetPlaybackList() override { return *list; }
        void ChangeShownList(const std::function<void(std::vector<FileGroupEx> &)> &) override {}
        void FilterAgain() override {}
        void StopPlayback() override {}
        void CloseRemovedRecording() override {}
        QStringList GetFilesHeldOpen() override { return {}; }
        bool Confirm(const QString &) override { return false; }
        void Report(const QString &) override {}
        QString AskCopyTarget(const QString &) override { return {}; }
        QByteArray GetPluginName() override { return {}; }
    } host;
    host.list = &playList;
    CRecordCommands commands(host);
    // Index 1 is the second recording, the same one as cell 1 that the menu opens over.
    ASSERT_TRUE(commands.SetCurrentRecord(1));
    QMenu menu(&window);
    BuildRecordMenu(menu, commands.GetMenuChannels());
    const QPoint at = preview->GetCell(1)->mapToGlobal(QPoint(60, 60));
    menu.popup(at);
    Settle();
    // The third entry carries a submenu; making it active opens that submenu once events are
    // processed.
    QMenu *remove = menu.actions()[2]->menu();
    menu.setActiveAction(menu.actions()[2]);
    Settle();
    ASSERT_TRUE(remove->isVisible());
    // The grab covers both menus, padded most on the left and top, then is limited to the window
    // plus the submenu.
    const QRect shown = menu.geometry().united(remove->geometry()).adjusted(-160, -80, 40, 40);
    Save(shown.intersected(window.frameGeometry().united(remove->geometry())), "record_menu");
    menu.close();
}

TEST_F(RecordViewsScreenshot, FindFileDialog)
{
    const QString card = folders.Root() + "/card";
    for (const char *name : {"2026-12-13", "2026-12-14", "2026-12-15"})
        QDir().mkpath(card + "/" + name);
    CDlgSearchFile dialog;
    // The drive list gives the root first and the card folder last; the dialog is expected to
    // choose the last one.
    dialog.SetDriveList([card] { return QStringList{"/", card}; });
    const QDate today(2026, 12, 14);
    dialog.SetTimes(QDateTime(today, QTime(0, 0, 1)), QDateTime(today, QTime(23, 59, 59)));
    QStringList names;
    // Eight empty names followed by four named types make twelve, matching the twelve enabled
    // flags; the empty ones show as I/O_1 to I/O_8.
    for (int i = 0; i < 8; ++i)
        names << QString();
    names << "Speed"
          << "Shock"
          << "Motion"
          << "Video loss";
    dialog.SetEventTypes(names, std::vector<int>(12, 1));
    dialog.show();
    dialog.move(40, 40);
    Settle();
    Save(dialog.frameGeometry(), "find_file");

    // The last drive, its first date folder and the given times.
    EXPECT_EQ(dialog.GetDriveCombo()->currentText(), card);
    QStringList folders;
    for (int i = 0; i < dialog.GetDateFolderCombo()->count(); ++i)
        folders << dialog.GetDateFolderCombo()->itemText(i);
    EXPECT_EQ(folders, (QStringList{"2026-12-13", "2026-12-14", "2026-12-15"}));
    EXPECT_EQ(dialog.GetDateFolderCombo()->currentText(), "2026-12-13");
    EXPECT_EQ(dialog.GetStartEdit()->text(), "00:00:01");
    EXPECT_EQ(dialog.GetEndEdit()->text(), "23:59:59");
    // The eight inputs without names, the four named types and the
    // all-types row, every one checked.
    QTreeWidget *types = dialog.GetTypeList();
    QStringList rows;
    for (int i = 0; i < types->topLevelItemCount(); ++i) {
        rows << types->topLevelItem(i)->text(0);
        EXPECT_EQ(types->topLevelItem(i)->checkState(0), Qt::Checked) << i;
    }
    EXPECT_EQ(rows,
              (QStringList{"I/O_1", "I/O_2", "I/O_3", "I/O_4", "I/O_5", "I/O_6", "I/O_7", "I/O_8",
                           "Speed", "Shock", "Motion", "Video loss", LangText(10019)}));

    // On the screen: every field shows its text inside the dialog, and the
    // list draws every row.
    const QImage shot = GrabScreenArea(dialog.frameGeometry());
    ASSERT_FALSE(shot.isNull());
    // Offset of the dialog's content within its frame: a frame at (40,40) with content at (41,70)
    // gives (1,30), which turns dialog coordinates into screenshot coordinates.
    const QPoint origin = dialog.mapToGlobal(QPoint(0, 0)) - dialog.frameGeometry().topLeft();
    const auto onShot = [&](const QWidget *w, QRect r) {
        return r.translated(w->mapTo(&dialog, QPoint(0, 0)) + origin);
    };
    // The text parts of the fields: the combo boxes' edits, the time
    // pickers without their frame and arrows.
    const auto timeText = [](const QDateTimeEdit *edit) {
        // Cuts a 4-pixel frame and a square the height of the edit on the right for the arrows: a
        // 100x24 edit leaves a 72x16 rectangle starting at (4,4).
        return edit->rect().adjusted(4, 4, -edit->height(), -4);
    };
    const struct {
        const char *name;
        const QWidget *widget;
        QRect text;
    } fields[] = {
        {"drive", dialog.GetDriveCombo()->lineEdit(), dialog.GetDriveCombo()->lineEdit()->rect()},
        {"date folder", dialog.GetDateFolderCombo()->lineEdit(),
         dialog.GetDateFolderCombo()->lineEdit()->rect()},
        {"start", dialog.GetStartEdit(), timeText(dialog.GetStartEdit())},
        {"end", dialog.GetEndEdit(), timeText(dialog.GetEndEdit())},
    };
    for (const auto &field : fields) {
        SCOPED_TRACE(field.name);
        const QRect area = onShot(field.widget, field.text);
        // The field must lie wholly inside the shot, or its dark pixels could not be counted
        // there.
        ASSERT_TRUE(shot.rect().contains(area));
        // More than ten dark pixels shows that text was drawn inside the field.
        EXPECT_GT(CountDark(shot, area), 10) << "no text in the field";
    }
    // Every row fits, and the names beside the check boxes are drawn.
    const int box = types->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
    for (int i = 0; i < types->topLevelItemCount(); ++i) {
        SCOPED_TRACE(i);
        const QRect row = types->visualItemRect(types->topLevelItem(i));
        // Each row must lie fully inside the viewport, so no row is scrolled out of view or
        // clipped.
        ASSERT_TRUE(types->viewport()->rect().contains(row));
        const QRect name = row.adjusted(box, 0, 0, 0);
        EXPECT_GT(CountDark(shot, onShot(types->viewport(), name)), 10) << "no name drawn";
    }
}
} // namespace

int main(int argc, char **argv)
{
    return RunTestsOnTestProgramDisplay(argc, argv, TestApplication::MadeByTheTests);
}
