// The channel record bars and the template curves.
#include "MessageRecorder.h"
#include "PlaybackTestEnv.h"
#include "corvane/curves/WndChannelRecord.h"
#include "corvane/curves/WndCurveTemplate.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndPickerSlider.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{

// Builds a SYSTEMTIME from a date and a time of day. Every other field, such as day of week and
// milliseconds, stays zero from the value-initialisation.
SYSTEMTIME Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    return st;
}

// Builds one record group that starts at start and lasts seconds, stored in milliseconds (600 s
// becomes 600000), with the given alarm flag and channel list. nCount keeps the full list size,
// but only the first 16 channels are copied into nChannel.
FileGroupEx Record(const SYSTEMTIME &start, int seconds, int alarm, std::vector<int> channels)
{
    FileGroupEx record{};
    record.group.stStart = start;
    record.group.nDuration = seconds * 1000;
    record.group.nAlarm = alarm;
    record.group.nCount = static_cast<int>(channels.size());
    // The bound of 16 keeps writes inside nChannel. For a three-entry list such as {16, -1, 3},
    // slots 3 to 15 stay 0.
    for (size_t i = 0; i < channels.size() && i < 16; ++i)
        record.group.nChannel[i] = channels[i];
    return record;
}

// Test subclass that exposes the protected double-click handler and adds a load helper that also
// delivers the posted event.
class Bars : public CWndChannelRecord
{
public:
    using CWndChannelRecord::OnDblClkTime;

    // The rows' load finishes with an event to the window.
    void LoadAndSettle(const std::vector<FileGroupEx> &list)
    {
        LoadFileList(list);
        // Delivers the events posted to this window so the rows are filled before the test reads
        // them.
        QCoreApplication::sendPostedEvents(this);
    }
};

// Returns the cells of a row as (start, end) pairs in seconds of the day, in the row's own order.
std::vector<std::pair<int, int>> Spans(CDrawColorCell &row)
{
    std::vector<std::pair<int, int>> spans;
    for (const ColorCell &cell : row.GetCells())
        spans.emplace_back(cell.start, cell.end);
    return spans;
}

// Gives the window a fixed 800 x 200 size and waits until it is exposed, so grab() and the plot
// area reflect a real layout. On failure, ASSERT_TRUE returns only from this helper, not from the
// test.
void ShowWindow(QWidget &w)
{
    w.resize(800, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

} // namespace

TEST(WndChannelRecord, TwoRecordsShowGreenAndRedBars)
{
    Bars w;
    // Constructing the window registers it as the instance that GetInstance returns.
    EXPECT_EQ(CWndChannelRecord::GetInstance(), &w);
    ShowWindow(w);
    const std::vector<FileGroupEx> list = {
        Record(Date(2024, 5, 1, 8, 0, 0), 600, 0, {0, 1}),
        Record(Date(2024, 5, 1, 9, 0, 0), 300, 1, {0, 1}),
    };
    // The list is handed over by pointer and then copied back out; the load works on that copy.
    w.SetFileList(&list);
    w.LoadAndSettle(w.CopyFileList());
    for (CDrawColorCell *row : {&w.GetAllFilesRow(), &w.GetChannelRow(0), &w.GetChannelRow(1)})
        EXPECT_EQ(Spans(*row), (std::vector<std::pair<int, int>>{{28800, 29400}, {32400, 32700}}));
    EXPECT_TRUE(w.GetChannelRow(2).IsEmpty());
    // Here the rows' date equals the start of the first record.
    EXPECT_EQ(FormatDateTime(w.GetRowsDate()).toStdString(), "2024-05-01 08:00:00");

    // 08:00..11:00 over the plot: the all-files row, then channel rows 1 to 4.
    w.SetVisibleRange(28800, 39600);
    const QImage image = w.grab().toImage();
    const RECT &plot = w.GetAreas().plot;
    const double rowHeight = (plot.bottom - plot.top) / 5.0;
    const auto xAt = [&](int second) {
        // Maps a second of the day to an x pixel. The visible 10800 s (08:00 to 11:00) span the
        // plot width, so 29100 lands 300/10800 of the way across. Integer division truncates.
        return plot.left + (second - 28800) * (plot.right - plot.left) / 10800;
    };
    const QColor green(123, 201, 66), red(251, 20, 10);
    // Rows 0 to 2 are the all-files row and channels 0 and 1. Each sample is taken at the vertical
    // middle of its row.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const int y = static_cast<int>(plot.top + (row + 0.5) * rowHeight);
        // 29100 is the middle of the first record (28800..29400, alarm 0), and 32550 lies inside
        // the alarm record (32400..32700). 30000 falls between the two, so it must not be green.
        EXPECT_EQ(image.pixelColor(xAt(29100), y), green);
        EXPECT_EQ(image.pixelColor(xAt(32550), y), red);
        EXPECT_NE(image.pixelColor(xAt(30000), y), green);
    }
    // Row index 3 is GetChannelRow(2), labelled CH3, because the all-files row comes first; no
    // record names that channel.
    const int row3 = static_cast<int>(plot.top + 3.5 * rowHeight);
    EXPECT_NE(image.pixelColor(xAt(29100), row3), green) << "channel 3 holds nothing";
}

