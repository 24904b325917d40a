// The preview's pages, cells and thumbnail passes, with a thumbnail maker
// that writes small pictures instead of opening recordings.
#include "FakeThumbnailMaker.h"
#include "MessageRecorder.h"
#include "PlaybackTestEnv.h"
#include "WaitFor.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/WndPreview.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndImg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QTextLayout>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{
std::vector<FileGroupEx> MakeRecords(int n, const char *suffix = ".grec")
{
    // Builds n one-channel records with made-up paths under /rec, so no file needs to exist for
    // the fake maker; the list is returned by value and the caller keeps it alive while the
    // preview points at it.
    std::vector<FileGroupEx> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        FileGroup &group = list[static_cast<size_t>(i)].group;
        // Record 3 gets "/rec/03_ch1.grec"; RecordWantingAPasswordShowsItsTexts passes ".locked"
        // as the suffix instead.
        std::snprintf(group.szPath[0], sizeof(group.szPath[0]), "/rec/%02d_ch1%s", i, suffix);
        group.nChannel[0] = 0;
        group.nCount = 1;
        // SYSTEMTIME runs year, month, day of week, day, hour, minute, second, milliseconds, so
        // record i starts on 2026-12-14 at 08:0i:05; record 1 starts at 08:01:05, as the password
        // test expects.
        group.stStart = SYSTEMTIME{2026, 12, 1, 14, 8, static_cast<WORD>(i), 5, 0};
        // 65000 ms is one minute five seconds, which the cells show as "01:05".
        group.nDuration = 65000;
        // Odd indexes are alarms, so record 1's cell reports IsAlarm.
        group.nAlarm = i % 2;
    }
    return list;
}

// Messages travel picture window -> cell -> preview -> main window.
void DeliverPosted()
{
    // Each hop posts a new event that is only delivered by a later sendPostedEvents round, so
    // there is one round per hop.
    for (int hop = 0; hop < 4; ++hop)
        QCoreApplication::sendPostedEvents();
}

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards;
        // from then on the preview owns the maker.
        auto owned = std::make_unique<CFakeThumbnailMaker>();
        maker = owned.get();
        preview.SetThumbnailMaker(std::move(owned));
        // The recorder stands in for the main window, so the tests can count the messages the
        // preview forwards to it.
        preview.SetMainWindow(&mainWindow);
        // The preview is sized and shown so that its cells have real geometry and isVisible means
        // something.
        preview.resize(900, 400);
        preview.show();
    }
    void TearDown() override
    {
        // A test may leave the maker closed with a pass waiting inside it; opening it first lets
        // that pass go on before the worker is stopped.
        maker->Open();
        preview.StopWorker();
    }

    void Load(std::vector<FileGroupEx> &records)
    {
        preview.ResetPage();
        // The preview keeps a pointer to the list, so the records must outlive every pass that
        // runs on them.
        preview.SetFileList(&records);
    }
    // Waits until the pass has ended and its end was handled.
    void WaitForPass()
    {
        ASSERT_TRUE(WaitFor([this] {
            QCoreApplication::processEvents();
            // The thread ending is not enough, because Next is only enabled again once the pass's
            // end has been handled on this thread.
            return !preview.IsWorkerRunning() && preview.GetButton(CDlgPreview::kNext)->isEnabled();
        }));
    }
    void ShowPage(int page)
    {
        preview.ShowPage(page);
        WaitForPass();
    }
    QString Background() const
    {
        // The picture a cell shows when it has no thumbnail.
        return CSetting::GetInstance()->GetSkinFolder() + "video_bk_small.bmp";
    }

    CMessageRecorder mainWindow;
    CDlgPreview preview;
    CFakeThumbnailMaker *maker = nullptr; // owned by the preview
};

TEST_F(PreviewTest, SeventeenRecordsGiveThreePages)
{
    // At eight cells a page, 17 records give ceil(17 / 8) = 3 pages, and page 3 holds only record
    // 16.
    auto records = MakeRecords(17);
    Load(records);
    EXPECT_EQ(preview.GetPageCount(), 3);
    EXPECT_EQ(preview.GetCountText(CDlgPreview::kPageCountId), "3");
    EXPECT_EQ(preview.GetCountText(CDlgPreview::kRecordCountId), "17");
    EXPECT_EQ(maker->opens, 0) << "a new list makes no thumbnails by itself";

    ShowPage(3);
    // Only record 16 is on page 3, so it is the only record opened.
    EXPECT_EQ(maker->opens, 1);
    EXPECT_EQ(preview.GetCell(0)->GetRecordIndex(), 16);
    EXPECT_EQ(preview.GetCell(0)->GetImagePath(), QString(records[16].szThumbPath));
    for (int i = 1; i < CDlgPreview::kCellsPerPage; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(preview.GetCell(i)->GetRecordIndex(), -1);
        EXPECT_EQ(preview.GetCell(i)->GetImagePath(), Background());
    }
    // The preview has kCells cells, but a page only shows the first kCellsPerPage of them.
    for (int i = 0; i < CDlgPreview::kCells; ++i)
        EXPECT_EQ(preview.GetCell(i)->isVisible(), i < CDlgPreview::kCellsPerPage) << i;
}

