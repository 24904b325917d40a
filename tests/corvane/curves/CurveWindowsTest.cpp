// The curve window base and the speed, I/O and G-sensor windows, offscreen.
#include "corvane/curves/DrawTimeScale.h"
#include "corvane/curves/WndIO.h"
#include "corvane/curves/WndSensor.h"
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndPickerSlider.h"
#include "corvane/widgets/WndSliderEx.h"
#include "platform/profile.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The first stamp of every record made by RecordAt; StampAfter measures from it.
constexpr INT64 kFirstStamp = 5'000'000'000;

// A record on 2024-05-01 starting at the given time, ten minutes long unless durationMs says
// otherwise.
FileInfo RecordAt(int hour, int minute, int second, int durationMs = 600000)
{
    FileInfo info{};
    info.stStart.wYear = 2024;
    info.stStart.wMonth = 5;
    info.stStart.wDay = 1;
    info.stStart.wHour = static_cast<WORD>(hour);
    info.stStart.wMinute = static_cast<WORD>(minute);
    info.stStart.wSecond = static_cast<WORD>(second);
    info.nDuration = durationMs;
    info.llFirstStamp = kFirstStamp;
    return info;
}

// Adds seconds as microseconds, truncated toward zero: 2.5 adds 2'500'000, and negative seconds
// give stamps before the record's start.
INT64 StampAfter(double seconds)
{
    return kFirstStamp + static_cast<INT64>(seconds * 1e6);
}

// RECT right and bottom are exclusive, so width and height are plain differences.
QRect ToQRect(const RECT &rc)
{
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Layout happens on the resize event, which a hidden window gets at its show.
void ShowWindow(QWidget &w)
{
    w.resize(800, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// Counts data draws and collects what was repainted.
template <typename Window> class Probe : public Window
{
public:
    // Counts DrawData calls, so a test can tell whether the data picture was redrawn.
    int dataDraws = 0;
    // Union of every region handed to paintEvent since it was last cleared.
    QRegion painted;

    using Window::GetZoomBoxTimer;
    using Window::OnZoomBoxTimer;

    // Shows the window and waits for its first paint.
    void ShowAndSettle()
    {
        ShowWindow(*this);
        // Waits up to 10 s for the first data draw, then lets pending paints finish so they are
        // not counted after painted is cleared.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dataDraws > 0; }, 10000));
        QCoreApplication::processEvents();
        painted = QRegion();
    }

protected:
    void DrawData(QPainter &p, const RECT &plot, double start, double end) override
    {
        ++dataDraws;
        // Only counts; the base class still draws.
        Window::DrawData(p, plot, start, end);
    }
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        Window::paintEvent(event);
    }
};

void Wheel(QWidget &w, int delta)
{
    // Wheels at the window's middle; 120 is one notch, and a positive delta zooms in.
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

void SendSlider(QWidget &w, UINT message, int id, int pos)
{
    // The slider id goes in WPARAM and the position in the last argument.
    SendWndMessage(&w, message, static_cast<WPARAM>(id), pos);
}

} // namespace

// At 800 by 200 the data area runs 50..760 and ends at 178, the slider strip starts at 188 and the
// time slider spans 1..798 across it. Showing the row bar narrows the data area by 12 px to 748
// and puts the bar at 752.
TEST(WndCurveBase, LayoutOfTheAreas)
{
    CWndCurveBase w;
    ShowWindow(w);
    const auto &a = w.GetAreas();
    EXPECT_EQ(a.data.left, 50);
    EXPECT_EQ(a.data.right, 760);
    EXPECT_EQ(a.data.bottom, 178);
    EXPECT_EQ(a.plot.top, a.scaleStrip.bottom + 4);
    EXPECT_EQ(a.sliderStrip.top, 188);
    EXPECT_EQ(w.GetTimeSlider()->geometry(), QRect(1, 188, 798, 10));
    EXPECT_FALSE(w.GetRowBar()->isVisibleTo(&w));

    w.ShowVerticalBar(TRUE);
    EXPECT_EQ(w.GetAreas().data.right, 748);
    EXPECT_EQ(w.GetRowBar()->geometry().left(), 752);
    EXPECT_TRUE(w.GetRowBar()->isVisibleTo(&w));
}

// The cursor's time text ends above the scale's labels, wherever the cursor
// stands.
TEST(WndCurveBase, CursorTimeStaysClearOfTheScaleLabels)
{
    // Clicks near the data area's left end, middle and right end; the cursor text is rebuilt from
    // the label area's bottom with its font's line height and checked against each scale label's
    // text line.
    CWndCurveBase w;
    ShowWindow(w);
    const auto &a = w.GetAreas();
    const QFontMetrics scaleMetrics(CDrawTimeScale::LabelFont());
    const TimeScaleLayout layout = w.GetTimeScale().Layout(a.scaleStrip, scaleMetrics);
    ASSERT_FALSE(layout.labels.empty());
    for (const int x : {60, 404, 755}) {
        SCOPED_TRACE(x);
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(x, 100));
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(x, 100));
        // The text stands on the label area's bottom.
        const RECT label = w.GetLabelArea();
        const QRect text(label.left, label.bottom - QFontMetrics(CreateUiFont(12, 400)).height(),
                         label.right - label.left, QFontMetrics(CreateUiFont(12, 400)).height());
        for (const TimeScaleLayout::Label &l : layout.labels) {
            const QRect scaleText(l.rect.left, l.rect.bottom - scaleMetrics.height(),
                                  l.rect.right - l.rect.left, scaleMetrics.height());
            EXPECT_FALSE(text.intersects(scaleText)) << l.text.toStdString();
        }
    }
}