TEST(WndChannelRecord, ChannelsOutsideTheRowsGoToTheAllFilesRowOnly)
{
    Bars w;
    // Channel 16 lies past rows 0 to 15 and -1 lies before them. Only channel 3 gets its own span,
    // while the all-files row still gets the record.
    std::vector<FileGroupEx> list = {Record(Date(2024, 5, 1, 1), 60, 0, {16, -1, 3})};
    // With nCount 40, the load reads just the 16 entries nChannel holds. Record left entries 3 to
    // 15 at 0, so channel 0 collects 13 cells.
    list[0].group.nCount = 40; // taken as 16: the unused numbers are 0
    w.LoadAndSettle(list);
    EXPECT_EQ(w.GetAllFilesRow().GetCells().size(), 1u);
    EXPECT_EQ(w.GetChannelRow(3).GetCells().size(), 1u);
    EXPECT_EQ(w.GetChannelRow(0).GetCells().size(), 13u) << "the 13 zero entries";
    for (int c : {1, 2, 15})
        EXPECT_TRUE(w.GetChannelRow(c).IsEmpty()) << c;
    // With a negative count, no channels are read. The record still reaches the all-files row but
    // no channel row. Clear() runs first so the earlier cells do not remain.
    list[0].group.nCount = -3;
    w.Clear();
    w.LoadAndSettle(list);
    EXPECT_EQ(w.GetAllFilesRow().GetCells().size(), 1u);
    EXPECT_TRUE(w.GetChannelRow(3).IsEmpty());
}

