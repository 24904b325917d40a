// The picker slider and the picture slider.
#include "SkinTestUtil.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndPickerSlider.h"
#include "corvane/widgets/WndSliderEx.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace
{

struct Report {
    UINT message;
    WPARAM id;
    LPARAM pos;
};

class Owner : public QObject
{
public:
    std::vector<Report> got;

    // Posted reports arrive once the queue runs.
    std::vector<Report> Take()
    {
        QCoreApplication::processEvents();
        return std::exchange(got, {});
    }

protected:
    bool event(QEvent *e) override
    {
        // Only CWndMessageEvent events are recorded, and each one is consumed.
        if (auto *m = dynamic_cast<CWndMessageEvent *>(e)) {
            got.push_back({m->Message(), m->WParam(), m->LParam()});
            return true;
        }
        return QObject::event(e);
    }
};

void Wheel(QWidget &w, int delta)
{
    // The wheel event is placed at (5, 5) with a vertical angle delta. sendEvent delivers it at
    // once.
    QWheelEvent event(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

} // namespace

TEST(PickerSlider, RangePositionAndRatioLimits)
{
    CWndPickerSlider slider;
    slider.SetPos(70);
    // A range of 0..0 leaves the maximum at 100, while 0..50 is taken.
    slider.SetRange(0, 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    slider.SetRange(0, 50);
    EXPECT_EQ(slider.GetRangeMax(), 50);
    // Changing the range keeps the position as it was, but SetPos clamps any new position into the
    // range.
    EXPECT_EQ(slider.GetPos(), 70) << "a new range does not move the position";
    slider.SetPos(80);
    EXPECT_EQ(slider.GetPos(), 50);
    slider.SetPos(-5);
    EXPECT_EQ(slider.GetPos(), 0);

    EXPECT_DOUBLE_EQ(slider.GetThumbRatio(), 1.0);
    const struct {
        double in, kept;
    } ratios[] = {{1.0, 0.99}, {0.5, 0.5}, {0.00001, 0.01}, {-3, 0.01}, {0.00002, 0.00002}};
    for (const auto &r : ratios) {
        SCOPED_TRACE(r.in);
        slider.SetThumbRatio(r.in);
        EXPECT_DOUBLE_EQ(slider.GetThumbRatio(), r.kept);
    }
}

TEST(PickerSlider, ThumbGeometry)
{
    CWndPickerSlider slider;
    const struct {
        bool vertical;
        int width, height;
        double ratio;
        int pos;
        QRect thumb;
    } cases[] = {
        {false, 300, 10, 0.5, 0, QRect(0, 0, 148, 10)},
        {false, 300, 10, 0.5, 50, QRect(76, 0, 148, 10)},
        {false, 300, 10, 0.5, 100, QRect(152, 0, 148, 10)},
        {false, 300, 10, 0.01, 50, QRect(140, 0, 20, 10)},
        {false, 300, 10, 0.01, 100, QRect(280, 0, 20, 10)},
        {true, 8, 200, 0.5, 0, QRect(0, 0, 8, 98)},
        {true, 8, 200, 0.5, 100, QRect(0, 102, 8, 98)},
        {true, 8, 200, 0.1, 50, QRect(0, 75, 8, 50)},
    };
    // One slider is reused, so the orientation, size, ratio and position are all set again for
    // each case.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pos " << c.pos);
        slider.SetVertical(c.vertical);
        slider.resize(c.width, c.height);
        slider.SetThumbRatio(c.ratio);
        slider.SetPos(c.pos);
        EXPECT_EQ(slider.GetThumbRect(), c.thumb);
    }
}

TEST(PickerSlider, PositionFromPoint)
{
    CWndPickerSlider slider;
    slider.resize(300, 10);
    slider.SetThumbRatio(0.5); // 148 px: the last 74 px give the maximum
    const struct {
        int x, pos;
    } cases[] = {{0, 0}, {-20, 0}, {60, 20}, {225, 75}, {226, 100}, {290, 100}, {400, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(slider.PosFromPoint(QPoint(c.x, 5)), c.pos);
    }
    slider.resize(0, 10);
    // A zero width gives 0 and does not divide by it.
    EXPECT_EQ(slider.PosFromPoint(QPoint(10, 5)), 0);
}

TEST(PickerSlider, ClickDragAndWheelReports)
{
    CWndPickerSlider slider;
    slider.resize(300, 10);
    slider.SetThumbRatio(0.01);
    slider.SetControlId(2012);
    Owner owner;
    slider.SetNotify(&owner, WM_SLIDER_POS, WM_SLIDER_DRAG);

    // A press jumps to the point, starts a drag and posts a position report carrying the control
    // id.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));
    EXPECT_TRUE(slider.IsDragging());
    EXPECT_EQ(slider.GetPos(), 20);
    EXPECT_TRUE(owner.got.empty()) << "reports are posted";
    auto got = owner.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_SLIDER_POS);
    EXPECT_EQ(got[0].id, 2012u);
    EXPECT_EQ(got[0].pos, 20);

    // Moving with the button down posts a drag report instead of a position report.
    QTest::mouseMove(&slider, QPoint(150, 5));
    got = owner.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_SLIDER_DRAG);
    EXPECT_EQ(got[0].pos, 50);

    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, 5));
    EXPECT_FALSE(slider.IsDragging());
    QTest::mouseMove(&slider, QPoint(30, 5));
    EXPECT_TRUE(owner.Take().empty()) << "a move without the button reports nothing";

    slider.SetPos(0);
    // At the minimum, wheeling up neither moves the slider nor reports.
    Wheel(slider, 120); // up at the minimum
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_TRUE(owner.Take().empty());
    // Wheeling down by one notch moves one step up and posts a position report.
    Wheel(slider, -120);
    EXPECT_EQ(slider.GetPos(), 1);
    got = owner.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_SLIDER_POS);
    EXPECT_EQ(got[0].pos, 1);

    // With both message numbers set to 0, pressing and dragging still move the slider but post
    // nothing.
    slider.SetNotify(&owner, 0, 0); // numbers 0: no reports
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));
    QTest::mouseMove(&slider, QPoint(90, 5));
    EXPECT_TRUE(owner.Take().empty());
}

