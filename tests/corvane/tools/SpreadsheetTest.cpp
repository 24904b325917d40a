// The spreadsheet of a GPS export, read back with openpyxl.
#include "ToolsTestUtil.h"
#include "corvane/foundation/UniquePath.h"
#include "corvane/tools/GpsSpreadsheet.h"
#include "reelfmt_api.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A sample is a 4-byte header whose first byte holds the flags, followed by the raw GpsInfo bytes
// and then the GSensorInfo bytes, each present only when its flag is set.
std::vector<uint8_t> Record(bool gps, bool sensor)
{
    std::vector<uint8_t> record(4);
    record[0] = uint8_t((gps ? GPS_STATUS_HAS_GPS : 0) | (sensor ? GPS_STATUS_HAS_GSENSOR : 0));
    if (gps) {
        GpsInfo info{};
        info.nValid = 1;
        info.nSpeedUnit = GPS_SPEED_UNIT_KMH;
        info.wCourse = 271;
        info.wSpeed = 6543;
        // These values come back in the sheet, with longitude and latitude written to six decimals
        // (-8.541725 and 47.376900).
        info.dLongitude = -8.5417251;
        info.dLatitude = 47.3769004;
        const auto *bytes = reinterpret_cast<const uint8_t *>(&info);
        record.insert(record.end(), bytes, bytes + sizeof(info));
    }
    if (sensor) {
        GSensorInfo info{};
        info.x = -25;
        info.y = 7;
        info.z = 104;
        info.scale = 100;
        const auto *bytes = reinterpret_cast<const uint8_t *>(&info);
        record.insert(record.end(), bytes, bytes + sizeof(info));
    }
    return record;
}

} // namespace

TEST(GpsSpreadsheet, HeaderThenOneRowOfTextPerSample)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("A.grec.xlsx");
    auto sheet = CGpsSpreadsheet::Create(path);
    ASSERT_TRUE(sheet);
    // Every row uses the same stamp; the expected TIME text below is what the sheet writes for it.
    const uint64_t stamp = 1778751001234567ull;
    auto truncated = Record(true, true);
    // The record is one byte short of a whole GpsInfo, so its row must come out empty.
    truncated.resize(4 + sizeof(GpsInfo) - 1); // flags promise more than the record holds
    const std::vector<uint8_t> records[] = {Record(true, true), Record(true, false),
                                            Record(false, true), truncated, Record(false, false)};
    for (const auto &r : records)
        sheet->WriteRow(r.data(), int(r.size()), stamp);
    ASSERT_TRUE(sheet->Close());

    // Each row is read back as its cells joined by "|"; an empty result means the reader could not
    // run.
    const QStringList rows = SpreadsheetRows(path);
    if (rows.isEmpty())
        GTEST_SKIP() << "no python with openpyxl";
    // The sheet name comes first, then the header row; parts absent from a record leave empty
    // cells, and a record with no data, or a truncated one, gives a row of eleven empty cells.
    const QStringList expected = {
        "GPS",
        "TIME|VALID|LON|LAT|ANGLE|SPEED|SPEEDUNIT|X|Y|Z|UNIT",
        "17787510012|1|-8.541725|47.376900|271|6543|1|-25|7|104|100",
        "17787510012|1|-8.541725|47.376900|271|6543|1||||",
        "|||||||-25|7|104|100",
        "||||||||||",
        "||||||||||",
    };
    EXPECT_EQ(rows, expected);
    KeepToolsArtifact(path, "export.xlsx");
}

TEST(GpsSpreadsheet, NamesFollowEachOtherAndExistingFilesAreKept)
{
    QTemporaryDir dir;
    // A free name is used as is; once that file exists, the next name gets the suffix _1.
    const QString first = MakeUniquePath(dir.path(), "A.grec", ".xlsx");
    EXPECT_EQ(first, dir.path() + "/A.grec.xlsx");
    auto one = CGpsSpreadsheet::Create(first);
    ASSERT_TRUE(one);
    EXPECT_EQ(MakeUniquePath(dir.path(), "A.grec", ".xlsx"), dir.path() + "/A.grec_1.xlsx");
    // The file from the first Create still exists, so a second Create on the same path returns
    // nothing.
    EXPECT_FALSE(CGpsSpreadsheet::Create(first)) << "an existing file is never replaced";
    EXPECT_TRUE(one->Close());
    // A missing folder and an empty path both fail.
    EXPECT_FALSE(CGpsSpreadsheet::Create(dir.filePath("missing/A.xlsx")));
    EXPECT_FALSE(CGpsSpreadsheet::Create(QString()));
}