TEST_F(PreviewTest, PagingBackReusesTheStoredPictures)
{
    auto records = MakeRecords(17);
    Load(records);
    ShowPage(1);
    ShowPage(2);
    // Pages 1 and 2 open records 0 to 15, one each.
    EXPECT_EQ(maker->opens, 16);
    ShowPage(1);
    // The second visit finds each record's szThumbPath already set and reuses that file.
    EXPECT_EQ(maker->opens, 16) << "no record is opened a second time";
    for (int i = 0; i < CDlgPreview::kCellsPerPage; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QFileInfo::exists(records[static_cast<size_t>(i)].szThumbPath));
        EXPECT_EQ(preview.GetCell(i)->GetImagePath(), QString(records[i].szThumbPath));
        EXPECT_EQ(preview.GetCell(i)->GetRecordIndex(), i);
    }
}

TEST_F(PreviewTest, PageButtonsAndEdit)
{
    auto records = MakeRecords(17);
    Load(records);
    // Each step gives the command, the text typed for Go, and the page and edit text expected
    // afterwards. Go clamps the typed page into 1..3 ("0" and "-4" give 1, "99" gives 3), Next on
    // the last page and Previous on the first page stay where they are.
    const struct {
        int command;
        const char *typed; // for the go button
        int page;
        const char *edit;
    } steps[] = {
        {CDlgPreview::kGo, "0", 1, "1"},   {CDlgPreview::kGo, "99", 3, "3"},
        {CDlgPreview::kNext, "", 3, "3"},  {CDlgPreview::kPrevious, "", 2, "2"},
        {CDlgPreview::kFirst, "", 1, "1"}, {CDlgPreview::kPrevious, "", 1, "1"},
        {CDlgPreview::kLast, "", 3, "3"},  {CDlgPreview::kGo, "-4", 1, "1"},
        {CDlgPreview::kGo, "2", 2, "2"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(testing::Message() << step.command << " '" << step.typed << "'");
        // Only Go reads the edit, so the other steps leave it as it is.
        if (step.command == CDlgPreview::kGo)
            preview.GetPageEdit()->setText(step.typed);
        preview.OnCommand(step.command);
        // Every command starts a pass, and the next step must not begin before it has ended.
        WaitForPass();
        EXPECT_EQ(preview.GetPage(), step.page);
        EXPECT_EQ(preview.GetPageEdit()->text(), step.edit);
    }
}

TEST_F(PreviewTest, StripSelectionPagesOnlyWhileNoPassRuns)
{
    auto records = MakeRecords(17);
    Load(records);
    // A closed maker holds the pass inside its first Make, so the pass keeps running for as long
    // as the test needs.
    maker->Close();
    preview.ShowPage(1);
    ASSERT_TRUE(WaitFor([this] { return maker->IsWaiting(); }));
    EXPECT_FALSE(preview.GetButton(CDlgPreview::kNext)->isEnabled());
    // Record 12 sits on page 2 (records 8 to 15), but the request is ignored while the pass of
    // page 1 runs.
    preview.ShowPreviewID(12);
    EXPECT_EQ(preview.GetPage(), 1) << "the running pass keeps its page";
    maker->Open();
    WaitForPass();
    preview.ShowPreviewID(12);
    EXPECT_EQ(preview.GetPage(), 2);
    EXPECT_EQ(preview.GetPageEdit()->text(), "2");
    // Lets the pass of page 2 end before TearDown.
    WaitForPass();
}

TEST_F(PreviewTest, StalePassesUpdateNoCellAndStopNothing)
{
    auto records = MakeRecords(17);
    Load(records);
    // A pass of page 1 that the main window's thread would run, overtaken by
    // the user paging to page 2 before its results arrive.
    const PreviewPassJob older = preview.PreparePass();
    maker->Close();
    preview.ShowPage(2);
    ASSERT_TRUE(WaitFor([this] { return maker->IsWaiting(); }));
    CFakeThumbnailMaker otherThread;
    // The stale job runs synchronously on this thread with its own maker, and it is never asked to
    // stop.
    RunPreviewPass(older, otherThread, [] { return false; });
    // The stale pass's results and end arrive as posted messages, so they have to be delivered
    // before anything is checked.
    DeliverPosted();
    for (int i = 1; i < CDlgPreview::kCellsPerPage; ++i)
        EXPECT_EQ(preview.GetCell(i)->GetRecordIndex(), -1) << i;
    EXPECT_TRUE(preview.IsWorkerRunning()) << "the older end stops nothing";
    EXPECT_FALSE(preview.GetButton(CDlgPreview::kNext)->isEnabled());
    // Its pictures still belong to this list: they are kept for later pages.
    ASSERT_EQ(otherThread.Made().size(), 8);
    EXPECT_EQ(QString(records[3].szThumbPath), otherThread.Made()[3]);
    maker->Open();
    WaitForPass();
    // Cell 1 of page 2 holds record 9, the second record of that page.
    EXPECT_EQ(preview.GetCell(1)->GetRecordIndex(), 9);

    // A pass whose list was replaced meanwhile: its files are removed.
    auto next = MakeRecords(5);
    // This job belongs to the 17-record list, which is replaced on the next line.
    const PreviewPassJob forOldList = preview.PreparePass();
    Load(next);
    CFakeThumbnailMaker late;
    auto unmade = MakeRecords(4);
    // The copy keeps everything of the old job except its records, which become four fresh ones,
    // so the late maker writes four files that nothing refers to.
    PreviewPassJob job = forOldList;
    job.records.assign(unmade.begin(), unmade.end());
    RunPreviewPass(job, late, [] { return false; });
    DeliverPosted();
    ASSERT_EQ(late.Made().size(), 4);
    for (const QString &file : late.Made())
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const FileGroupEx &record : next)
        EXPECT_EQ(record.szThumbPath[0], '\0');
}

