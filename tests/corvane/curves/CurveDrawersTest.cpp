// The time scale and the three data drawers of the curve windows.
#include "corvane/curves/DrawColorCell.h"
#include "corvane/curves/DrawCurve.h"
#include "corvane/curves/DrawPulse.h"
#include "corvane/curves/DrawTimeScale.h"
#include "corvane/foundation/DrawHelpers.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace
{

// A visible time window in seconds of the day, 0 to 86400, compared with GetStart and GetEnd.
struct Window {
    double start, end;
};

void ExpectWindow(const CDrawTimeScale &scale, Window w)
{
    EXPECT_DOUBLE_EQ(scale.GetStart(), w.start);
    EXPECT_DOUBLE_EQ(scale.GetEnd(), w.end);
}

// The same metrics go to every Layout call here, so label widths and positions match what the
// expectations were worked out with.
QFontMetrics ScaleMetrics()
{
    return QFontMetrics(CreateUiFont(14, 400));
}

} // namespace

// Window widths by step as the tables use them: step 0 is 300 s, 1 is 600, 3 is 3600, 4 is 10800,
// 5 is 21600, 6 is 43200 and 7 the whole day.
TEST(DrawTimeScale, ZoomFollowsTheCursorAndStaysInTheDay)
{
    const struct {
        const char *name;
        Window before; // {0, 0}: the whole day at step 7
        int cursor;
        bool in;
        int step;
        Window after;
    } cases[] = {
        {"in from the day, cursor at 0", {0, 0}, 0, true, 6, {0, 43200}},
        {"in from the day, cursor at 80000", {0, 0}, 80000, true, 6, {43200, 86400}},
        {"in, cursor in the middle", {0, 0}, 40000, true, 6, {18400, 61600}},
        {"out, cursor left of the window", {36000, 39600}, 0, false, 4, {32400, 43200}},
        {"out, cursor outside, clamped", {80000, 86000}, 0, false, 5, {64800, 86400}},
        {"in at step 0", {1000, 1200}, 1100, true, 0, {1000, 1300}},
        {"out at step 7", {0, 0}, 80000, false, 7, {0, 86400}},
    };
    // In the table the new width is centred on the cursor when it lies in the old window and on
    // the old window's middle otherwise, then pushed back into the day: cursor 40000 gives 40000 ±
    // 21600, 18400..61600; cursor 80000 would reach 101600 and is pushed to 43200..86400;
    // 36000..39600 zoomed out is 37800 ± 5400.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CDrawTimeScale scale;
        // Only a case with a non-zero end sets a range; {0, 0} leaves the default whole-day window
        // at step 7.
        if (c.before.end > 0)
            scale.SetTimeRange(c.before.start, c.before.end);
        scale.SetCursor(c.cursor);
        // The conditional only picks which zoom call is made.
        c.in ? scale.ZoomIn() : scale.ZoomOut();
        EXPECT_EQ(scale.GetStep(), c.step);
        ExpectWindow(scale, c.after);
        EXPECT_EQ(scale.GetCursor(), c.cursor) << "zooming never moves the cursor";
    }
}

