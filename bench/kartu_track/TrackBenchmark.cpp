// Prints the time of one vehicle update with repaint of an 800 x 600 map
// holding a 15,000-point track, the time of QPainter drawing the same grid
// tiles and the already projected polyline into an 800 x 600 image, and
// their ratio.
#include "kartu_api.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kPoints = 15000;
constexpr int kRounds = 60;
constexpr int kZoom = 14;
constexpr double kLon = 8.5417;
constexpr double kLat = 47.3769;

// The pointer is only valid while the QString lives. Passing T(QString::number(...)) directly as
// an argument works because the temporary lasts to the end of the call.
const char16_t *T(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// t runs from 0 to just under 1. The track moves 0.06 degrees east and 0.04 degrees north, with a
// wobble of 0.004 degrees.
QPointF Track(int i)
{
    // A winding drive across the view.
    const double t = static_cast<double>(i) / kPoints;
    return QPointF(kLon - 0.03 + 0.06 * t + 0.004 * std::sin(t * 90),
                   kLat - 0.02 + 0.04 * t + 0.004 * std::cos(t * 70));
}

// A Mercator projection into a square world of 256 × 2^14 = 4,194,304 pixels. For example, kLon
// gives x = 188.5417 / 360 × 4,194,304 ≈ 2,196,671 before topLeft is subtracted.
QPointF Pixel(const QPointF &coordinate, const QPointF &topLeft)
{
    const double size = 256.0 * (1 << kZoom);
    const double lat = coordinate.y() * M_PI / 180.0;
    const double x = (coordinate.x() + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * size;
    return QPointF(x, y) - topLeft;
}

// Moves vehicle 1 over the last 60 track points in reverse, with heading i & 7 (0..7). It repaints
// the first child widget of host after each move.
double MapRound(QWidget &host, KartuMap *map)
{
    QWidget *widget = host.findChildren<QWidget *>().value(0);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        const QPointF at = Track(kPoints - 1 - i);
        MAP_UpdateVehicle(map, 1, T(QString::number(at.x(), 'f', 7)),
                          T(QString::number(at.y(), 'f', 7)), i & 7, 0, u"50 km/h", u"",
                          u"<span class='b'>Speed:</span>50 km/h<br/>");
        // repaint() paints immediately instead of queuing, so painting falls inside the timed
        // loop.
        widget->repaint();
    }
    return static_cast<double>(timer.nsecsElapsed()) / kRounds;
}

// Building the tile and projecting every point happen before the timer starts. Only the tile
// drawing and the polyline are timed.
double PeerRound()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(242, 242, 238));
    QImage target(800, 600, QImage::Format_RGB32);
    const QPointF centre = Pixel(QPointF(kLon, kLat), QPointF());
    // The view is centred on kLon, kLat, so topLeft lies 400, 300 up and left of the centre.
    const QPointF topLeft = centre - QPointF(400, 300);
    std::vector<QPointF> coordinates;
    for (int i = 0; i < kPoints; ++i)
        coordinates.push_back(Track(i));
    std::vector<QPointF> pixels(kPoints);
    for (int i = 0; i < kPoints; ++i)
        pixels[static_cast<size_t>(i)] = Pixel(coordinates[static_cast<size_t>(i)], topLeft);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        QPainter p(&target);
        // Starts from the tile holding the top-left corner and draws tiles until past the right
        // and bottom edges. At 800 x 600 that is 4 or 5 columns and 3 or 4 rows.
        const int x0 = static_cast<int>(std::floor(topLeft.x() / 256));
        const int y0 = static_cast<int>(std::floor(topLeft.y() / 256));
        for (int y = y0; y * 256 < topLeft.y() + 600; ++y)
            for (int x = x0; x * 256 < topLeft.x() + 800; ++x)
                p.drawImage(QPointF(x * 256 - topLeft.x(), y * 256 - topLeft.y()), tile);
        // A 3-pixel antialiased pen with round joins and caps draws all 15,000 points in one
        // polyline.
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(230, 40, 40), 3);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPolyline(pixels.data(), kPoints);
    }
    return static_cast<double>(timer.nsecsElapsed()) / kRounds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_MAPTYPE_INI", "/nonexistent/MapType.ini"); // grid tiles, no network
    QApplication app(argc, argv);
    MAP_Initialize();
    QWidget host;
    host.resize(800, 600);
    host.show();
    // Repaints only paint once the window is exposed.
    while (!host.windowHandle() || !host.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    KartuMap *map = nullptr;
    // The centre is passed as text at zoom 14; any nonzero result ends the run.
    if (MAP_InitMap(0, static_cast<uintptr_t>(host.winId()), kZoom, T(QString::number(kLon)),
                    T(QString::number(kLat)), 0, u"default", 1, u"0", &map) != 0) {
        std::fprintf(stderr, "no map\n");
        return 1;
    }
    int track = 0;
    MAP_TKInsertTrack(map, &track);
    // Points are pushed as 7-decimal strings and drawn once at the end with MAP_TKDrawPoint.
    for (int i = 0; i < kPoints; ++i) {
        const QPointF at = Track(i);
        MAP_TKPushPoint(track, T(QString::number(at.x(), 'f', 7)),
                        T(QString::number(at.y(), 'f', 7)));
    }
    MAP_TKDrawPoint(track);
    MAP_InsertVehicle(map, 1);
    MAP_SetVehicleName(map, 1, u"CV0001");
    MAP_SelectVehicle(map, 1);
    // One untimed call of each first, so first-use costs stay out of the measured pair.
    MapRound(host, map); // warm up
    PeerRound();
    const double mapNs = MapRound(host, map);
    const double peerNs = PeerRound();
    std::printf("map vehicle update + repaint: %.2f ms\n", mapNs / 1e6);
    std::printf("QPainter tiles + polyline:    %.2f ms\n", peerNs / 1e6);
    // A ratio above 1 means the map costs more than drawing the same picture directly.
    std::printf("ratio map / QPainter:         %.2f\n", mapNs / peerNs);
    MAP_FreeMap(map);
    MAP_UnInitialize();
    return 0;
}