TEST_F(PreviewTest, StopIsCheckedBeforeEachRecord)
{
    auto records = MakeRecords(8);
    Load(records);
    const PreviewPassJob job = preview.PreparePass();
    int asked = 0;
    // The stop check answers false on calls 1 to 3 and true on call 4, so exactly three records
    // are made.
    RunPreviewPass(job, *maker, [&asked] { return ++asked > 3; });
    EXPECT_EQ(maker->opens, 3);
    CMessageRecorder done;
    PreviewPassJob stopped = job;
    // The end message goes to a separate recorder, so the preview never handles this job's end.
    stopped.preview = &done;
    RunPreviewPass(stopped, *maker, [] { return true; });
    DeliverPosted();
    EXPECT_EQ(maker->opens, 3) << "a set stop event handles no record";
    ASSERT_EQ(done.Count(WM_PREVIEW_DONE), 1) << "the end is posted when stopped too";
    EXPECT_EQ(done.messages.back().wParam, job.pass);
}

TEST_F(PreviewTest, RecordWantingAPasswordShowsItsTexts)
{
    auto records = MakeRecords(2, ".locked");
    // Loading records with the ".locked" suffix and showing page 1 makes record 1 a record whose
    // file wants a password.
    Load(records);
    ShowPage(1);
    CWndPreview *cell = preview.GetCell(1);
    EXPECT_EQ(cell->GetRecordIndex(), 1);
    EXPECT_EQ(cell->GetImagePath(), Background());
    EXPECT_EQ(records[1].szThumbPath[0], '\0');
    const QStringList lines = cell->GetTextLines();
    ASSERT_GE(lines.size(), 3);
    // The start text comes from record 1's stStart, 2026-12-14 08:01:05.
    EXPECT_EQ(lines[1], LangText(11102) + ":2026-12-14 08:01:05");
    EXPECT_EQ(lines[2], LangText(10156) + ":01:05");
    // Record 1 is odd, so MakeRecords made it an alarm.
    EXPECT_TRUE(cell->IsAlarm());
}

TEST_F(PreviewTest, ThreeTextLinesWithoutAlarmTypes)
{
    auto records = MakeRecords(1);
    Load(records);
    ShowPage(1);
    CWndPreview *cell = preview.GetCell(0);
    EXPECT_EQ(cell->GetTextLines().size(), 4);
    // The alarm-type setting is read when the lines are asked for, and it is set back to 1 at once
    // so that later tests see the default.
    WriteIni("VIDEO", "ShowAlarmType", 0);
    const QStringList lines = cell->GetTextLines();
    WriteIni("VIDEO", "ShowAlarmType", 1);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], LangText(10154) + ":" + LangText(10161));
    const QRect text = cell->GetTextArea();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The text area is split into equal rows; a 90-pixel area gives rows 30 pixels high at
        // offsets 0, 30 and 60.
        EXPECT_EQ(cell->GetLineRect(i, 3).height(), text.height() / 3);
        EXPECT_EQ(cell->GetLineRect(i, 3).top(), text.top() + i * (text.height() / 3));
    }
}