// A request takes a step whose width covers it, kept at its start and pushed left if it would pass
// 86400: 80000..86000 needs 6000 s, gets step 4's 10800 and so starts at 75600. A reversed,
// negative, over-long or empty request falls back to the whole day.
TEST(DrawTimeScale, RequestedRangeTakesAStepWidth)
{
    const struct {
        Window request;
        int step;
        Window after;
    } cases[] = {
        {{80000, 86000}, 4, {75600, 86400}}, {{28800, 31200}, 3, {28800, 32400}},
        {{100, 400}, 0, {100, 400}},         {{100, 401}, 1, {100, 700}},
        {{0, 86400}, 7, {0, 86400}},         {{100, 50}, 7, {0, 86400}},
        {{-1, 100}, 7, {0, 86400}},          {{0, 86401}, 7, {0, 86400}},
        {{500, 500}, 7, {0, 86400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.request.start << ".." << c.request.end);
        CDrawTimeScale scale;
        scale.SetTimeRange(c.request.start, c.request.end);
        EXPECT_EQ(scale.GetStep(), c.step);
        ExpectWindow(scale, c.after);
    }
    CDrawTimeScale scale;
    scale.SetTimeRange(3600, 7200);
    // The span fraction is the window's share of the day, 3600 / 86400, and the one-hour step is
    // labelled 1H.
    EXPECT_DOUBLE_EQ(scale.GetSpanFraction(), 3600 / 86400.0);
    EXPECT_EQ(scale.GetStepLabel().toStdString(), "1H");
}

// Scrolling keeps the window's width: -100 at 0 stays at 0..3600, ScrollEndTo(90000) stops the end
// at 86400, and ScrollEndTo(100) would start at -3500 so it stops at 0..3600.
TEST(DrawTimeScale, ScrollingIsClampedToTheDay)
{
    CDrawTimeScale scale;
    scale.SetTimeRange(0, 3600);
    scale.Scroll(-100);
    ExpectWindow(scale, {0, 3600});
    scale.Scroll(500);
    ExpectWindow(scale, {500, 4100});
    scale.Scroll(1e-7); // too small to count
    ExpectWindow(scale, {500, 4100});
    scale.ScrollEndTo(90000);
    ExpectWindow(scale, {82800, 86400});
    scale.ScrollEndTo(4000);
    ExpectWindow(scale, {400, 4000});
    scale.ScrollEndTo(100);
    ExpectWindow(scale, {0, 3600});
}

TEST(DrawTimeScale, PixelConversionsUseTheLastDrawnRectangle)
{
    CDrawTimeScale scale;
    scale.SetCursor(43200);
    // Before any Draw the pixel conversions have no rectangle and give 0.
    EXPECT_EQ(scale.TimeAtX(50), 0) << "nothing drawn yet";
    EXPECT_EQ(scale.GetCursorX(), 0);

    QImage image(1200, 60, QImage::Format_RGB32);
    QPainter p(&image);
    // Arguments are left, top, right, bottom; a zero-width rectangle leaves the kept one
    // unchanged.
    scale.Draw(p, {100, 20, 100, 40}); // empty: nothing kept
    EXPECT_EQ(scale.GetCursorX(), 0);
    scale.Draw(p, {100, 20, 1101, 40}); // drawn 100..1100
    EXPECT_EQ(scale.GetDrawnRect().right, 1100);
    // The kept right edge is 1100, one less than the right passed, so 1000 px hold the day at 86.4
    // s each: x 600 is 500 px in, 43200 s, and x 350 is 250 px in, 21600 s or 06:00:00.
    EXPECT_DOUBLE_EQ(scale.TimeAtX(600), 43200);
    EXPECT_DOUBLE_EQ(scale.TimeAtX(100), 0);
    EXPECT_EQ(scale.GetCursorX(), 600);
    scale.SetCursorFromPoint(350);
    EXPECT_EQ(scale.GetCursor(), 21600);
    EXPECT_EQ(scale.GetCursorText().toStdString(), "06:00:00");
}

// An hour over 600 px is 6 s per pixel, so labels every 6 minutes fall 60 px apart and minor ticks
// every 60 s 10 px apart; each label starts one pixel right of its tick, 1 for 10:00 at x 0 and
// 601 for 11:00 at x 600.
TEST(DrawTimeScale, TicksAndLabelsOfOneHour)
{
    CDrawTimeScale scale;
    scale.SetTimeRange(36000, 39600); // 10:00..11:00, step 3
    const TimeScaleLayout layout = scale.Layout({0, 20, 601, 40}, ScaleMetrics());

    std::vector<std::string> labels;
    for (const auto &label : layout.labels)
        labels.push_back(label.text.toStdString());
    EXPECT_EQ(labels,
              (std::vector<std::string>{"10:00", "10:06", "10:12", "10:18", "10:24", "10:30",
                                        "10:36", "10:42", "10:48", "10:54", "11:00"}))
        << "no separate start or end label";
    EXPECT_EQ(layout.labels.front().rect.left, 1);
    EXPECT_EQ(layout.labels.back().rect.left, 601);

    std::vector<int> major, minor;
    // Ticks 10 high are the majors; any other height counts as minor.
    for (const auto &tick : layout.ticks)
        (tick.height == 10 ? major : minor).push_back(tick.x);
    std::sort(minor.begin(), minor.end());
    ASSERT_EQ(minor.size(), 50u) << "five minor ticks (60 s) between each pair of majors";
    // Every minor tick lies on the 10 px grid but never on the 60 px one of the majors.
    for (int x : minor)
        EXPECT_TRUE(x % 10 == 0 && x % 60 != 0) << x;
    EXPECT_EQ(major.size(), 12u) << "eleven majors and the left-edge tick";
}

// At 6 s per pixel the first major at 1080 s lies 80 s or 13 px in, so its label starts at 14; the
// window's start, 1000 s, shows as 00:16 right-aligned to end at the strip's left edge, x 0.
TEST(DrawTimeScale, StartLabelWhenTheFirstTickIsInside)
{
    CDrawTimeScale scale;
    scale.SetTimeRange(1000, 4600); // first major tick at 1080 s
    const TimeScaleLayout layout = scale.Layout({0, 20, 601, 40}, ScaleMetrics());
    ASSERT_FALSE(layout.labels.empty());
    EXPECT_EQ(layout.labels.front().text.toStdString(), "00:18");
    EXPECT_EQ(layout.labels.front().rect.left, 14);
    const auto start = std::find_if(layout.labels.begin(), layout.labels.end(),
                                    [](const auto &l) { return l.alignRight; });
    ASSERT_NE(start, layout.labels.end());
    EXPECT_EQ(start->text.toStdString(), "00:16");
    EXPECT_EQ(start->rect.right, 0);
}

// The whole day's last label stands right of the strip's end; with only a
// narrow margin beside the strip it moves left to end inside the window.
TEST(DrawTimeScale, LastLabelStaysInsideTheWindow)
{
    CDrawTimeScale scale; // whole day
    const QFontMetrics metrics = ScaleMetrics();
    const RECT strip{55, 20, 981, 40}; // the last tick at 980, its label from 981
    // The limit is 6 px short of what the last label needs when it starts at 981, so the layout
    // has to move it left.
    const int windowRight = 981 + metrics.horizontalAdvance(QStringLiteral("24:00")) - 6;
    const TimeScaleLayout layout = scale.Layout(strip, metrics, windowRight);
    ASSERT_FALSE(layout.labels.empty());
    const auto &last = layout.labels.back();
    EXPECT_EQ(last.text.toStdString(), "24:00");
    EXPECT_FALSE(last.alignRight);
    for (const auto &label : layout.labels) {
        SCOPED_TRACE(label.text.toStdString());
        if (!label.alignRight) {
            // Right-aligned labels end at their anchor, so only left-aligned ones are checked
            // against the limit.
            EXPECT_LE(label.rect.left + metrics.horizontalAdvance(label.text), windowRight);
        }
    }
    // The label before the last must end before the moved one starts, measured with the width of
    // 22:00.
    EXPECT_GT(last.rect.left, layout.labels[layout.labels.size() - 2].rect.left +
                                  metrics.horizontalAdvance(QStringLiteral("22:00")))
        << "clear of the label before it";
    // With room enough the label stays beside its tick.
    EXPECT_EQ(scale.Layout(strip, metrics, 1100).labels.back().rect.left, 981);
}

// The row maps 300..700 onto 400 px at one second per pixel. Cells wholly before 300 or after 700
// are dropped and the rest cut to the range: 250..400 becomes 0..100 and 650..900 becomes
// 350..400. Bars come out by start time, and of two cells starting at 500 the one added first
// comes first.
TEST(DrawColorCell, SpansAreCutToTheWindow)
{
    const COLORREF before = 1, across = 2, inside = 3, same = 4, end = 5, after = 6;
    CDrawColorCell row;
    row.SetRange(300, 700); // 400 px wide below: one second per pixel
    row.AddCell(800, 900, after);
    row.AddCell(500, 600, inside);
    row.AddCell(100, 200, before);
    row.AddCell(250, 400, across);
    row.AddCell(650, 900, end);
    row.AddCell(500, 550, same); // equal start: after the earlier one

    const std::vector<ColorBar> bars = row.Layout(0, 400, -1, -1);
    ASSERT_EQ(bars.size(), 4u);
    const struct {
        int left, right;
        COLORREF colour;
    } expected[] = {{0, 100, across}, {200, 300, inside}, {200, 250, same}, {350, 400, end}};
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].left, expected[i].left);
        EXPECT_EQ(bars[i].right, expected[i].right);
        EXPECT_EQ(bars[i].colour, expected[i].colour);
    }

    QImage image(400, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CDrawColorCell green;
    green.SetRange(300, 700);
    green.AddCell(250, 400, RGB(123, 201, 66));
    green.Draw(p, 0, 0, 400, 10);
    p.end();
    // A cut cell is painted only over its own pixels: column 50 green, column 150 still white.
    EXPECT_EQ(image.pixelColor(50, 5), QColor(123, 201, 66));
    EXPECT_EQ(image.pixelColor(150, 5), QColor(Qt::white)) << "never stretched to the end";

    // After Clear the row is empty and lays out no bars.
    row.Clear();
    EXPECT_TRUE(row.IsEmpty());
    EXPECT_TRUE(row.Layout(0, 400, -1, -1).empty());
}

