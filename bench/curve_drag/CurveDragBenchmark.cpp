// Prints the time of one cursor drag step (a mouse move with the repaint it
// causes) over an 800 x 200 speed curve holding 86,400 points, the time of a
// full repaint of the same window (data picture redrawn), each the best of
// five passes taken in turn, and their ratio. The drag step should cost at
// most a quarter of the full repaint.
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/foundation/Setting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int kPoints = 86400;
constexpr int kRounds = 200;
constexpr int kPasses = 5;
constexpr INT64 kFirstStamp = 1'000'000;

class CountingCurve : public CWndSpeedCurve
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        CWndSpeedCurve::paintEvent(event);
    }
};

void Move(QWidget &w, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPointF at(x, 100);
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// Runs the posted events until the window has painted once more.
void Settle(CountingCurve &w, int paintsBefore)
{
    while (w.paints == paintsBefore)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double DragStep(CountingCurve &w)
{
    const int left = w.GetAreas().data.left;
    Move(w, QEvent::MouseButtonPress, left + 10, Qt::LeftButton);
    Settle(w, w.paints);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        const int paints = w.paints;
        Move(w, QEvent::MouseMove, left + 11 + i * 3 % 600, Qt::LeftButton);
        Settle(w, paints);
    }
    const double ns = static_cast<double>(timer.nsecsElapsed()) / kRounds;
    Move(w, QEvent::MouseButtonRelease, left + 10, Qt::NoButton);
    return ns;
}

double FullRepaint(CountingCurve &w)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        const int paints = w.paints;
        w.InvalidateCurve();
        Settle(w, paints);
    }
    return static_cast<double>(timer.nsecsElapsed()) / kRounds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", home.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    CSetting::SetProgramFolder(QStringLiteral(CORVANE_BIN_DIR "/"));
    CSetting::GetInstance()->Init({QStringLiteral(CORVANE_BIN_DIR "/Corvane")});

    CountingCurve w;
    w.resize(800, 200);
    FileInfo info{};
    info.stStart.wYear = 2024;
    info.stStart.wMonth = 5;
    info.stStart.wDay = 1;
    info.llFirstStamp = kFirstStamp;
    info.nDuration = kPoints * 1000;
    w.SetFileStart(info); // 00:00:00, the whole day
    for (int s = 0; s < kPoints; ++s)
        w.AddSample(kFirstStamp + INT64{s} * 1'000'000,
                    static_cast<unsigned>(60 + 50 * std::sin(s / 900.0)));
    w.show();
    Settle(w, 0);

    // Warm both paths once, then measure them in turn and keep each one's
    // best: on a busy machine a single pass mostly measures the other work.
    DragStep(w);
    FullRepaint(w);
    double drag = 0, full = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const double d = DragStep(w);
        const double f = FullRepaint(w);
        drag = pass == 0 ? d : std::min(drag, d);
        full = pass == 0 ? f : std::min(full, f);
    }
    std::printf("cursor drag step: %10.0f ns\n", drag);
    std::printf("full repaint:     %10.0f ns  (%d points)\n", full, kPoints);
    std::printf("ratio drag/full:  %10.3f  (target at most 0.25)\n", drag / full);
    return 0;
}
