/*
 * Tests the GPS text helpers. BuildGprmc turns a GpsInfo fix and a stamp in seconds into an RMC
 * sentence. BuildGpsTextRecord reads a status block of flags, length word, GpsInfo and G-sensor
 * data into a fixed-size record that holds the sentence, G-sensor slots and an end marker. The
 * same sentence is expected under a locale whose decimal separator is a comma.
 */
#include "GpsTextRecord.h"
#include "TempFolder.h"
#include "reelfmt_api.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

// 2023-11-05 10:20:30 UTC
constexpr int64_t kStampSeconds = 1699179630;

// A valid fix shared by all tests; kExample is the sentence it must give at kStampSeconds.
GpsInfo ExampleFix()
{
    GpsInfo gps{};
    gps.nValid = 1;
    gps.nSpeedUnit = GPS_SPEED_UNIT_KMH;
    gps.wCourse = 180;
    gps.wSpeed = 5000;
    gps.dLatitude = 31.123456789;
    gps.dLongitude = 121.987654321;
    return gps;
}

const char kExample[] =
    "$GPRMC,102030,A,3107.407407340,N,12159.259259260,E,27.0,180,051123,,*33\r\n";

// A locale whose decimal separator is a comma, built into a private folder
// (the locale is loaded when set, so the folder may go after that).
bool UseCommaLocale(const TempFolder &folder)
{
    // A locale already installed is used directly; otherwise one is compiled with localedef into
    // the folder, and LOCPATH points setlocale at it.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;
    const std::string dir = folder.Root().string();
    const std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    // A nonzero exit is accepted as long as the locale folder was written.
    if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir + "/de_DE.UTF-8"))
        return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

} // namespace

TEST(GpsTextRecord, GprmcOfTheExampleFixInAnyLocale)
{
    EXPECT_EQ(BuildGprmc(ExampleFix(), kStampSeconds), kExample);
    const TempFolder locales;
    if (!UseCommaLocale(locales))
        GTEST_SKIP() << "no comma locale can be made here";
    // Confirms that printf really uses a comma before the second comparison, which therefore runs
    // under that locale; the C locale is restored afterwards.
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    EXPECT_EQ(BuildGprmc(ExampleFix(), kStampSeconds), kExample);
    std::setlocale(LC_ALL, "C");
}

// Negative latitude and longitude must print as their absolute values with S and W, and zero as N
// and E. Latitude, longitude and speed are matched as one run of fields.
TEST(GpsTextRecord, HemispheresAndUnits)
{
    struct Case {
        double lat, lon;
        int unit;
        WORD speed;
        const char *latText, *lonText, *speedText;
    } cases[] = {
        {-33.5, -70.25, GPS_SPEED_UNIT_KNOTS, 1234, ",3330.000000000,S", ",7015.000000000,W",
         ",12.3,"},
        {0.0, 0.0, GPS_SPEED_UNIT_MPH, 10000, ",0.000000000,N", ",0.000000000,E", ",86.9,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.latText);
        GpsInfo gps = ExampleFix();
        gps.dLatitude = c.lat;
        gps.dLongitude = c.lon;
        gps.nSpeedUnit = c.unit;
        gps.wSpeed = c.speed;
        const std::string s = BuildGprmc(gps, kStampSeconds);
        EXPECT_NE(s.find(std::string(c.latText) + std::string(c.lonText) + c.speedText),
                  std::string::npos)
            << s;
    }
}

TEST(GpsTextRecord, RecordFromStatusBlocks)
{
    // Status record: flags, length word, GpsInfo, one GSensorInfo (72 bytes).
    uint8_t status[4 + sizeof(GpsInfo) + sizeof(GSensorInfo)] = {};
    status[0] = GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR;
    GpsInfo gps = ExampleFix();
    std::memcpy(status + 4, &gps, sizeof(gps));
    GSensorInfo g{};
    g.x = -5;
    g.y = 7;
    g.z = 1000;
    g.scale = 1024;
    std::memcpy(status + 4 + sizeof(GpsInfo), &g, sizeof(g));

    uint8_t out[kGpsTextRecordBytes];
    // The extra 999 µs must not change the sentence, which is built from whole seconds.
    BuildGpsTextRecord(status, sizeof(status), uint64_t(kStampSeconds) * 1000000 + 999, out);
    EXPECT_STREQ(reinterpret_cast<const char *>(out), kExample);
    const uint8_t slot0[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0xFB, 0xFF, 7, 0, 0xE8, 0x03};
    EXPECT_EQ(std::memcmp(out + kGpsTextSlotsOffset, slot0, 16), 0);
    const uint8_t zeros[144] = {};
    EXPECT_EQ(std::memcmp(out + kGpsTextSlotsOffset + 16, zeros, 144), 0); // slot 0 only
    EXPECT_EQ(std::memcmp(out + kGpsTextEndOffset, "text end", 8), 0);

    // No fix: empty sentence, the G-sensor slot still filled.
    gps.nValid = 0;
    std::memcpy(status + 4, &gps, sizeof(gps));
    BuildGpsTextRecord(status, sizeof(status), uint64_t(kStampSeconds) * 1000000, out);
    // With no valid fix the record starts with a zero byte, so its sentence is empty.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(std::memcmp(out + kGpsTextSlotsOffset, slot0, 16), 0);

    // A record cut inside its G-sensor block reads nothing past its length.
    BuildGpsTextRecord(status, sizeof(status) - 1, 0, out);
    EXPECT_EQ(std::memcmp(out + kGpsTextSlotsOffset, zeros, 16), 0);
}