TEST(WndCurveBase, WheelZoomShowsTheBoxUntilItsTimer)
{
    Probe<CWndCurveBase> w;
    w.resize(800, 200);
    Wheel(w, 120);
    // One notch gives a half-day window, so the thumb covers 0.5 of the slider and the position,
    // 43200, marks the window's end.
    EXPECT_EQ(w.GetTimeScale().GetStep(), 6);
    EXPECT_TRUE(w.IsZoomBoxShown());
    EXPECT_TRUE(w.GetZoomBoxTimer().isActive());
    EXPECT_EQ(w.GetZoomBoxTimer().interval(), 500);
    EXPECT_NEAR(w.GetTimeSlider()->GetThumbRatio(), 0.5, 1e-9);
    EXPECT_EQ(w.GetTimeSlider()->GetPos(), 43200);
    w.OnZoomBoxTimer();
    EXPECT_FALSE(w.IsZoomBoxShown());

    // Beyond the last step the window stays, the box still shows.
    for (int i = 0; i < 8; ++i)
        Wheel(w, 120);
    // Six of the eight notches reach step 0 and the rest leave it there; after the timer hides the
    // box, one more notch keeps the start but shows the box again, and one notch out goes to step
    // 1.
    EXPECT_EQ(w.GetTimeScale().GetStep(), 0);
    const double start = w.GetTimeScale().GetStart();
    w.OnZoomBoxTimer();
    Wheel(w, 120);
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetStart(), start);
    EXPECT_TRUE(w.IsZoomBoxShown());
    Wheel(w, -120);
    EXPECT_EQ(w.GetTimeScale().GetStep(), 1);
}

TEST(WndCurveBase, TimeSliderMarksTheEndOfTheWindow)
{
    CWndCurveBase w;
    w.resize(800, 200);
    // The slider's position is the window's end, 39600 here.
    w.SetVisibleRange(36000, 39600);
    EXPECT_EQ(w.GetTimeSlider()->GetPos(), 39600);
    SendSlider(w, WM_SLIDER_DRAG, CWndCurveBase::kTimeSliderId, 50000);
    // A drag to 50000 keeps the 3600 s width ending there: 46400..50000.
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetStart(), 46400);
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetEnd(), 50000);
    SendSlider(w, WM_SLIDER_POS, CWndCurveBase::kTimeSliderId, 85536); // 99 %
    // A position near the day's end lands the window against it, 82800..86400.
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetStart(), 86400 - 3600);
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetEnd(), 86400);
    // The row bar's drag is not the time slider's.
    SendSlider(w, WM_SLIDER_DRAG, CWndCurveBase::kRowBarId, 100);
    // A message with the row bar's id leaves the time window alone.
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetEnd(), 86400);
}

