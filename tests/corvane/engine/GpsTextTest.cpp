/*
 * Checks the helpers that turn a GPS record into display text: compass sector and direction name,
 * speed with its unit, and position to seven decimals after the correction chosen by map type and
 * FIXGPS. It also covers event type names and the HTML status bubble. MapLayerSpy shows which
 * coordinate correction ran and with what arguments.
 */
#include "corvane/engine/GpsText.h"

#include "MapLayerSpy.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"

#include <gtest/gtest.h>

namespace
{

// Builds a valid fix; the speed stays in the record's raw units, which FormatSpeed reads as tenths
// (1234 gives 123.4).
GpsInfo Fix(double lon, double lat, int speed, int unit, int course)
{
    GpsInfo gps{};
    gps.nValid = 1;
    gps.dLongitude = lon;
    gps.dLatitude = lat;
    gps.wSpeed = static_cast<WORD>(speed);
    gps.nSpeedUnit = unit;
    gps.wCourse = static_cast<WORD>(course);
    return gps;
}

// Each sector spans 45 degrees centred on a compass point, with edges between 22/23, 67/68 and so
// on; 338 to 359 wrap back to sector 0. Sector n reads LangText(20077 + n), so 90 degrees, in
// sector 2, reads "East".
TEST(GpsText, DirectionSectorsAtTheirEdges)
{
    const struct {
        int course;
        int sector;
    } cases[] = {{0, 0},   {22, 0},  {23, 1},  {67, 1},  {68, 2},  {157, 3}, {202, 4},
                 {247, 5}, {292, 6}, {293, 7}, {337, 7}, {338, 0}, {359, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.course);
        EXPECT_EQ(DirectionSector(c.course), c.sector);
        EXPECT_EQ(DirectionText(c.course), LangText(20077 + c.sector));
    }
    EXPECT_EQ(DirectionText(90).toStdString(), "East");
}

TEST(GpsText, SpeedTextsPerUnit)
{
    // Unit 1 is km/h, 2 is mp/h and 3 is knots; an unknown unit such as 9 falls back to km/h.
    EXPECT_EQ(FormatSpeed(1234, 1).toStdString(), "123.4 km/h");
    EXPECT_EQ(FormatSpeed(5, 3).toStdString(), "0.5 kn");
    EXPECT_EQ(FormatSpeed(600, 2).toStdString(), "60.0 mp/h");
    EXPECT_EQ(FormatSpeed(7, 9).toStdString(), "0.7 km/h");
}

TEST(GpsText, PositionNeedsAFixAndKeepsSevenDecimals)
{
    QString lon = "keep";
    QString lat = "keep";
    GpsInfo none = Fix(8.5, 47.3, 0, 1, 0);
    none.nValid = 0;
    // A record without a fix, or no record at all, returns 0 and leaves both strings as they were.
    EXPECT_EQ(FormatGpsPosition(&none, lon, lat), 0);
    EXPECT_EQ(lon.toStdString(), "keep");
    EXPECT_EQ(FormatGpsPosition(nullptr, lon, lat), 0);

    const GpsInfo fix = Fix(-122.4194155, 37.7749295, 0, 1, 0);
    EXPECT_EQ(FormatGpsPosition(&fix, lon, lat), 1);
    EXPECT_EQ(lon.toStdString(), "-122.4194155");
    EXPECT_EQ(lat.toStdString(), "37.7749295");
}

// Map type 3 takes the converted position, map type 0 the fixed one when
// FIXGPS asks for it, every other case the position as recorded. The
// stand-in corrections move the coordinates, so each case shows which ran.
TEST(GpsText, PositionIsCorrectedForTheMapType)
{
    const GpsInfo gps = Fix(8.5417, 47.3769, 0, 1, 0);
    enum Correction { kNone, kFixed, kConverted };
    const struct {
        int type;
        int fixGps;
        Correction correction;
    } cases[] = {
        {0, 0, kNone}, {0, 1, kFixed}, {1, 1, kNone}, {3, 0, kConverted}, {3, 1, kConverted}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " FIXGPS " << c.fixGps);
        // The map type comes first and FIXGPS third; the spy is cleared so each case counts only
        // its own corrections.
        CSetting::GetInstance()->SetMapOptions(c.type, 0, c.fixGps);
        MapLayerSpy() = MapLayerCalls{};
        QString lon, lat;
        ASSERT_EQ(FormatGpsPosition(&gps, lon, lat), 1);
        double expectedLon = gps.dLongitude;
        double expectedLat = gps.dLatitude;
        if (c.correction == kFixed) {
            expectedLon += kFixShiftLon;
            expectedLat += kFixShiftLat;
        } else if (c.correction == kConverted) {
            expectedLon += kConvertShiftLon;
            expectedLat += kConvertShiftLat;
        }
        // Seven decimals after the shift: for example, 8.5417 + 0.001 gives "8.5427000" when the
        // fixed position is used.
        EXPECT_EQ(lon, QString::asprintf("%.07f", expectedLon));
        EXPECT_EQ(lat, QString::asprintf("%.07f", expectedLat));
        EXPECT_EQ(MapLayerSpy().fix, c.correction == kFixed ? 1 : 0);
        EXPECT_EQ(MapLayerSpy().convert, c.correction == kConverted ? 1 : 0);
        if (c.correction == kConverted) {
            EXPECT_EQ(MapLayerSpy().convertKind, 0);
            EXPECT_EQ(MapLayerSpy().convertMode, 2);
        }
    }
    // Back to map type 0 without FIXGPS, so later tests see uncorrected positions.
    CSetting::GetInstance()->SetMapOptions(0, 0, 0);
}

