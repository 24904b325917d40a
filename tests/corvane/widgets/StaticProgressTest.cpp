/*
 * Exercises CStaticProgress, a seek bar: its range and position rules, how a pointer x maps to a
 * position, the messages it gives a notify window, and how it paints from bitmap files. Pointer
 * input goes through QTest. Press, move and release messages are posted and reach the recording
 * owner only on QCoreApplication::processEvents. Drag reports appear only on OnDragTimer ticks,
 * which the tests call by hand through TestBar. CMessageRecorder keeps the delivered messages in
 * order, so the checks read its last entry or count one message type.
 */
#include "corvane/widgets/StaticProgress.h"

#include "MessageRecorder.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Makes the protected OnDragTimer public so a test decides exactly when a drag tick happens,
// instead of waiting for a real timer.
class TestBar : public CStaticProgress
{
public:
    using CStaticProgress::OnDragTimer;
};

TEST(StaticProgress, RangeAndPosition)
{
    CStaticProgress bar;
    int lo = 0, hi = 0;
    bar.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(bar.GetPos(), 0);

    // Reversed bounds are swapped, so 100, 0 becomes 0..100.
    bar.SetRange(100, 0);
    bar.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // Equal bounds do not keep the previous 0..100; the range goes back to the default 1..100.
    bar.SetRange(5, 5);
    bar.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 100);

    // Both ends are inclusive. 100 is accepted, while 101 and 0 lie outside 1..100 and are
    // refused, leaving the position at 100.
    EXPECT_TRUE(bar.SetPos(100));
    EXPECT_FALSE(bar.SetPos(101));
    EXPECT_FALSE(bar.SetPos(0));
    EXPECT_EQ(bar.GetPos(), 100);
}

TEST(StaticProgress, PositionFromPointer)
{
    CStaticProgress bar;
    bar.resize(400, 7);
    bar.SetRange(0, 86400);
    const struct {
        int x;
        int pos;
    } cases[] = {{100, 21600}, {0, 0}, {-30, 0}, {400, 86400}, {900, 86400}, {399, 86184}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bar.PosFromX(c.x), c.pos);
    }
    // A zero width gives 0 rather than dividing by it.
    bar.resize(0, 7);
    EXPECT_EQ(bar.PosFromX(10), 0);
}

TEST(StaticProgress, PressDragReleaseMessages)
{
    TestBar bar;
    bar.resize(100, 7);
    bar.SetRange(0, 1000);
    bar.SetControlId(507);
    CMessageRecorder owner;
    bar.SetNotifyWnd(&owner);

    // On a 100-wide bar over 0..1000, x = 10 is position 100. The position changes at once, even
    // though the down message waits in the queue.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 3));
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(bar.GetPos(), 100);
    EXPECT_TRUE(owner.messages.empty()) << "the press is posted, not sent";
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].message, WM_PROGRESS_DOWN);
    // wParam carries the control id set above, and lParam is 0 for the down message.
    EXPECT_EQ(owner.messages[0].wParam, 507u);
    EXPECT_EQ(owner.messages[0].lParam, 0);

    // Holding still: the timer reports nothing.
    bar.OnDragTimer();
    bar.OnDragTimer();
    EXPECT_EQ(owner.Count(WM_PROGRESS_DRAG), 0);

    // A move changes the position; the next tick sends it at once, only once.
    QTest::mouseMove(&bar, QPoint(30, 4));
    // The move to x = 30 has already set position 300, but no drag report exists until the next
    // tick.
    EXPECT_EQ(owner.Count(WM_PROGRESS_DRAG), 0) << "drags wait for the timer";
    bar.OnDragTimer();
    ASSERT_EQ(owner.Count(WM_PROGRESS_DRAG), 1);
    // The lParam of a drag report is the position.
    EXPECT_EQ(owner.messages.back().lParam, 300);
    // The position has not changed since the last report, so this tick adds nothing.
    bar.OnDragTimer();
    EXPECT_EQ(owner.Count(WM_PROGRESS_DRAG), 1);

    QCoreApplication::processEvents();
    ASSERT_EQ(owner.Count(WM_PROGRESS_MOVE), 1);
    for (const RecordedMessage &m : owner.messages) {
        if (m.message == WM_PROGRESS_MOVE) {
            // A move message packs the pointer with y in the high 16 bits and x in the low 16
            // bits: (4 << 16) | 30 = 262174.
            EXPECT_EQ(m.lParam, (4 << 16) | 30);
        }
    }

    // The release ends the drag and queues an up message that carries the final position.
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 4));
    EXPECT_FALSE(bar.IsDragging());
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.messages.back().message, WM_PROGRESS_UP);
    EXPECT_EQ(owner.messages.back().lParam, 300);
    bar.OnDragTimer();
    EXPECT_EQ(owner.Count(WM_PROGRESS_DRAG), 1) << "no reports after the release";
}