TEST(WndCurveBase, PressInTheDataMovesTheCursor)
{
    CWndCurveBase w;
    ShowWindow(w);
    // The data area spans 50..760: 710 px (709 on the axis) for the day.
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(404, 100));
    EXPECT_EQ(w.GetCursorX(), 404);
    // 404 is 354 of the 709 px in: 354 / 709 × 86400 = 43139.6, kept as 43139 s, 11:58:59. The
    // cursor area starts 7 px left of the cursor and the text area at 324.
    EXPECT_EQ(w.GetTimeScale().GetCursor(), 43139);
    EXPECT_EQ(w.GetShownTimeText().toStdString(), "11:58:59");
    EXPECT_EQ(w.GetCursorArea().left, 397);
    EXPECT_EQ(w.GetLabelArea().left, 324);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(404, 100));

    // Moves the cursor's time without a press, so the next press has new text to show.
    w.GetTimeScale().SetCursor(60);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100)); // left margin
    EXPECT_EQ(w.GetCursorX(), 404) << "outside the data area the cursor stays";
    EXPECT_EQ(w.GetShownTimeText().toStdString(), "00:01:00") << "but the text is refreshed";
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));

    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(755, 100));
    // At 755 the text would pass the window's right edge and is held to end at 799.
    EXPECT_EQ(w.GetLabelArea().right, 799) << "a label near the edge is shifted inside";
}

// Until the user puts the cursor into the data no time is shown (it would
// read second 0 over the first axis label); from then on it follows the
// cursor and the record's date.
TEST(WndCurveBase, TimeTextWaitsForTheCursor)
{
    CWndSpeedCurve w;
    ShowWindow(w);
    FileInfo info = RecordAt(8, 0, 0);
    w.SetFileStart(info);
    // A record start alone shows no time yet.
    EXPECT_TRUE(w.GetShownTimeText().isEmpty());
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100)); // left margin
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
    EXPECT_TRUE(w.GetShownTimeText().isEmpty()) << "a press beside the data places no cursor";

    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(404, 100));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(404, 100));
    const std::string time = w.GetTimeScale().GetCursorText().toStdString();
    // The text is the record's date, then the cursor's time; a new start on another day changes
    // only the date.
    EXPECT_EQ(w.GetShownTimeText().toStdString(), "2024-05-01 " + time);
    info.stStart.wDay = 2;
    w.SetFileStart(info);
    EXPECT_EQ(w.GetShownTimeText().toStdString(), "2024-05-02 " + time);
}

TEST(WndCurveBase, CursorDragRepaintsOnlyItsAreas)
{
    Probe<CWndSpeedCurve> w;
    w.ShowAndSettle();
    // Data draws so far; a cursor move must not add to them.
    const int draws = w.dataDraws;
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.painted.isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    // Drops the paint from the press itself, so only the move's repaint is checked.
    w.painted = QRegion();
    // The move may repaint where the cursor and its text were before and where they go after.
    QRegion allowed = QRegion(ToQRect(w.GetCursorArea())) + ToQRect(w.GetLabelArea());

    QTest::mouseMove(&w, QPoint(300, 100));
    allowed += ToQRect(w.GetCursorArea());
    allowed += ToQRect(w.GetLabelArea());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.painted.isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    // Nothing outside those areas was repainted.
    EXPECT_TRUE(w.painted.subtracted(allowed).isEmpty());
    EXPECT_EQ(w.dataDraws, draws) << "the data picture is not redrawn for a cursor move";
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
}