// At the whole-day step a pixel column is 108 s: a recording of a few seconds
// must still take its column, also at the very end of the day.
TEST(DrawColorCell, ShortSpansTakeAtLeastOnePixel)
{
    // 800 px for the day is 108 s per pixel; a span starts at start / 108 rounded down and gets at
    // least one pixel: 28800 and 28802 both fall in column 266, giving 266..267, and 86390..86399
    // gives 799..800. A long span is not widened: 3600 / 108 is 33.3 and 7200 / 108 is 66.7,
    // giving 33..66.
    CDrawColorCell row;
    row.SetRange(0, 86400);
    const struct {
        int start, end;
        int left, right;
    } cases[] = {
        {28800, 28802, 266, 267}, // 2 s inside one column
        {28850, 28875, 267, 268}, // 25 s across no column edge
        {43200, 43200, 400, 401}, // no length at all
        {86390, 86399, 799, 800}, // the day's last column
        {3600, 7200, 33, 66},     // longer spans keep their own width
    };
    for (const auto &c : cases)
        row.AddCell(c.start, c.end, RGB(123, 201, 66));
    const std::vector<ColorBar> bars = row.Layout(0, 800, -1, -1);
    ASSERT_EQ(bars.size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        // Bars are found by their left edge, since this test does not fix their order.
        const auto bar = std::find_if(bars.begin(), bars.end(),
                                      [&](const ColorBar &b) { return b.left == c.left; });
        ASSERT_NE(bar, bars.end());
        EXPECT_EQ(bar->right, c.right);
    }

    QImage image(800, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    row.Draw(p, 0, 0, 800, 10);
    p.end();
    // Column 266 holds the two-second span and 799 the day's last column; both must be painted.
    EXPECT_EQ(image.pixelColor(266, 5), QColor(123, 201, 66));
    EXPECT_EQ(image.pixelColor(799, 5), QColor(123, 201, 66));
}

// Both ranges 0..100 on a 100 px square map x straight to pixels and turn y over: value 10 sits at
// y 90 and 150 at y -50, outside the rectangle and not clamped.
TEST(DrawCurve, PointsMapToPixelsAndStayInOrder)
{
    CDrawCurve curve;
    curve.SetXRange(0, 100);
    curve.SetYRange(0, 100);
    curve.SetXRange(50, 50); // ignored
    curve.AddPoint(10, 10);
    curve.AddPoint(20, 150); // above the range: drawn above the rectangle
    curve.AddPoint(60, 50);
    EXPECT_EQ(curve.Layout(0, 0, 100, 100, -1, -1),
              QPolygon({QPoint(10, 90), QPoint(20, -50), QPoint(60, 50)}));
    // Limits 15 and 59 keep only the point at 20, still at the same pixel.
    EXPECT_EQ(curve.Layout(0, 0, 100, 100, 15, 59), QPolygon({QPoint(20, -50)}));

    // Inserted points go in time order, both between 10 and 20, the second after the first;
    // RemoveAfter(20) then drops 60 and keeps 20, leaving 10, 15, 15, 20.
    curve.InsertPoint(15, 0);
    curve.InsertPoint(15, 100); // after the point of the same second
    curve.RemoveAfter(20);
    const std::vector<CurvePoint> points = curve.GetPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].x, 15);
    EXPECT_EQ(points[1].y, 0);
    EXPECT_EQ(points[2].y, 100);
    EXPECT_EQ(points[3].x, 20);
}

