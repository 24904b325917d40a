/*
 * Checks CGMap against the map layer, using a fixture that shows a 320×240 host widget and
 * rewrites MapType.ini around each test. It covers how the map-type list and the toolbar follow
 * that file, and that a track or vehicle is made, selected and deleted only once even when asked
 * twice. It also checks that calls made before InitMap do nothing, and how the bubble texts are
 * built.
 */
#include "corvane/engine/GMap.h"

#include "MapLayerSpy.h"
#include "PlaybackTestEnv.h"
#include "corvane/engine/GMapFunctions.h"
#include "corvane/foundation/Language.h"
#include "kartu_api.h"

#include <QComboBox>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

class GMapTest : public ::testing::Test
{
protected:
    // MAP_Initialize must succeed before any map call, and the host is shown so that the toolbar's
    // isVisible check below can become true.
    void SetUp() override
    {
        ASSERT_EQ(MAP_Initialize(), 0);
        qputenv("CORVANE_MAPTYPE_INI", (TestHome() + "/no-tiles.ini").toUtf8());
        host.resize(320, 240);
        host.show();
    }
    // Restores a one-entry MapType.ini (VALUE=0), so the next test does not inherit a list written
    // by this one.
    void TearDown() override
    {
        map.FreeMap();
        WriteMapTypes("[CONFIG]\nCOUNT=1\n[MAP_0]\nVALUE=0\n");
    }
    static void WriteMapTypes(const QByteArray &text)
    {
        QFile file(TestProgramFolder() + "MapType.ini");
        // An ASSERT inside this void helper returns only from the helper; the calling test goes
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    bool Init()
    {
        return map.InitMap(0, static_cast<uintptr_t>(host.winId()), 12, "8.54", "47.37",
                           GetMapTypeList());
    }

    QWidget host;
    CGMap map;
};

TEST_F(GMapTest, TypeListAndToolbarFollowMapTypeIni)
{
    WriteMapTypes("[CONFIG]\nCOUNT=0\n");
    // With COUNT=0 no entry is listed and the list falls back to "0,1,3"; with that list the
    // toolbar combo box exists but stays hidden.
    EXPECT_EQ(GetMapTypeList().toStdString(), "0,1,3");
    ASSERT_TRUE(Init());
    map.ShowToolbar();
    QComboBox *toolbar = host.findChild<QComboBox *>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->isVisible());
    // Freed so that the second Init below starts from no map.
    map.FreeMap();

    // Two listed entries, VALUE 0 and 3, give the list "0,3", and the toolbar is then shown.
    WriteMapTypes("[CONFIG]\nCOUNT=2\n[MAP_0]\nVALUE=0\n[MAP_1]\nVALUE=3\n");
    EXPECT_EQ(GetMapTypeList().toStdString(), "0,3");
    ASSERT_TRUE(Init());
    map.ShowToolbar();
    EXPECT_TRUE(host.findChild<QComboBox *>()->isVisible());
}

TEST_F(GMapTest, VehicleInsertedAndSelectedOnceTrackDeletedOnce)
{
    ASSERT_TRUE(Init());
    // Cleared after Init so only the calls made below are counted.
    MapLayerSpy() = MapLayerCalls{};
    GpsInfo gps{};
    gps.nValid = 1;
    gps.dLongitude = 8.54;
    gps.dLatitude = 47.37;
    map.InsertTrack();
    const int track = map.GetTrackId();
    ASSERT_NE(track, -1);
    map.InsertTrack();
    EXPECT_EQ(map.GetTrackId(), track) << "a second track is never made";
    for (int i = 0; i < 2; ++i)
        map.UpdateVehicle(7, "Bus", "8.54", "47.37", "10.0 km/h", 2, &gps, nullptr, SYSTEMTIME{},
                          "Ann");
    EXPECT_EQ(map.GetVehicleId(), 7);
    EXPECT_EQ(MapLayerSpy().selectVehicle, 1) << "two updates select the vehicle once";
    // Asked of the layer directly: a result of 1 means id 7 was already inserted by UpdateVehicle.
    EXPECT_EQ(MAP_InsertVehicle(map.GetHandle(), 7), 1) << "the vehicle already exists";

    map.DeleteTrack();
    EXPECT_EQ(map.GetTrackId(), -1);
    map.DeleteTrack();
    EXPECT_EQ(MapLayerSpy().deleteTrack, 1) << "deleting twice calls the layer once";
    EXPECT_EQ(MAP_TKDeleteTrack(track), 1) << "the layer no longer knows the track";
    map.DeleteVehicle();
    EXPECT_EQ(map.GetVehicleId(), -1);
    EXPECT_EQ(MAP_SelectVehicle(map.GetHandle(), 7), 1) << "the layer no longer knows it";
}

TEST_F(GMapTest, WithoutAMapNothingHappens)
{
    // No InitMap was made, so each call below is ignored: no track or vehicle id is set and
    // loading never completes.
    map.SetCenter("1", "2");
    map.InsertTrack();
    map.UpdateVehicle(1, "x", "1", "2", "", 0, nullptr, nullptr, SYSTEMTIME{}, "");
    EXPECT_EQ(map.GetTrackId(), -1);
    EXPECT_EQ(map.GetVehicleId(), -1);
    EXPECT_FALSE(map.IsLoadComplete());
    EXPECT_FALSE(map.InitMap(0, 0xFFFFFF, 12, "1", "2", "0"));
}

TEST_F(GMapTest, ReportBubbleHasOnlyGivenLines)
{
    // The driver goes under the driver label, not under the time label.
    EXPECT_EQ(CGMap::MakeReportBubble("Ann", "5 km/h").toStdString(),
              ("<span class='b'>" + LangText(11180) + ":</span>Ann<br/><span class='b'>" +
               LangText(11181) + ":</span>5 km/h<br/>")
                  .toStdString());
    // An empty speed drops its line, and the driver text is HTML-escaped.
    EXPECT_EQ(CGMap::MakeReportBubble("<b>", QString()).toStdString(),
              ("<span class='b'>" + LangText(11180) + ":</span>&lt;b&gt;<br/>").toStdString());
    // MakeBubble keeps only the time line when the other two texts are empty.
    EXPECT_EQ(CGMap::MakeBubble("08:30:05", QString(), QString()).toStdString(),
              ("<span class='b'>" + LangText(10153) + ":</span>08:30:05<br/>").toStdString());
}

} // namespace