TEST(WndSpeedCurve, RangeGrowsForFastSamplesAndClearRestoresIt)
{
    CWndSpeedCurve w;
    w.resize(800, 200);
    w.SetFileStart(RecordAt(8, 0, 0));
    const struct {
        unsigned speed;
        double maximum;
        const char *labels;
    } cases[] = {
        {100, 150, "0 30 60 90 120"},   {151, 200, "0 40 80 120 160"},
        {120, 200, "0 40 80 120 160"},  {250, 250, "0 50 100 150 200"},
        {201, 250, "0 50 100 150 200"}, {160, 200, "0 40 80 120 160"},
    };
    // Each sample is one second after the last from 08:00:00, so the points sit at 28800, 28801
    // and on.
    double second = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        w.AddSample(StampAfter(second++), c.speed);
        // The five labels run from 0 in fifths of the maximum: 150 gives steps of 30, 200 of 40
        // and 250 of 50.
        EXPECT_DOUBLE_EQ(w.GetCurve().GetYMax(), c.maximum);
        QStringList labels;
        for (int i = 0; i < 5; ++i)
            labels << w.GetCurve().GetYLabel(i);
        EXPECT_EQ(labels.join(' ').toStdString(), c.labels);
    }
    const auto points = w.GetCurve().GetPoints();
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[1].x, 28801);
    EXPECT_EQ(points[1].y, 151);

    // Keeps 28800 to 28802, three points; Clear then empties the curve and puts back the 150
    // maximum.
    w.RemoveAfter(28802);
    EXPECT_EQ(w.GetCurve().GetPoints().size(), 3u);
    w.Clear();
    EXPECT_TRUE(w.GetCurve().GetPoints().empty());
    EXPECT_DOUBLE_EQ(w.GetCurve().GetYMax(), 150);
    EXPECT_EQ(w.GetCurve().GetYLabel(4).toStdString(), "120");

    // Unit 2 titles the curve mph and unit 1 km/h.
    w.SetSpeedUnit(2);
    EXPECT_EQ(w.GetCurve().GetTitle().toStdString(), "mph");
    w.SetSpeedUnit(1);
    EXPECT_EQ(w.GetCurve().GetTitle().toStdString(), "km/h");
}

TEST(WndSpeedCurve, FileStartShowsTheRecordsHour)
{
    CWndSpeedCurve w;
    w.resize(800, 200);
    // A 40-minute record at 08:00 shows 28800..32400, its hour at step 3.
    w.SetFileStart(RecordAt(8, 0, 0, 40 * 60 * 1000));
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetStart(), 28800);
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetEnd(), 32400);
    EXPECT_EQ(w.GetTimeScale().GetStepLabel().toStdString(), "1H");
    EXPECT_TRUE(w.GetShownTimeText().isEmpty()) << "no time before there is a cursor";
    // With SeekGraphs off the window stays where it is.
    const std::string mapTypes = CSetting::GetMapTypeIniPath().toStdString();
    // SeekGraphs is off in the map-type settings file only for the next call and set back straight
    // after, so later tests see it on.
    WritePrivateProfileIntA("CONFIG", "SeekGraphs", 0, mapTypes.c_str());
    w.SetFileStart(RecordAt(15, 0, 0));
    WritePrivateProfileIntA("CONFIG", "SeekGraphs", 1, mapTypes.c_str());
    EXPECT_DOUBLE_EQ(w.GetTimeScale().GetStart(), 28800);

    w.UpdateTimeAxis();
    // From a 15:00 start, -60000 s is 54000 - 60000 = -6000; the point keeps that negative second.
    w.AddSample(StampAfter(-60000), 50); // before the day: left of every window
    EXPECT_EQ(w.GetCurve().GetPoints().front().x, 15 * 3600 - 60000);
}

