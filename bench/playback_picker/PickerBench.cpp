// Prints the time of rendering a 200-item thumbnail strip, the time of one
// wheel step over it with its repaint, and their ratio (the step should cost
// at most a tenth of the rendering: it only copies from the rendered strip).
#include "corvane/preview/WndPicker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>

namespace
{
constexpr int kItems = 200;
constexpr int kPictures = 8;
constexpr int kRenderRounds = 5;
constexpr int kWheelRounds = 400;

void Wheel(CWndPicker &strip, int delta)
{
    QWheelEvent wheel(QPointF(60, 100), QPointF(60, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&strip, &wheel);
    strip.repaint();
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QStringList pictures;
    for (int i = 0; i < kPictures; ++i) {
        // Captured thumbnails are full frames.
        QImage frame(352, 288, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv(i * 40, 180, 200));
        pictures << folder.filePath(QStringLiteral("thumb%1.bmp").arg(i));
        frame.save(pictures.back(), "BMP");
    }
    CWndPicker strip;
    strip.SetVertical(TRUE);
    strip.SetArrowsVisible(FALSE);
    strip.resize(158, 700);
    strip.show();
    while (!strip.windowHandle() || !strip.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < kItems; ++i)
        strip.AddItem(
            {pictures[i % kPictures], QStringLiteral("2026-12-14 08:%1").arg(i % 60), i, 0});

    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRenderRounds; ++round)
        strip.LoadItems();
    const double render = static_cast<double>(timer.nsecsElapsed()) / kRenderRounds;
    strip.repaint();

    timer.restart();
    for (int round = 0; round < kWheelRounds; ++round)
        Wheel(strip, round % 100 < 50 ? -120 : 120); // down the strip and back up
    const double wheel = static_cast<double>(timer.nsecsElapsed()) / kWheelRounds;

    const double ratio = wheel / render;
    std::printf("render %d items: %.3f ms\n", kItems, render / 1e6);
    std::printf("wheel step:      %.3f ms\n", wheel / 1e6);
    std::printf("ratio wheel/render: %.4f (target <= 0.1): %s\n", ratio,
                ratio <= 0.1 ? "ok" : "over");
    return 0;
}