TEST(StaticProgress, DragReportsFollowTheTimerCadence)
{
    TestBar bar;
    bar.resize(100, 7);
    bar.SetRange(0, 100);
    CMessageRecorder owner;
    bar.SetNotifyWnd(&owner);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(0, 3));
    // Many moves between two ticks give one report of the last position.
    for (int x = 1; x <= 20; ++x)
        QTest::mouseMove(&bar, QPoint(x, 3));
    EXPECT_EQ(owner.Count(WM_PROGRESS_DRAG), 0);
    bar.OnDragTimer();
    EXPECT_EQ(owner.Count(WM_PROGRESS_DRAG), 1);
    // Twenty moves reach x = 20, which is position 20 on a 100-wide bar over 0..100; the single
    // report carries only that last value.
    EXPECT_EQ(owner.messages.back().lParam, 20);
    // Ends the drag the press started.
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 3));
}

TEST(StaticProgress, HoverWithoutButtonIsReported)
{
    CStaticProgress bar;
    bar.resize(100, 7);
    CMessageRecorder owner;
    bar.SetNotifyWnd(&owner);
    // A move with no button held still queues a move message, here (2 << 16) | 42, and does not
    // start a drag.
    QMouseEvent hover(QEvent::MouseMove, QPointF(42, 2), QPointF(42, 2), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&bar, &hover);
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.Count(WM_PROGRESS_MOVE), 1);
    EXPECT_EQ(owner.messages[0].lParam, (2 << 16) | 42);
    EXPECT_FALSE(bar.IsDragging());
}

TEST(StaticProgress, DragCursorIsTheClosedHand)
{
    CStaticProgress bar;
    bar.resize(100, 7);
    // With kDragCursorId set, a press shows the closed-hand cursor.
    bar.SetDragCursor(CStaticProgress::kDragCursorId);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
    EXPECT_EQ(bar.cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
}

TEST(StaticProgress, PaintsFillAndThumbAtThePosition)
{
    // The process id keeps this folder apart from other runs that share the temp directory.
    const QString dir = QDir::tempPath() + "/corvane-progress-" + QString::number(getpid());
    QDir().mkpath(dir);
    // Writes a w x h BMP of one colour and returns its path, so every painted pixel has a known
    // colour.
    const auto solid = [&](const QString &name, int w, int h, QColor c) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(c);
        image.save(dir + "/" + name, "BMP");
        return dir + "/" + name;
    };
    CStaticProgress bar;
    bar.resize(200, 7);
    bar.SetBitmaps(solid("bk.bmp", 50, 7, Qt::white), solid("fill.bmp", 50, 7, Qt::blue));
    bar.SetThumbBitmap(solid("thumb.bmp", 6, 7, Qt::red));
    // A file that does not exist leaves the red thumb loaded before in place, as the red pixel
    // below shows.
    bar.SetThumbBitmap(dir + "/missing.bmp"); // keeps the thumb
    bar.SetRange(0, 100);
    bar.SetPos(50);
    const QImage shot = bar.grab().toImage();
    // At 50 of 0..100 on a 200-wide bar the split is at x = 100: fill to its left, background to
    // its right, and the thumb over it.
    EXPECT_EQ(QColor(shot.pixel(20, 3)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shot.pixel(150, 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(100, 3)), QColor(Qt::red));
    bar.SetPos(100); // the thumb stays inside at the right end
    // At the maximum, the 6-wide thumb is kept within the 200 pixels, so x = 197 near the right
    // edge is still red.
    EXPECT_EQ(QColor(bar.grab().toImage().pixel(197, 3)), QColor(Qt::red));
    QDir(dir).removeRecursively();
}

} // namespace