TEST(WndIO, NamesSetRowsLabelsAndRowBar)
{
    // Names IN1 to IN16, the third filled with 20 'A' bytes; nCount is set per call.
    const auto names = [](int count) {
        IOName n{};
        for (int i = 0; i < 16; ++i)
            snprintf(n.szName[i], sizeof n.szName[i], "IN%d", i + 1);
        memset(n.szName[2], 'A', sizeof n.szName[2]); // 20 bytes without an end
        n.nCount = count;
        return n;
    };
    CWndIO w;
    w.resize(800, 200);
    // Before any names the window has 4 rows labelled I/O_1 onward.
    EXPECT_EQ(w.GetRowCount(), 4);
    EXPECT_EQ(w.GetRow(0).GetLabel().toStdString(), "I/O_1");

    w.SetIONames(names(3));
    EXPECT_EQ(w.GetRowCount(), 3);
    EXPECT_FALSE(w.IsVerticalBarShown());
    EXPECT_EQ(w.GetRow(0).GetLabel().toStdString(), "IN1");
    // The unterminated name is read as exactly its 20 bytes.
    EXPECT_EQ(w.GetRow(2).GetLabel().toStdString(), std::string(20, 'A'));
    // Row 3 keeps its default label, since only 3 names were given.
    EXPECT_EQ(w.GetRow(3).GetLabel().toStdString(), "I/O_4");

    for (int count : {16, 20}) {
        SCOPED_TRACE(count);
        w.SetIONames(names(count));
        // Counts above 16 are held at 16 rows, and the row bar appears.
        EXPECT_EQ(w.GetRowCount(), 16);
        EXPECT_TRUE(w.IsVerticalBarShown());
        EXPECT_EQ(w.GetRowBar()->GetRangeMax(), 24);
        // 4 of the 16 rows show at once, a quarter.
        EXPECT_DOUBLE_EQ(w.GetRowBar()->GetThumbRatio(), 0.25);
        EXPECT_EQ(w.GetRow(15).GetLabel().toStdString(), "IN16");
        SendSlider(w, WM_SLIDER_POS, CWndCurveBase::kRowBarId, 20);
        // Position 20 is past the last page, so the first row stops at 16 - 4 = 12.
        EXPECT_EQ(w.GetFirstRow(), 12) << "rows 13 to 16 are the last page";
        SendSlider(w, WM_SLIDER_POS, CWndCurveBase::kRowBarId, 5);
        EXPECT_EQ(w.GetFirstRow(), 5);
    }
    w.SetIONames(names(0));
    // A count of 0 leaves the 16 rows as they were.
    EXPECT_EQ(w.GetRowCount(), 16);
    w.SetIONames(names(2));
    EXPECT_EQ(w.GetFirstRow(), 0) << "a shorter list starts at its first row";
}

TEST(WndIO, StatusByteGivesOnePointPerInput)
{
    CWndIO w;
    w.SetFileStart(RecordAt(8, 0, 0));
    // 0x05 sets bits 0 and 2, so rows 0 and 2 get state 1 and the other six of the first eight
    // state 0; 08:00:02.5 is kept as second 28802.
    w.AddStatusSample(StampAfter(2.5), 0x05);
    w.AddStatusSample(StampAfter(-100000), 0xFF); // before the day: not placeable
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        const auto &points = w.GetRow(row).GetPoints();
        // One status byte feeds only the first eight rows.
        if (row >= 8) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].second, 28802u);
        EXPECT_EQ(points[0].state, (row == 0 || row == 2) ? 1 : 0);
    }
    // RemoveAfter(28801) drops the 28802 point.
    w.RemoveAfter(28801);
    EXPECT_TRUE(w.GetRow(0).GetPoints().empty());
    w.ShowWholeDay();
    // After ShowWholeDay row 5's range ends at 86400.
    EXPECT_EQ(w.GetRow(5).GetRangeMax(), 86400u);
}

// Stamps run 10 to 13: the run 5, 5, 5 keeps its first (11) and last (13) point; after 0 the run
// 1, 1, 1 keeps only its last; 0, 3, 0, 3 keeps all four.
TEST(WndSensor, ThinningKeepsTheEndsOfFlatRuns)
{
    const struct {
        int values[4];
        std::vector<std::pair<int, int>> kept;
    } cases[] = {
        {{0, 5, 5, 5}, {{10, 0}, {11, 5}, {13, 5}}},
        {{0, 1, 1, 1}, {{10, 0}, {13, 1}}},
        {{0, 3, 0, 3}, {{10, 0}, {11, 3}, {12, 0}, {13, 3}}},
    };
    for (const auto &c : cases) {
        std::vector<CurvePoint> list;
        for (int i = 0; i < 4; ++i)
            CWndSensor::AppendPoint(list, {10 + i, c.values[i]});
        std::vector<std::pair<int, int>> got;
        for (const CurvePoint &p : list)
            got.emplace_back(p.x, p.y);
        EXPECT_EQ(got, c.kept);
    }
    std::vector<CurvePoint> list{{10, 0}, {12, 8}};
    // Stamps 11 and 12 are not later than the last, 12, so neither is added.
    CWndSensor::AppendPoint(list, {11, 50});
    CWndSensor::AppendPoint(list, {12, 50});
    EXPECT_EQ(list.size(), 2u) << "a stamp not later than the last is dropped";
}