// The day over 100 px gives 864 s per column, so seconds 0 to 863 collapse into column 0 and 864
// opens column 1 at value 20, y 80.
TEST(DrawCurve, ManyPointsOnOneColumnKeepItsExtent)
{
    CDrawCurve curve;
    curve.SetXRange(0, 86400);
    curve.SetYRange(0, 100);
    for (int s = 0; s < 863; ++s) // the first pixel column of a 100 px rectangle
        curve.AddPoint(s, s % 7 == 0 ? 80 : 40);
    curve.AddPoint(863, 60);
    curve.AddPoint(864, 20);
    const QPolygon line = curve.Layout(0, 0, 100, 100, -1, -1);
    // First and highest value 80, lowest 40, last 60; then the next column.
    EXPECT_EQ(line, QPolygon({QPoint(0, 20), QPoint(0, 60), QPoint(0, 40), QPoint(1, 80)}));
}

// The title stands above the value axis's topmost label, not on its line.
TEST(DrawCurve, TitleClearsTheTopLabel)
{
    const int left = 60, top = 20, right = 300, bottom = 170; // step 30 with five divisions
    const QFontMetrics metrics(CreateUiFont(14, 700));
    for (const bool topLabel : {true, false}) {
        SCOPED_TRACE(topLabel);
        CDrawCurve curve;
        curve.SetTitle(QStringLiteral("km/h"));
        // Labels 0 to 90 go to indices 0 to 3; the top index 4 is set only in the first pass.
        for (int i = 0; i < 4; ++i)
            curve.SetYLabel(i, QString::number(i * 30));
        if (topLabel)
            curve.SetYLabel(4, QStringLiteral("120"));
        QImage image(400, 200, QImage::Format_RGB32);
        QPainter p(&image);
        curve.Draw(p, left, top, right, bottom);
        const RECT &title = curve.GetTitleRect();
        // The title's height is checked against the line height of the font the metrics above were
        // made from.
        EXPECT_GE(title.bottom - title.top, metrics.height()) << "room for a whole line";
        // The top label ends at top + step and is a line high.
        EXPECT_EQ(title.bottom, topLabel ? top + 30 - metrics.height() : top + 30);
    }
}

