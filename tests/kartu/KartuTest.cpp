// The map layer through its C interface, against a loopback tile server; no
// test reaches the network.
#include "TileServer.h"
#include "kartu_api.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{

// Views the text's UTF-16 buffer; valid while text lives, which for a temporary made in a call's
// argument list lasts until that call returns.
const char16_t *T(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Coordinate of a world pixel at zoom (inverse Web-Mercator).
QPointF Coordinate(double px, double py, int zoom)
{
    // At zoom 3 the world is 2048 pixels wide, so px = 1280.5 gives lon = 1280.5 / 2048 * 360 -
    // 180, about 45.09, and py = 768 gives n = pi/4 and a latitude of about 40.98.
    const double size = 256.0 * (1 << zoom);
    const double lon = px / size * 360.0 - 180.0;
    const double n = M_PI - 2.0 * M_PI * py / size;
    return QPointF(lon, 180.0 / M_PI * std::atan(std::sinh(n)));
}

QString CacheFile(int type, int z, int x, int y)
{
    // Where the tests expect the map layer to cache a tile: under XDG_CACHE_HOME, which main
    // points at a temporary directory, then type, zoom, x and y.
    return QStringLiteral("%1/corvane/tiles/%2/%3/%4/%5.png")
        .arg(qEnvironmentVariable("XDG_CACHE_HOME"))
        .arg(type)
        .arg(z)
        .arg(x)
        .arg(y);
}

// Each test gets a freshly initialised map layer and a shown 512x512 host; TearDown frees the map
// only if it is still in map, so tests that free it themselves reset map to nullptr.
class KartuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(MAP_Initialize(), 0);
        host.resize(512, 512);
        host.show();
    }
    void TearDown() override
    {
        if (map)
            MAP_FreeMap(map);
    }
    // MapType.ini with one type whose tiles come from address.
    void UseTiles(int type, const QString &address, const QString &extra = QString())
    {
        // Kept in the fixture's temporary directory and truncated on each call, so a later call in
        // the same test replaces the types; CORVANE_MAPTYPE_INI must point at it before OpenMap.
        const QString ini = dir.path() + "/MapType.ini";
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // MAP_0 is the type under test, with the given tile address and any extra lines; MAP_1 is
        // a second type with VALUE 3 and no tile address; Caption_0 and Caption_1 follow the order
        // of LANGUAGES.
        file.write(QStringLiteral("[CONFIG]\nCOUNT=2\nLANGUAGES=english,chinese\n"
                                  "[MAP_0]\nVALUE=%1\nCaption_0=Streets\nCaption_1=Jie\n"
                                  "TILES=%2\nATTRIBUTION=Test tiles\n%3"
                                  "[MAP_1]\nVALUE=3\nCaption_0=Satellite\n")
                       .arg(type)
                       .arg(address, extra)
                       .toUtf8());
        file.close();
        qputenv("CORVANE_MAPTYPE_INI", ini.toUtf8());
    }
    // A map of type centred on the corner of tiles (4,2)..(5,3) at zoom 3.
    void OpenMap(int type)
    {
        // Half a pixel off the corner, so rounding cannot bring in a neighbour.
        const QPointF centre = Coordinate(5 * 256 + 0.5, 3 * 256 + 0.5, 3);
        // Passes the host widget's window id and coordinates printed to nine decimals; the 3
        // matches the zoom the centre was computed at.
        ASSERT_EQ(MAP_InitMap(type, static_cast<uintptr_t>(host.winId()), 3,
                              T(QString::number(centre.x(), 'f', 9)),
                              T(QString::number(centre.y(), 'f', 9)), 0, u"default", 1, u"0,3",
                              &map),
                  0);
        ASSERT_NE(map, nullptr);
    }
    bool LoadComplete(int ms = 20000)
    {
        // qWaitFor keeps processing Qt events while it polls, so the map can progress; 0 from
        // MAP_IsLoadComplete means done.
        return QTest::qWaitFor([this] { return MAP_IsLoadComplete(map) == 0; }, ms);
    }
    // Renders the host together with its child widgets and reads one pixel.
    QColor At(int x, int y) { return QColor(host.grab().toImage().pixel(x, y)); }

    QTemporaryDir dir;
    QWidget host;
    KartuMap *map = nullptr;
};