TEST(GpsText, EventNames)
{
    const QString alarm = LangText(10160);
    // Codes 1001, 1003 and 1008 put the given name, or "I/O_" with the input number when it is
    // empty, before the alarm text. Code 1012 gives the alarm text alone and ignores the name, and
    // 1017 and 1020 have texts of their own.
    EXPECT_EQ(EventTypeName(1003, QString()), "I/O_3" + alarm);
    EXPECT_EQ(EventTypeName(1001, "Door"), "Door" + alarm);
    EXPECT_EQ(EventTypeName(1008, QString()), "I/O_8" + alarm);
    EXPECT_EQ(EventTypeName(1012, "ignored"), alarm);
    EXPECT_EQ(EventTypeName(1017, QString()), LangText(10024));
    EXPECT_EQ(EventTypeName(1020, QString()), LangText(10038));
    EXPECT_EQ(EventTypeNameA(1002, "Rear door"), "Rear door" + alarm);
    // An unterminated name is read up to its buffer's end, no further.
    char unterminated[300];
    // 300 bytes with no terminator: the A variant reads at most 260 of them, so the result is 260
    // characters plus the alarm text.
    std::fill(std::begin(unterminated), std::end(unterminated), 'a');
    EXPECT_EQ(EventTypeNameA(1001, unterminated).size(), 260 + alarm.size());
}

TEST(GpsText, BubbleLinesInOrder)
{
    // Speed 6050 in unit 2 shows as "60.50 mp/h", with two decimals unlike FormatSpeed. Course 90
    // adds the sector-2 text LangText(20079) in brackets.
    GpsInfo gps = Fix(8.5417, 47.3769, 6050, 2, 90);
    IoStatusInfo status{};
    status.status[0] = 1; // ACC on
    status.status[1] = 1; // brake
    status.status[5] = 1; // course valid
    // The fields are year, month, day of week, day, hour, minute, second and milliseconds, so the
    // bubble shows day 4, not the day of week.
    const SYSTEMTIME time{2026, 5, 1, 4, 8, 30, 5, 0};
    const QString bubble = MakeStatusBubble(&gps, &status, time, "Ann");
    const QString label = "<span class ='b'>%1:</span>";
    // The lines come in the order time, speed, driver, position, alarm and status, and the bubble
    // ends in "&nbsp;".
    const QString expected =
        label.arg(LangText(10153)) + "2026-05-04 08:30:05<br/>" + label.arg(LangText(11112)) +
        "60.50 mp/h(" + LangText(20079) + ")<br/>" + label.arg(LangText(11111).trimmed()) +
        "Ann<br/>" + label.arg(LangText(10037)) + "8.5417000, 47.3769000<br/>" +
        label.arg(LangText(10160).trimmed()) + "<br/>" + label.arg(LangText(10157)) +
        LangText(62006) + "," + LangText(63000) + "<br/>&nbsp;";
    EXPECT_EQ(bubble.toStdString(), expected.toStdString());
    EXPECT_TRUE(bubble.contains("Driver:</span>Ann")) << "no blank before the colon";
}

TEST(GpsText, BubbleShowsKnotsAndEscapesRecordTexts)
{
    // Speed 1000 in unit 3 shows as "10.00 kn"; the driver text is HTML-escaped, quotes and
    // ampersand included, so no tag reaches the bubble.
    GpsInfo gps = Fix(1, 2, 1000, 3, 0);
    IoStatusInfo status{};
    status.status[0] = 2; // neither on nor off
    const QString bubble =
        MakeStatusBubble(&gps, &status, SYSTEMTIME{}, "<img src=\"file:///etc/passwd\">&");
    EXPECT_TRUE(bubble.contains("10.00 kn")) << bubble.toStdString();
    EXPECT_FALSE(bubble.contains("<img"));
    EXPECT_TRUE(bubble.contains("&lt;img src=&quot;file:///etc/passwd&quot;&gt;&amp;"));

    // Without a fix and without status, the position line keeps only ", " after its label.
    gps.nValid = 0;
    EXPECT_TRUE(MakeStatusBubble(&gps, nullptr, SYSTEMTIME{}, QString())
                    .contains(LangText(10037) + ":</span>, <br/>"));
}

} // namespace