// In a short curve the value labels and the title never print over each
// other, nor does the title reach the time scale's labels above the plot:
// the labels that would are left out, the lowest one stays.
TEST(DrawCurve, ShortCurveLeavesOutLabelsThatWouldOverlap)
{
    // Plot heights of 150, 60 and 30 px from top 20; only at 150 must all five labels be kept.
    for (const int height : {150, 60, 30}) {
        SCOPED_TRACE(height);
        CDrawCurve curve;
        curve.SetTitle(QStringLiteral("km/h"));
        for (int i = 0; i < 5; ++i)
            curve.SetYLabel(i, QString::number(i * 30));
        QImage image(400, 200, QImage::Format_RGB32);
        QPainter p(&image);
        curve.Draw(p, 60, 20, 300, 20 + height);
        std::vector<QRect> texts;
        // Kept rectangles have exclusive right and bottom, so one is taken off to make inclusive
        // QRects that can be checked for overlap.
        for (const RECT &r : curve.GetLabelRects())
            texts.push_back(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
        ASSERT_FALSE(texts.empty());
        // The first kept rectangle is the lowest label; it ends on the plot's bottom, 20 + height.
        EXPECT_EQ(texts.front().bottom() + 1, 20 + height) << "the lowest label stays";
        if (height == 150) {
            EXPECT_EQ(texts.size(), 5u);
        }
        const RECT &t = curve.GetTitleRect();
        // The title may rise above the plot's top by kTitleRise but no further.
        EXPECT_GE(t.top, 20 - CDrawCurve::kTitleRise) << "on the time scale's labels";
        texts.push_back(QRect(QPoint(t.left, t.top), QPoint(t.right - 1, t.bottom - 1)));
        // Every label and the title are checked in pairs for overlap.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].intersects(texts[j])) << i << " and " << j;
    }
}

// A row's label stays within its row, however low the row.
TEST(DrawColorCell, LabelStaysInItsRow)
{
    // Row heights down to 9 px; the label is drawn in the 150 px left of the row's area.
    for (const int rowHeight : {20, 12, 9}) {
        SCOPED_TRACE(rowHeight);
        CDrawColorCell row;
        row.SetLabel(QStringLiteral("通道4 CH4"));
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        const int top = 40, bottom = 40 + rowHeight;
        {
            // The painter lives in its own block so its painting is finished before the pixels are
            // read.
            QPainter p(&image);
            row.Draw(p, 150, top, 390, bottom, 0, 100);
        }
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 150; ++x) {
                // Pixels with gray above 128 count as background.
                if (qGray(image.pixel(x, y)) > 128)
                    continue;
                ++inked;
                EXPECT_GE(y, top - 1);
                EXPECT_LE(y, bottom);
                // Stops at the first stray pixel so a bad row gives one failure, not one per
                // pixel.
                if (y < top - 1 || y > bottom)
                    return;
            }
        // More than 10 dark pixels shows the label was drawn at all.
        EXPECT_GT(inked, 10) << "the label is drawn";
    }
}