TEST_F(KartuTest, FetchesOnlyVisibleTilesAndCachesThem)
{
    CTileServer server;
    UseTiles(7, server.Address());
    OpenMap(7);
    ASSERT_TRUE(LoadComplete());
    // Each wait gives the tiles time to arrive; the checks after it say what came.
    (void)QTest::qWaitFor([&] { return server.requests.size() >= 4; }, 10000);
    QStringList requests = server.requests;
    requests.sort();
    EXPECT_EQ(requests, QStringList({"/3/4/2.png", "/3/4/3.png", "/3/5/2.png", "/3/5/3.png"}));
    EXPECT_TRUE(server.lastUserAgent.startsWith("Corvane/")) << server.lastUserAgent.constData();
    // The fetch thread writes the cache after the tiles are shown.
    for (int x : {4, 5})
        for (int y : {2, 3})
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return QFile::exists(CacheFile(7, 3, x, y)); }, 10000))
                << x << "," << y;
    (void)QTest::qWaitFor([&] { return At(100, 100) == server.colour; }, 10000);
    // Taking the centre at view pixel 256, view x maps to world x + 1024.5 and view y to world y +
    // 512.5: (100, 100) lies in tile (4, 2) and (400, 300) in tile (5, 3).
    EXPECT_EQ(At(100, 100), server.colour) << "the host's grab shows the map";
    EXPECT_EQ(At(400, 300), server.colour);
}

TEST_F(KartuTest, CacheServesWithTheServerDown)
{
    {
        CTileServer first;
        UseTiles(17, first.Address());
        OpenMap(17);
        ASSERT_TRUE(LoadComplete());
        // Tile (5, 3) is the one holding view pixel (300, 300), world (1324.5, 812.5), checked at
        // the end of the test.
        ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(CacheFile(17, 3, 5, 3)); }, 10000));
        MAP_FreeMap(map);
        map = nullptr;
    }
    CTileServer second; // would answer in another colour if asked
    second.colour = QColor(200, 30, 30);
    UseTiles(17, second.Address());
    // Closed before the map opens; the same type 17 makes the second map find the first map's
    // cache files.
    second.Close();
    OpenMap(17);
    ASSERT_TRUE(LoadComplete(1000)) << "cached tiles settle the first round at once";
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.requests.isEmpty());
    // The colour is not second's red, so it came from the cache.
    EXPECT_EQ(At(300, 300), QColor(40, 160, 90));
}

TEST_F(KartuTest, BadAnswersAreNotCached)
{
    for (auto answer :
         {CTileServer::Answer::NotFound, CTileServer::Answer::Garbage, CTileServer::Answer::Huge}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // A type per answer, so each case checks only its own cache directory.
        const int type = 20 + static_cast<int>(answer);
        CTileServer server;
        server.answer = answer;
        UseTiles(type, server.Address());
        OpenMap(type);
        ASSERT_TRUE(LoadComplete());
        EXPECT_FALSE(
            QDir(qEnvironmentVariable("XDG_CACHE_HOME") + "/corvane/tiles/" + QString::number(type))
                .exists());
        EXPECT_EQ(At(100, 100), QColor(242, 242, 238)) << "a missing tile is the light grid";
        MAP_FreeMap(map);
        map = nullptr;
    }
}

TEST_F(KartuTest, WithoutAServerTheGridShowsAndLoadingEnds)
{
    quint16 port = 0;
    {
        CTileServer probe;
        // Port of a server already closed, so nothing accepts connections there and loading must
        // end on its own well before the 20 s default wait.
        port = probe.Port();
    } // closed again: nothing listens there
    UseTiles(9, QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port));
    QElapsedTimer timer;
    timer.start();
    OpenMap(9);
    // Failing tiles must still settle loading within 5.5 s, measured from before OpenMap.
    ASSERT_TRUE(LoadComplete(5500));
    EXPECT_LE(timer.elapsed(), 5500);
    EXPECT_EQ(At(10, 10), QColor(242, 242, 238));
}