// However small the cell, its lines never run into each other: the font
// shrinks to fit them, and the text takes more of a small cell. Down to the
// cells of the least screen (800 x 500) every line shows whole in both
// languages (Chinese text in the fonts that stand in for its glyphs); below,
// they are cut.
TEST_F(PreviewTest, TextLinesFitTheirRows)
{
    // Lays out a single line of the text in the cell's font, to measure its natural width and its
    // height.
    const auto lineSize = [](const QFont &font, const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return QSizeF(line.naturalTextWidth(), line.height());
    };
    auto records = MakeRecords(1);
    // English (index 1) runs first, then Chinese (index 0); for each, the language file is loaded
    // and the list is loaded again so that the cell's lines are in that language.
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language == 0 ? "Chinese" : "English");
        CSetting::GetInstance()->SetLanguageIndex(language);
        CLanguage::GetInstance()->Load(CSetting::GetInstance()->GetLanguageFilePath(language));
        Load(records);
        ShowPage(1);
        CWndPreview *cell = preview.GetCell(0);
        const QStringList lines = cell->GetTextLines();
        ASSERT_EQ(lines.size(), 4);
        const struct {
            QSize size;
            bool whole;
        } cases[] = {{{300, 260}, true}, {{190, 170}, true}, {{160, 150}, true},
                     {{150, 110}, true}, {{143, 90}, true},  {{125, 80}, false}};
        for (const auto &c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
            cell->resize(c.size);
            const QFont font = cell->GetTextFont();
            // The picture keeps at least two fifths of the cell's height; at 150 x 110 that is 44
            // pixels.
            EXPECT_GE(cell->GetFrameArea().height(), c.size.height() * 2 / 5)
                << "the picture stays";
            for (int i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE(lines[i].toStdString());
                const QRect row = cell->GetLineRect(i, static_cast<int>(lines.size()));
                const QSizeF size = lineSize(font, lines[i]);
                EXPECT_LE(size.height(), row.height());
                // A line may only be cut in width, never in height, and only in the cases that are
                // not marked whole.
                if (c.whole) {
                    EXPECT_LE(size.width(), row.width());
                }
            }
        }
    }
}

TEST_F(PreviewTest, CellClicks)
{
    auto records = MakeRecords(3);
    // With three records, cells 3 to 7 show the background and have no record.
    Load(records);
    ShowPage(1);
    // Double click on a background cell: selected, nothing played.
    QTest::mouseDClick(preview.GetCell(5), Qt::LeftButton, {}, QPoint(5, 5));
    DeliverPosted();
    EXPECT_EQ(preview.GetSelectedCell(), 5);
    EXPECT_TRUE(preview.GetCell(5)->IsSelected());
    EXPECT_FALSE(preview.GetCell(0)->IsSelected());
    EXPECT_EQ(mainWindow.Count(WM_PREVIEW_PLAY) + mainWindow.Count(WM_SELECT_TAB), 0);

    // Right click on a background cell's picture: the record menu with -1.
    QTest::mouseClick(preview.GetCell(6)->GetPictureWindow(), Qt::RightButton, {}, QPoint(5, 5));
    DeliverPosted();
    ASSERT_EQ(mainWindow.Count(WM_RECORD_MENU), 1);
    EXPECT_EQ(static_cast<int>(mainWindow.messages.back().wParam), -1);

    // Double click on record 2's picture plays it.
    mainWindow.messages.clear();
    QTest::mouseDClick(preview.GetCell(2)->GetPictureWindow(), Qt::LeftButton, {}, QPoint(5, 5));
    DeliverPosted();
    EXPECT_EQ(preview.GetSelectedCell(), 2);
    ASSERT_EQ(mainWindow.Count(WM_PREVIEW_PLAY), 1);
    ASSERT_EQ(mainWindow.Count(WM_SELECT_TAB), 1);
    for (const RecordedMessage &m : mainWindow.messages) {
        if (m.message == WM_PREVIEW_PLAY) {
            // lParam carries the record index (2), and the tab message asks for the video tab.
            EXPECT_EQ(m.wParam, CDlgPreview::kPlayParam);
            EXPECT_EQ(m.lParam, 2);
        } else if (m.message == WM_SELECT_TAB) {
            EXPECT_EQ(m.wParam, CDlgPreview::kVideoTab);
        }
    }
}
} // namespace