TEST(SliderEx, PiecesStretchedOverTrackAndThumb)
{
    TempProgramFolder folder;
    folder.WriteSolidImage("tl.png", 5, 10, Qt::red);
    folder.WriteSolidImage("tm.png", 20, 10, Qt::green);
    folder.WriteSolidImage("tr.png", 5, 10, Qt::blue);
    folder.WriteSolidImage("hl.png", 5, 10, Qt::yellow);
    folder.WriteSolidImage("hm.png", 10, 10, Qt::cyan);
    folder.WriteSolidImage("hr.png", 6, 10, Qt::magenta);

    CWndSliderEx slider;
    slider.resize(300, 10);
    slider.SetThumbRatio(0.5);
    // At position 100 with ratio 0.5 the thumb covers 152..299. Its 5 px left piece covers
    // 152..156 and its 6 px right piece 294..299, with the middle stretched between.
    slider.SetPos(100); // thumb at 152..299
    slider.SetBackgroundImages(folder.Path() + "tl.png", folder.Path() + "tm.png",
                               folder.Path() + "tr.png");
    slider.SetThumbImages(folder.Path() + "hl.png", folder.Path() + "hm.png",
                          folder.Path() + "hr.png");
    QImage image = slider.grab().toImage();
    // The 5 px end pieces of the track cover 0..4 and 295..299, and the middle is stretched over
    // 5..294.
    EXPECT_COLOR(image, 2, 5, Qt::red);
    EXPECT_COLOR(image, 100, 5, Qt::green);
    EXPECT_COLOR(image, 154, 5, Qt::yellow);
    EXPECT_COLOR(image, 200, 5, Qt::cyan);
    EXPECT_COLOR(image, 296, 5, Qt::magenta);

    // A thumb piece that does not load leaves the whole thumb undrawn.
    slider.SetThumbImages(folder.Path() + "hl.png", folder.Path() + "missing.png",
                          folder.Path() + "hr.png");
    image = slider.grab().toImage();
    // With the thumb undrawn, the track's green middle and blue right piece show through where the
    // thumb was.
    EXPECT_COLOR(image, 154, 5, Qt::green);
    EXPECT_COLOR(image, 297, 5, Qt::blue);
}