// The range 0..100 on 100 px maps seconds straight to x; state 1 draws at y 6 and 0 at y 24, 9 px
// either side of the middle 15. The line holds a state until the point before the next change: 1
// at 10 and 20, so the fall stands at 20 and the rise at 40.
TEST(DrawPulse, EdgesStandAtThePointBeforeEachChange)
{
    CDrawPulse row;
    row.SetRange(0, 100);
    row.SetRange(7, 7); // ignored
    row.AddPulse(1, 10);
    row.AddPulse(1, 20);
    row.AddPulse(0, 40);
    row.AddPulse(1, 70);
    // 30 px high: middle 15, amplitude 9.
    EXPECT_EQ(row.Layout(0, 0, 100, 30, -1, -1),
              QPolygon({QPoint(10, 6), QPoint(20, 6), QPoint(20, 24), QPoint(40, 24), QPoint(40, 6),
                        QPoint(70, 6)}));
    // Limits 15 and 45 put 30 s over 100 px: 20 lands at 16 and 40 at 83. Points at 10 and 70 lie
    // outside, so the line ends low at 83 with no rise.
    EXPECT_EQ(row.Layout(0, 0, 100, 30, 15, 45),
              QPolygon({QPoint(16, 6), QPoint(16, 24), QPoint(83, 24)}));
    // RemoveAfter(40) keeps 10, 20 and 40; a zero-width rectangle lays out nothing.
    row.RemoveAfter(40);
    EXPECT_EQ(row.GetPoints().size(), 3u);
    EXPECT_TRUE(row.Layout(0, 0, 0, 30, -1, -1).isEmpty());

    row.SetLabel("I/O_1");
    EXPECT_EQ(row.GetLabel().toStdString(), "I/O_1");
}