TEST(WndSensor, AxisLineWalksFromTheNewestPoint)
{
    const RECT plot{0, 0, 100, 40}; // middle 20; 1024 is 10 px
    const std::vector<CurvePoint> list{{10, 0}, {40, 1024}, {60, 0}, {90, -1024}};
    // Over 0..100 s a second is a pixel; the line goes from the newest point back to the oldest,
    // with values rising from the middle 20.
    EXPECT_EQ(CWndSensor::AxisLine(list, plot, 0, 100),
              QPolygon({QPoint(90, 30), QPoint(60, 20), QPoint(40, 10), QPoint(10, 20)}));
    // Later points skipped: a level line from the right edge; the earlier one
    // leads to the left edge.
    EXPECT_EQ(CWndSensor::AxisLine(list, plot, 20, 70),
              QPolygon({QPoint(100, 20), QPoint(80, 20), QPoint(40, 10), QPoint(0, 20)}));
    // Window 20..70 is 2 px per second, so 60 lands at 80 and 40 at 40. With no point inside
    // 45..55 the line is level across the width at the earlier point's value, 40's 1024.
    EXPECT_EQ(CWndSensor::AxisLine(list, plot, 45, 55), QPolygon({QPoint(100, 10), QPoint(0, 10)}));
    // Past every point the walk gives no line of two points.
    EXPECT_TRUE(CWndSensor::AxisLine(list, plot, 95, 99).size() < 2);
}

TEST(WndSensor, SamplesOfTheNextDayOpenAGroupThatIsNotDrawn)
{
    // The window shows the day's last 300 s and the record starts at 23:58:00, second 86280.
    CWndSensor w;
    w.resize(800, 200);
    w.SetVisibleRange(86400 - 300, 86400);
    w.SetFileStart(RecordAt(23, 58, 0));
    const auto plotHasColour = [&w](QColor colour) {
        const QImage image = w.grab().toImage();
        const RECT &plot = w.GetAreas().plot;
        for (int y = plot.top; y < plot.bottom; ++y)
            for (int x = plot.left; x < plot.right; ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const QColor x(20, 20, 230);
    w.AddSample(StampAfter(130), 1024, 0, 0); // 00:00:10 of the next day
    w.AddSample(StampAfter(131), 0, 0, 0);
    // Next-day samples form a group offset by 86400 s, which is not drawn: the checked colour
    // never appears in the plot.
    ASSERT_EQ(w.GetGroups().size(), 1u);
    EXPECT_EQ(w.GetGroups()[0].dayOffset, 86400);
    EXPECT_FALSE(plotHasColour(x));

    w.AddSample(StampAfter(10), 1024, 0, 0); // 23:58:10 of the start day
    w.AddSample(StampAfter(20), -1024, 0, 0);
    // Start-day samples open a second group with no offset, and this one is drawn.
    ASSERT_EQ(w.GetGroups().size(), 2u);
    EXPECT_EQ(w.GetGroups()[1].dayOffset, 0);
    // The newest start-day sample, 20 s in, is second 86300.
    EXPECT_EQ(w.GetNewest(0).second, 86400 - 100);
    EXPECT_TRUE(plotHasColour(x));

    SYSTEMTIME day{};
    day.wYear = 2024;
    day.wMonth = 5;
    day.wDay = 1;
    // The first SetDay clears the groups; a sample added afterwards survives a repeated SetDay
    // with the same day.
    w.SetDay(day);
    EXPECT_TRUE(w.GetGroups().empty()) << "another day clears";
    w.AddSample(StampAfter(30), 5, 5, 5);
    w.SetDay(day);
    EXPECT_EQ(w.GetGroups().size(), 1u) << "the same day keeps";
}