TEST(WndChannelRecord, RowCountFollowsTheHighestChannelWithSpans)
{
    // Each case gives one record's channels, the row count expected afterwards, and whether the
    // vertical bar shows. The count is at least 4 and otherwise one past the highest channel:
    // {0,7} gives 8, {9} gives 10, {15,2} gives 16. Here only the 4-row case has no bar.
    const struct {
        std::vector<int> channels;
        int rows;
        bool bar;
    } cases[] = {
        {{0, 1}, 4, false},
        {{0, 7}, 8, true},
        {{9}, 10, true},
        {{15, 2}, 16, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        Bars w;
        w.LoadAndSettle({Record(Date(2024, 5, 1, 8), 60, 0, c.channels)});
        EXPECT_EQ(w.GetRowCount(), c.rows);
        EXPECT_EQ(w.IsVerticalBarShown(), c.bar);
        // The row bar's range ends at the row count. The last row is labelled CH followed by the
        // 1-based row count.
        EXPECT_EQ(w.GetRowBar()->GetRangeMax(), c.rows);
        EXPECT_EQ(w.GetChannelRow(c.rows - 1).GetLabel().toStdString(),
                  "CH" + std::to_string(c.rows));
    }
    Bars w;
    // Both 40 and 0 leave the count at 16.
    w.SetRowCount(40);
    EXPECT_EQ(w.GetRowCount(), 16);
    w.SetRowCount(0);
    EXPECT_EQ(w.GetRowCount(), 16);
    // Slider position 14 with 16 rows: the first row is limited so four rows stay visible, 16 - 4
    // = 12.
    SendWndMessage(&w, WM_SLIDER_POS, CWndCurveBase::kRowBarId, 14);
    EXPECT_EQ(w.GetFirstRow(), 12) << "the end of the bar shows the last four rows";
    SendWndMessage(&w, WM_SLIDER_POS, CWndCurveBase::kRowBarId, 5);
    EXPECT_EQ(w.GetFirstRow(), 5);
    // Shrinking to 6 rows pulls the first row back from 5 to 6 - 4 = 2, so the view stays full.
    w.SetRowCount(6);
    EXPECT_EQ(w.GetFirstRow(), 2);
}

TEST(WndChannelRecord, DoubleClickPostsTheFullLocalTime)
{
    // The recorder is the play target and collects every message posted to it.
    CMessageRecorder view;
    Bars w;
    w.SetPlayTarget(&view);
    w.OnDblClkTime(29100, QPoint());
    // The play request is posted, so events must be processed before the recorder can hold it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.messages.empty()) << "nothing loaded, nothing to play";

    const struct {
        SYSTEMTIME day;
    } cases[] = {{Date(2024, 5, 1)}, {Date(2040, 3, 1)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.wYear);
        w.Clear();
        w.LoadAndSettle({Record(Date(c.day.wYear, c.day.wMonth, c.day.wDay, 8), 600, 0, {0})});
        view.messages.clear();
        // Second 29100 of the day is 08:05:00, five minutes into the 600 s record that starts at
        // 08:00.
        w.OnDblClkTime(29100, QPoint());
        QCoreApplication::processEvents();
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].message, WM_PLAY_AT_TIME);
        EXPECT_EQ(view.messages[0].wParam, 1034u);
        SYSTEMTIME at = c.day;
        at.wHour = 8;
        at.wMinute = 5;
        // lParam carries the full local date and time of that second, not just the second of the
        // day.
        EXPECT_EQ(view.messages[0].lParam, SystemTimeToTime64(at, true));
    }
    // messages[0] here comes from the last case, 2040-03-01 08:05, which must exceed 2^31.
    EXPECT_GT(view.messages[0].lParam, INT64{1} << 31);
}

TEST(WndChannelRecord, DoubleClickOnThePlotReachesThePlayer)
{
    CMessageRecorder view;
    Bars w;
    w.SetPlayTarget(&view);
    ShowWindow(w);
    w.LoadAndSettle({Record(Date(2024, 5, 1, 8), 600, 0, {0})});
    const RECT &plot = w.GetAreas().plot;
    // The first click lands inside the plot. The second, at y = 2, is above the plot and must not
    // play.
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(plot.left + 100, plot.top + 5));
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(plot.left + 100, 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(view.Count(WM_PLAY_AT_TIME), 1) << "only the click on the plot plays";
    // The played time is midnight of the record's day plus the cursor second held by the time
    // scale.
    EXPECT_EQ(view.messages[0].lParam,
              SystemTimeToTime64(Date(2024, 5, 1), true) + w.GetTimeScale().GetCursor());
}