TEST_F(KartuTest, TrackPointLandsOnItsProjectedPixel)
{
    UseTiles(11, QString()); // no tile address: grid only
    OpenMap(11);
    int track = 0;
    ASSERT_EQ(MAP_TKInsertTrack(map, &track), 0);
    // Two points 100 pixels apart on the row y = 200 of the view.
    const QPointF a = Coordinate(4 * 256 + 100, 2 * 256 + 200, 3);
    const QPointF b = Coordinate(4 * 256 + 200, 2 * 256 + 200, 3);
    for (const QPointF &p : {a, b})
        ASSERT_EQ(MAP_TKPushPoint(track, T(QString::number(p.x(), 'f', 9)),
                                  T(QString::number(p.y(), 'f', 9))),
                  0);
    EXPECT_EQ(At(150, 200), QColor(242, 242, 238)) << "pushed points wait for the draw call";
    ASSERT_EQ(MAP_TKDrawPoint(track), 0);
    const QColor line = At(150, 200);
    EXPECT_GT(line.red(), 200);
    EXPECT_LT(line.green(), 80);
    EXPECT_EQ(At(150, 210), QColor(242, 242, 238));

    // A second delete and a push to the deleted id return 1, and the line is gone from the view.
    EXPECT_EQ(MAP_TKDeleteTrack(track), 0);
    EXPECT_EQ(MAP_TKDeleteTrack(track), 1) << "an unknown track";
    EXPECT_EQ(MAP_TKPushPoint(track, u"1", u"2"), 1);
    EXPECT_EQ(At(150, 200), QColor(242, 242, 238));
}

TEST_F(KartuTest, VehiclesAndTheirBubble)
{
    UseTiles(12, QString());
    OpenMap(12);
    // World (1280, 768) is half a pixel up and left of the centre, close to view (256, 256).
    const QPointF at = Coordinate(5 * 256, 3 * 256, 3); // the centre
    const QString lon = QString::number(at.x(), 'f', 9);
    const QString lat = QString::number(at.y(), 'f', 9);
    ASSERT_EQ(MAP_InsertVehicle(map, 4), 0);
    // Inserting an id already present returns 1.
    EXPECT_EQ(MAP_InsertVehicle(map, 4), 1) << "inserted once";
    EXPECT_EQ(MAP_SetVehicleName(map, 4, u"Bus 4"), 0);
    EXPECT_EQ(MAP_UpdateVehicle(map, 4, T(lon), T(lat), 2, 0, u"50 km/h", u"", u"<b>Speed</b>"), 0);
    const QImage plain = host.grab().toImage();
    EXPECT_NE(QColor(plain.pixel(256, 256)), QColor(242, 242, 238)) << "the arrow";
    EXPECT_EQ(MAP_SelectVehicle(map, 4), 0);
    const QImage selected = host.grab().toImage();
    // The bubble opens above the vehicle (turned left at the right edge).
    EXPECT_NE(selected.copy(0, 100, 512, 140), plain.copy(0, 100, 512, 140));
    EXPECT_EQ(selected.copy(0, 300, 512, 212), plain.copy(0, 300, 512, 212));
    // Selecting an id never inserted, or updating a deleted one, returns 1.
    EXPECT_EQ(MAP_SelectVehicle(map, 5), 1);
    EXPECT_EQ(MAP_DeleteVehicle(map, 4), 0);
    EXPECT_EQ(MAP_UpdateVehicle(map, 4, T(lon), T(lat), 0, 0, u"", u"", u""), 1);
}

// On a map narrower than the bubble, the bubble of a vehicle in the middle is
// neither cut off at the left nor at the right edge.
TEST_F(KartuTest, BubbleStaysInsideANarrowMap)
{
    for (const int width : {300, 220}) {
        SCOPED_TRACE(width);
        // The host is resized before OpenMap, so the map starts at the narrow width; UseTiles
        // rewrites the same ini for each round.
        host.resize(width, 400);
        UseTiles(12, QString());
        OpenMap(12);
        const QPointF at = Coordinate(5 * 256, 3 * 256, 3); // the centre
        ASSERT_EQ(MAP_InsertVehicle(map, 1), 0);
        ASSERT_EQ(MAP_UpdateVehicle(map, 1, T(QString::number(at.x(), 'f', 9)),
                                    T(QString::number(at.y(), 'f', 9)), 0, 0, u"", u"",
                                    u"<b>Speed</b> 50 km/h<br>Direction North-east<br>"
                                    u"Position 8.5417 E 47.3769 N"),
                  0);
        const QImage plain = host.grab().toImage();
        ASSERT_EQ(MAP_SelectVehicle(map, 1), 0);
        const QImage selected = host.grab().toImage();
        ASSERT_EQ(selected.size(), plain.size());
        // Bounding columns of every pixel that selecting changed; left starts past the last column
        // and right before the first, so right stays -1 if nothing changed.
        int left = selected.width(), right = -1;
        for (int y = 0; y < selected.height(); ++y)
            for (int x = 0; x < selected.width(); ++x)
                if (selected.pixel(x, y) != plain.pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "no bubble drawn";
        EXPECT_GT(left, 0) << "cut off at the left edge";
        EXPECT_LT(right, selected.width() - 1) << "cut off at the right edge";
        // At width 220 the changed area must span more than 110 columns.
        EXPECT_GT(right - left, width / 2) << "the bubble, not only the arrow";
        MAP_FreeMap(map);
        map = nullptr;
    }
}

// The part of the map above the vehicle's arrow that selecting the vehicle
// changed: the bubble.
QRect BubbleArea(const QImage &plain, const QImage &selected, int above)
{
    // The union of 1x1 rectangles is their bounding rectangle; it stays empty if no pixel above
    // the row limit changed.
    QRect area;
    for (int y = 0; y < above; ++y)
        for (int x = 0; x < selected.width(); ++x)
            if (selected.pixel(x, y) != plain.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

// A bubble is as wide as its text (up to the bubble width), and an image it
// names, never loaded, leaves no trace.
TEST_F(KartuTest, BubbleFitsItsTextAndLeavesImagesOut)
{
    UseTiles(12, QString());
    OpenMap(12);
    const QPointF at = Coordinate(5 * 256, 3 * 256, 3); // the centre, (256, 256)
    const QString lon = QString::number(at.x(), 'f', 9);
    const QString lat = QString::number(at.y(), 'f', 9);
    ASSERT_EQ(MAP_InsertVehicle(map, 1), 0);
    const auto shown = [&](const QString &bubble) {
        EXPECT_EQ(MAP_UpdateVehicle(map, 1, T(lon), T(lat), 0, 0, u"", u"", T(bubble)), 0);
        return host.grab().toImage();
    };
    // Both images carry the same bubble text, so the only change between them is the selection.
    const QImage plain = shown(QStringLiteral("<b>Speed</b>:50 km/h"));
    ASSERT_EQ(MAP_SelectVehicle(map, 1), 0);
    const QImage selected = shown(QStringLiteral("<b>Speed</b>:50 km/h"));
    // Only rows 0 to 242 are searched.
    const QRect bubble = BubbleArea(plain, selected, 256 - 13);
    ASSERT_FALSE(bubble.isEmpty());
    QFont bold = host.font();
    bold.setBold(true);
    // Expected text width: bold Speed plus the regular rest, in the host's font; the bubble may be
    // at most 20 pixels wider.
    const int text = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Speed")) +
                     QFontMetrics(host.font()).horizontalAdvance(QStringLiteral(":50 km/h"));
    EXPECT_GE(bubble.width(), text);
    EXPECT_LE(bubble.width(), text + 20) << "no room beyond the text and its margins";
    EXPECT_LT(bubble.height(), 2 * QFontMetrics(host.font()).lineSpacing())
        << "one line, not wrapped";

    for (const QString &image :
         {QStringLiteral("<img src=\"file:///nowhere/x.png\" width=\"40\" height=\"40\">"),
          QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\">")}) {
        SCOPED_TRACE(image.toStdString());
        // Whole images are compared: adding the image tag must leave the view pixel for pixel as
        // with the plain text.
        EXPECT_TRUE(shown("<b>Speed</b>:50 " + image + "km/h") == selected)
            << "the same bubble as without the image";
    }
}

// Marker callback: writes code:text into the QString given as context; the two int arguments are
// ignored.
void Marker(int code, const char16_t *text, int, int, void *context)
{
    *static_cast<QString *>(context) = QString::number(code) + ":" + QString::fromUtf16(text);
}

TEST_F(KartuTest, ToolbarChoiceCallsTheMarkerCallback)
{
    UseTiles(0, QString());
    // Set before OpenMap; the toolbar must then show Caption_1 of the first type.
    ASSERT_EQ(MAP_InitLangague(u"chinese"), 0);
    OpenMap(0);
    QString chosen;
    ASSERT_EQ(MAP_SetMapMarkerCB(map, &chosen, &Marker), 0);
    ASSERT_EQ(MAP_ShowToolbar(map, 8, 1), 0);
    QComboBox *toolbar = host.findChild<QComboBox *>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    ASSERT_EQ(toolbar->count(), 2);
    EXPECT_EQ(toolbar->itemText(0).toStdString(), "Jie") << "caption of the chosen language";
    EXPECT_EQ(toolbar->itemText(1).toStdString(), "Satellite");
    // Choosing the type already shown must not call the callback; choosing the second must, with
    // the string 1:3, whose 3 matches MAP_1's VALUE.
    emit toolbar->activated(0);
    EXPECT_TRUE(chosen.isEmpty()) << "the current type is no new choice";
    emit toolbar->activated(1);
    EXPECT_EQ(chosen.toStdString(), "1:3");
    ASSERT_EQ(MAP_ShowToolbar(map, 8, 0), 0);
    EXPECT_FALSE(toolbar->isVisible());
    // Back to English, so later tests see the first captions.
    MAP_InitLangague(u"english");
}

TEST_F(KartuTest, RefitsToItsHostAndRefusesStrangers)
{
    UseTiles(13, QString());
    OpenMap(13);
    // The host's first child widget is taken as the map's widget.
    QWidget *widget = host.findChildren<QWidget *>().value(0);
    host.resize(300, 200);
    // After the host shrinks to 300x200, MoveWnd must refit the map widget to fill it.
    EXPECT_EQ(MAP_MoveWnd(map), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 300, 200));

    // A pointer the layer never handed out, which its calls must refuse with 1 rather than use.
    auto *stranger = reinterpret_cast<KartuMap *>(&host);
    EXPECT_EQ(MAP_MoveWnd(stranger), 1);
    EXPECT_EQ(MAP_IsLoadComplete(stranger), 1);
    // A non-numeric longitude is refused too, and a failed MAP_InitMap leaves the out pointer
    // null.
    EXPECT_EQ(MAP_SetCenter(map, u"not a number", u"1", 5, 0), 1);
    KartuMap *none = nullptr;
    EXPECT_EQ(MAP_InitMap(0, 0xFFFFFF, 3, u"0", u"0", 0, u"default", 1, u"0", &none), 1);
    EXPECT_EQ(none, nullptr);

    int fromThread = -1;
    // The same call on another thread returns 1; the join comes before fromThread is read.
    std::thread other([&] { fromThread = MAP_SetCenter(map, u"1", u"1", 5, 0); });
    other.join();
    EXPECT_EQ(fromThread, 1) << "only the UI thread may call";

    double lon = 0, lat = 0;
    // Both conversions return the input coordinates unchanged for these arguments.
    EXPECT_EQ(MAP_FixGps(8.5, 47.25, &lon, &lat), 0);
    EXPECT_EQ(lon, 8.5);
    EXPECT_EQ(lat, 47.25);
    EXPECT_EQ(MAP_ConvertGps(0, -1.5, 2.5, 2, &lon, &lat), 0);
    EXPECT_EQ(lon, -1.5);
    EXPECT_EQ(lat, 2.5);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen rendering unless the caller chose a platform, so grabs work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cache;
    // Set before QApplication and every test, so each tile cache lands in this directory, which is
    // removed when main returns.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Called once after all tests, while app still exists; MAP_Initialize runs in every SetUp.
    MAP_UnInitialize();
    return result;
}