TEST(WndChannelRecord, LoadingOnAWorkerWhilePainting)
{
    Bars w;
    ShowWindow(w);
    std::vector<FileGroupEx> list;
    for (int i = 0; i < 50; ++i)
        list.push_back(Record(Date(2024, 5, 1, i % 24, i % 60), 300, i % 2, {i % 16, 5}));
    w.SetFileList(&list);
    // The copy is made here, so the worker thread only calls LoadFileList.
    const std::vector<FileGroupEx> copy = w.CopyFileList(); // on the UI thread
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // 20 rounds of 50 records. The loads add cells rather than replace them, so the all-files
        // row is expected to end with 1000 cells.
        for (int round = 0; round < 20; ++round)
            w.LoadFileList(copy);
        done = true;
    });
    // The UI thread keeps painting and processing events while the worker loads, so the two
    // overlap.
    while (!done) {
        w.grab();
        QCoreApplication::processEvents();
    }
    worker.join();
    // Delivers the posted events from the last loads before the rows are read.
    QCoreApplication::sendPostedEvents(&w);
    EXPECT_EQ(w.GetAllFilesRow().GetCells().size(), 1000u);
    // i % 16 covers channels 0 to 15, so the row count reaches its 16-row limit.
    EXPECT_EQ(w.GetRowCount(), 16);
}

namespace
{

// The runs of one colour down the column at x between top and bottom: the
// rows the bars drew there.
std::vector<std::pair<int, int>> ColourRuns(const QImage &shot, int x, int top, int bottom)
{
    // A new run starts at top and wherever a pixel differs from the one above it; otherwise the
    // current run grows by one line. At y == top the list is empty, so line y - 1 is never read.
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        if (runs.empty() || shot.pixel(x, y) != shot.pixel(x, y - 1))
            runs.emplace_back(y, y + 1);
        else
            runs.back().second = y + 1;
    }
    return runs;
}

// The bands of lines between top and bottom that hold dark text pixels
// between the columns left and right.
std::vector<std::pair<int, int>> InkBands(const QImage &shot, int left, int right, int top,
                                          int bottom)
{
    // A line counts as ink when any pixel between left and right has a gray level under 100.
    // Consecutive ink lines join into one band.
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) < 100;
        if (ink && !inBand)
            bands.emplace_back(y, y + 1);
        else if (ink)
            bands.back().second = y + 1;
        inBand = ink;
    }
    return bands;
}

} // namespace

TEST(WndChannelRecord, RowLabelsStandApartInEitherLanguage)
{
    // The least window (800 x 500) leaves a file panel of 798 x 439 under
    // the top bar and a fifth of it to the bars; 130 is the normal window's.
    const struct {
        int height;
        int rows; // at least
    } sizes[] = {{87, 2}, {130, 5}};
    const struct {
        int index;
        const char *file;
    } languages[] = {{1, "english"}, {2, "chinese"}};
    for (const auto &language : languages) {
        // Each language is selected in the settings, the settings are reloaded, and its text file
        // is loaded before any window is built.
        WriteIni("LANGUAGE", "LANG", language.index);
        ReloadSettings();
        CLanguage::GetInstance()->Load(QStringLiteral(CORVANE_SOURCE_DIR) +
                                       "/src/corvane/res/language/" + language.file);
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::string(language.file) + ", " + std::to_string(size.height) + " px");
            // A fresh window per size, built after the language switch, so its labels use that
            // language's text.
            Bars w;
            w.resize(792, size.height);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            w.LoadAndSettle({Record(Date(2024, 5, 1, 8), 600, 0, {0, 1, 2, 3, 4, 5})});
            const QImage shot = w.grab().toImage();
            const RECT &plot = w.GetAreas().plot;
            // Left of the spans, each row shows its own fill.
            const auto rows = ColourRuns(shot, plot.left + 4, plot.top, plot.bottom);
            // Labels are searched from x = 2 up to 2 px left of the plot, and 3 px beyond its top
            // and bottom, so a label that spills slightly is still counted.
            const auto labels = InkBands(shot, 2, plot.left - 2, plot.top - 3, plot.bottom + 3);
            EXPECT_GE(rows.size(), size_t(size.rows));
            // Equal counts mean each row has its own ink band. Labels that touch would merge into
            // fewer bands.
            ASSERT_EQ(labels.size(), rows.size()) << "a label for each row, none over another";
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_GE(labels[i].second - labels[i].first, 7) << "too small to read";
                // Each label's middle line must fall within its row's fill, allowing one pixel
                // either way.
                const int middle = (labels[i].first + labels[i].second) / 2;
                EXPECT_GE(middle, rows[i].first - 1);
                EXPECT_LE(middle, rows[i].second + 1);
            }
        }
    }
    // Restores English so later tests see the default language.
    WriteIni("LANGUAGE", "LANG", 1);
    ReloadSettings();
    CLanguage::GetInstance()->Load(QStringLiteral(CORVANE_SOURCE_DIR) +
                                   "/src/corvane/res/language/english");
}

TEST(WndCurveTemplate, SeriesStayUntilTheNextTemplates)
{
    CWndCurveTemplate w;
    EXPECT_EQ(w.GetSelectedItem(), 2001);
    w.SetTemplates({});
    w.SelectCurve(4004);
    // Item 4004 selects curve index 6, the index read directly below.
    const auto first = w.GetCurve(CWndCurveTemplate::CurveForItem(4004)).GetPoints();
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first[99].x, 85536);
    EXPECT_LE(first[0].y, 4500);
    EXPECT_LE(first[99].y, first[0].y) << "curve 7 only falls";
    // Switching to another curve and back must give the same 100 points, not a freshly made
    // series.
    w.SelectCurve(4001);
    w.SelectCurve(4004);
    EXPECT_EQ(w.GetCurve(6).GetPoints().size(), 100u);
    const auto again = w.GetCurve(6).GetPoints();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin(),
                           [](auto a, auto b) { return a.x == b.x && a.y == b.y; }));
    // A new SetTemplates call makes a new series, so the points differ from the first.
    w.SetTemplates({});
    const auto next = w.GetCurve(6).GetPoints();
    EXPECT_FALSE(std::equal(first.begin(), first.end(), next.begin(),
                            [](auto a, auto b) { return a.x == b.x && a.y == b.y; }));

    // Items 2004 to 4005 map to curve indices 0 to 7 as listed. Items 2001 and 2002 map to -1,
    // meaning no curve.
    const struct {
        int item, curve;
    } items[] = {{2004, 0}, {2005, 1}, {3001, 1},  {3002, 2}, {4001, 3},
                 {4003, 5}, {4005, 7}, {2001, -1}, {2002, -1}};
    for (const auto &c : items)
        EXPECT_EQ(CWndCurveTemplate::CurveForItem(c.item), c.curve) << c.item;
    EXPECT_EQ(w.GetCurve(1).GetYLabel(9).toStdString(), "44");
    EXPECT_EQ(w.GetCurve(0).GetYLabel(0).toStdString(), "1");
}

TEST(WndCurveTemplate, EventDiagramDay)
{
    CWndCurveTemplate w;
    int y, m, d;
    w.GetFilterDay(&y, &m, &d);
    // Before any templates are set, the filter day's year is 0.
    EXPECT_EQ(y, 0);
    std::vector<EventEntry> events(2);
    events[0].stTime = Date(2024, 5, 2, 10);
    events[1].stTime = Date(2024, 5, 3, 11);
    w.SetTemplates(events);
    w.GetFilterDay(&y, &m, &d);
    EXPECT_EQ(d, 2) << "before a record: the first event's day";
    FileInfo info{};
    info.stStart = Date(2024, 5, 1, 8);
    // After a record start is set, SetTemplates is called again so the filter day follows it. The
    // date is checked as yyyymmdd.
    w.SetFileStart(info);
    w.SetTemplates(events);
    w.GetFilterDay(&y, &m, &d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240501) << "then the opened record's day";
}
