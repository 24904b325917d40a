// The GPS export layer on recordings of the three formats: every kind of
// file checked by an outside reader against the synthetic drive, the range,
// unique names, a stop halfway, and the arguments it refuses.
#include "CommandOutput.h"
#include "TrackoutRecordings.h"
#include "WaitFor.h"
#include "reelfmt_status.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// The range handed to Trackout_Start, in milliseconds from the recording's start. CheckSamples
// turns it into microsecond stamps (times 1000) and whole seconds 4 to 12. The KML test also
// expects this range to begin before the first valid fix.
constexpr int kFromMs = 4000;
constexpr int kToMs = 12000;

// Splits text into lines, strips a trailing CR so CRLF files compare like LF files, and drops
// empty lines so a final newline adds no line to the counts checked later. Example: "a\r\n\r\nb\n"
// gives {"a", "b"}.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Reads the whole file in binary mode so CRs reach Lines untouched. A file that cannot be opened
// reads as an empty string.
std::string ReadText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The coordinates of the KML file as a standard XML parser reads them; the
// first line is "ok" when the document parsed with the KML 2.2 root.
std::vector<std::string> KmlCoordinates(const fs::path &file)
{
    // The script exits through a failed assert or parse error when the document is not KML 2.2.
    // Its traceback then replaces "ok" as the first line. Otherwise every whitespace-separated
    // "lon,lat,alt" tuple of the first LineString becomes its own line.
    const std::string script = "import sys, xml.etree.ElementTree as E\n"
                               "ns = '{http://www.opengis.net/kml/2.2}'\n"
                               "root = E.parse(sys.argv[1]).getroot()\n"
                               "assert root.tag == ns + 'kml', root.tag\n"
                               "c = root.find('.//' + ns + 'LineString/' + ns + 'coordinates')\n"
                               "print('ok')\n"
                               "print('\\n'.join((c.text or '').split()))\n";
    // 2>&1 folds Python's error output into the captured text, so a parse failure shows up in the
    // "ok" check's message.
    return Lines(CommandOutput("python3 -c " + ShellQuote(script) + " " +
                               ShellQuote(file.string()) + " 2>&1"));
}

// One file of each kind is kept for a look with other programs.
void KeepArtifact(const TrackoutRecording &recording, const fs::path &file, const std::string &name)
{
    // Only the grec run of the three parameterised runs keeps its file, so each kind is kept once.
    // Copy errors go into ec and never fail the test.
    if (std::string(recording.label) != "grec")
        return;
    const fs::path folder = fs::path(CORVANE_BUILD_DIR) / "test-artifacts" / "tools";
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy_file(file, folder / name, fs::copy_options::overwrite_existing, ec);
}

// Runs one export of the range to its end.
struct FinishedExport {
    // Registered with the export as its callback target, so it has to live at least as long as the
    // handle. Here the caller owns it through out.
    ExportObserver observer;
    std::string path;
};

// Runs Open, GetFilePath, Start, a wait for the end callback, Stop and Close in that order. The
// path is read before Start so it names the file actually chosen, suffix included. A failed ASSERT
// leaves only this helper; the test is still marked failed and goes on.
void RunExport(const TrackoutRecording &recording, const std::vector<int> &channels, int kind,
               const std::string &proposed, FinishedExport &out)
{
    TrackoutExport *handle = OpenExport(recording, channels, kind, proposed, out.observer);
    ASSERT_NE(handle, nullptr);
    char path[TROUT_PATH_BYTES] = {};
    ASSERT_EQ(Trackout_GetFilePath(handle, path, sizeof(path)), 0);
    out.path = path;
    ASSERT_EQ(Trackout_Start(handle, kFromMs, kToMs), 0);
    // ends is atomic, so it can be polled here while the callbacks update it. The wait gives up
    // after 60 s.
    EXPECT_TRUE(WaitFor([&] { return out.observer.ends > 0; }, std::chrono::seconds(60)));
    // Stop is called even after the run ended and must still succeed. Exactly one end callback,
    // with the done code, is expected.
    EXPECT_EQ(Trackout_Stop(handle), 0);
    EXPECT_EQ(Trackout_CloseFile(handle), 0);
    EXPECT_EQ(out.observer.ends, 1);
    EXPECT_EQ(out.observer.endCode, TROUT_END_DONE);
}

// The parameter is an index into TrackoutRecordings (0 to 2). The library is initialised once for
// the whole suite and released after it.
class TrackoutFormat : public testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { Trackout_Initialize(); }
    static void TearDownTestSuite() { Trackout_UnInitialize(); }

    const TrackoutRecording &Recording() const { return TrackoutRecordings()[size_t(GetParam())]; }
    // A folder per recording label and tag keeps the runs of different tests apart, so no run gets
    // a suffix from another's file. The base name is the recording's first file name; the export
    // adds its own extension to it.
    std::string Proposed(const std::string &tag) const
    {
        const fs::path folder = TrackoutScratch() / "out" / Recording().label / tag;
        fs::create_directories(folder);
        return (folder / Recording().paths[0].filename()).string();
    }
    // Every sample lies in the range and comes from the first channel, and
    // the status record of every second of the range is there.
    void CheckSamples(const ExportObserver &observer) const
    {
        // Stamps are microseconds. With start S, every stamp must lie in S+4,000,000 ..
        // S+12,000,000, and the set of whole seconds must be exactly {4, ..., 12}. All samples
        // must come from firstChannel even though channels 0 and 1 were opened.
        const uint64_t start = uint64_t(recwriter::ToStamp(Recording().plan.start));
        std::set<uint64_t> seconds;
        for (const Sample &s : observer.samples) {
            EXPECT_GE(s.stamp, start + kFromMs * 1000u);
            EXPECT_LE(s.stamp, start + kToMs * 1000u);
            EXPECT_EQ(s.channel, Recording().plan.firstChannel);
            seconds.insert((s.stamp - start) / 1000000u);
        }
        std::set<uint64_t> expected;
        for (uint64_t second = kFromMs / 1000; second <= kToMs / 1000; ++second)
            expected.insert(second);
        EXPECT_EQ(seconds, expected);
    }
};

TEST_P(TrackoutFormat, KmlLineFollowsTheDriveWithinTheRange)
{
    FinishedExport run;
    RunExport(Recording(), {0, 1}, TROUT_KIND_KML, Proposed("kml"), run);
    CheckSamples(run.observer);
    EXPECT_EQ(fs::path(run.path).extension(), ".kml");

    const auto coordinates = KmlCoordinates(run.path);
    // The script prints "ok" first, so the coordinates proper begin at index 1.
    ASSERT_FALSE(coordinates.empty());
    ASSERT_EQ(coordinates[0], "ok") << coordinates[0];
    const recwriter::SyntheticDrive drive(Recording().plan);
    size_t next = 1;
    int withoutFix = 0;
    for (const Sample &s : run.observer.samples) {
        const StatusBlocks blocks = ReadStatusBlocks(s.record.data(), s.record.size());
        // Counts samples whose GPS block has no valid fix. Such samples, and samples without a GPS
        // block, have no point in the KML and are skipped.
        withoutFix += blocks.gps && !blocks.gps->nValid;
        if (!blocks.gps || !blocks.gps->nValid)
            continue;
        ASSERT_LT(next, coordinates.size());
        double lon = 0, lat = 0, alt = -1;
        // Each point must give all three numbers. The altitude starts at -1 so that only a written
        // 0 passes the check below. Positions are compared with the synthetic drive at the same
        // stamp, within 2e-6 degrees.
        ASSERT_EQ(std::sscanf(coordinates[next++].c_str(), "%lf,%lf,%lf", &lon, &lat, &alt), 3);
        const recwriter::DriveSample expected = drive.At(int64_t(s.stamp));
        EXPECT_NEAR(lon, expected.lon, 2e-6);
        EXPECT_NEAR(lat, expected.lat, 2e-6);
        EXPECT_EQ(alt, 0.0);
    }
    // Every point was matched in order to a valid-fix sample, with none left over.
    EXPECT_EQ(next, coordinates.size()) << "a point without a valid fix in the range";
    EXPECT_GT(withoutFix, 0) << "the range starts before the first fix";
    KeepArtifact(Recording(), run.path, "export.kml");
}

TEST_P(TrackoutFormat, NmeaSentencePerGpsBlockWithChecksum)
{
    FinishedExport run;
    RunExport(Recording(), {0, 1}, TROUT_KIND_NMEA, Proposed("nmea"), run);
    CheckSamples(run.observer);
    // The NMEA kind is written with a plain ".txt" extension.
    EXPECT_EQ(run.path.substr(run.path.size() - 4), ".txt");

    const auto lines = Lines(ReadText(run.path));
    size_t gpsBlocks = 0;
    for (const Sample &s : run.observer.samples)
        gpsBlocks += ReadStatusBlocks(s.record.data(), s.record.size()).gps.has_value();
    // One sentence per sample that carries a GPS block, valid fix or not. has_value is counted
    // here, not nValid.
    ASSERT_EQ(lines.size(), gpsBlocks);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        SCOPED_TRACE(line);
        // rfind at position 0 is a starts-with test for "$GPRMC,".
        ASSERT_EQ(line.rfind("$GPRMC,", 0), 0u);
        const size_t star = line.find('*');
        ASSERT_NE(star, std::string::npos);
        unsigned sum = 0;
        // The checksum is the XOR of every byte between '$' (index 0, skipped) and '*', and it
        // must match the hex after '*'. Example: "$AB*03" gives 0x41 ^ 0x42 = 0x03.
        for (size_t k = 1; k < star; ++k)
            sum ^= uint8_t(line[k]);
        EXPECT_EQ(std::stoul(line.substr(star + 1), nullptr, 16), sum);
    }
    KeepArtifact(Recording(), run.path, "export.txt");
}

TEST_P(TrackoutFormat, SensorLinePerGSensorBlock)
{
    FinishedExport run;
    RunExport(Recording(), {0, 1}, TROUT_KIND_SENSOR, Proposed("sensor"), run);
    CheckSamples(run.observer);
    // ".sensor.txt" is 11 characters, so this checks the whole compound extension.
    EXPECT_EQ(run.path.substr(run.path.size() - 11), ".sensor.txt");

    const auto lines = Lines(ReadText(run.path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "TIME,X,Y,Z,UNIT");
    size_t next = 1;
    for (const Sample &s : run.observer.samples) {
        const StatusBlocks blocks = ReadStatusBlocks(s.record.data(), s.record.size());
        if (!blocks.sensor)
            continue;
        ASSERT_LT(next, lines.size());
        // Builds the expected line from the stamp as UTC date and time, with milliseconds taken as
        // stamp / 1000 % 1000. Example: 1,500,123,456 µs gives "1970-01-01 00:25:00.123". X, Y, Z
        // and the unit follow from the sample's sensor block.
        const time_t seconds = time_t(s.stamp / 1000000u);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char expected[128];
        std::snprintf(expected, sizeof(expected), "%04d-%02d-%02d %02d:%02d:%02d.%03d,%d,%d,%d,%d",
                      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                      utc.tm_sec, int(s.stamp / 1000u % 1000u), blocks.sensor->x, blocks.sensor->y,
                      blocks.sensor->z, blocks.sensor->scale);
        EXPECT_EQ(lines[next++], expected);
    }
    // No line may follow the last sensor sample.
    EXPECT_EQ(next, lines.size());
    // Data lines after the header appear only for recordings that have a G-sensor.
    EXPECT_EQ(next > 1, Recording().hasGSensor);
    KeepArtifact(Recording(), run.path, "export.sensor.txt");
}

// Indices 0 to 2 pick the three recordings, and each test instance is named by its recording's
// label.
INSTANTIATE_TEST_SUITE_P(Formats, TrackoutFormat, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(TrackoutRecordings()[size_t(info.param)].label);
                         });

// One sound chunk of the .grec recording stamped a day late, 6 s in: the
// export reads on past it to the range's end.
TEST(Trackout, ADamagedStampDoesNotEndTheExport)
{
    // A copy, not a reference, so the plan and paths can be changed without touching the shared
    // list. The recording is written again into its own folder.
    TrackoutRecording recording = TrackoutRecordings()[0];
    ASSERT_STREQ(recording.label, "grec");
    const fs::path folder = TrackoutScratch() / "damaged-stamp";
    recording.plan.root = folder;
    recording.plan.audio = recwriter::AudioKind::G711Mu;
    recording.paths = recwriter::WriteRecording(recwriter::Format::Grec, recording.plan);
    // Opened for reading and writing: all bytes are read, one stamp is patched in memory, and the
    // same-length buffer is written back from offset 0.
    std::fstream file(recording.paths[0], std::ios::binary | std::ios::in | std::ios::out);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    // Along the chain of chunks from the data start: a video chunk has a
    // 32-byte header, the others 16; the length at +4, a sound stamp at +8.
    const auto le = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = n; i-- > 0;)
            v = v << 8 | bytes[at + size_t(i)];
        return v;
    };
    const uint64_t start = uint64_t(recwriter::ToStamp(recording.plan.start));
    size_t damagedAt = 0;
    // The loop stops once fewer than 16 bytes remain for a header. Each step skips the header (32
    // for video, 16 otherwise) plus the length at +4. Example: a sound chunk at A with length 320
    // leads to A+336.
    for (size_t at = 512 + size_t(le(72, 4)); at + 16 <= bytes.size();) {
        const bool video = bytes[at + 2] == 'd' && (bytes[at + 1] == '0' || bytes[at + 1] == '1');
        const bool sound = (bytes[at + 1] == '2' && bytes[at + 2] == 'd') ||
                           (bytes[at + 1] == '1' && bytes[at + 2] == 'w');
        // Picks the first sound chunk whose 8-byte stamp is at least 6,000,000 µs past the
        // recording start, and remembers where its stamp field lies.
        if (sound && le(at + 8, 8) >= start + 6000000) {
            damagedAt = at + 8;
            break;
        }
        at += (video ? 32 : 16) + size_t(le(at + 4, 4));
    }
    // The walk starts past offset 512, so a found stamp offset is never 0 and 0 can mean not
    // found.
    ASSERT_NE(damagedAt, 0u) << "no sound chunk 6 s in";
    // One day in microseconds is 24 × 3600 × 1,000,000 = 86,400,000,000. It is written back
    // little-endian, byte by byte.
    const uint64_t late = le(damagedAt, 8) + 24ull * 3600 * 1000000;
    for (int i = 0; i < 8; ++i)
        bytes[damagedAt + size_t(i)] = uint8_t(late >> (8 * i));
    file.seekp(0);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    file.close();

    FinishedExport run;
    fs::create_directories(folder / "out");
    // Exports 4 to 12 s as NMEA. The newest second seen must be 12, so the late stamp at 6 s did
    // not end the run.
    RunExport(recording, {0, 1}, TROUT_KIND_NMEA,
              (folder / "out" / recording.paths[0].filename()).string(), run);
    std::set<uint64_t> seconds;
    for (const Sample &sample : run.observer.samples)
        seconds.insert((sample.stamp - start) / 1000000u);
    ASSERT_FALSE(seconds.empty());
    EXPECT_EQ(*seconds.rbegin(), uint64_t(kToMs / 1000)) << "the export ended early";
}

TEST(Trackout, RepeatedExportGetsTheNextSuffix)
{
    const TrackoutRecording &recording = TrackoutRecordings()[0];
    const fs::path folder = TrackoutScratch() / "out" / "repeat";
    fs::create_directories(folder);
    // The proposed name keeps ".grec": the export appends its extension, so files come out as
    // "A.grec.kml" and so on.
    const std::string proposed = (folder / "A.grec").string();
    std::vector<std::string> paths;
    // Earlier files stay on disk, so runs two and three get suffixes _1 and _2 instead of
    // overwriting.
    for (int i = 0; i < 3; ++i) {
        FinishedExport run;
        RunExport(recording, {0}, TROUT_KIND_KML, proposed, run);
        paths.push_back(run.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{proposed + ".kml", proposed + "_1.kml",
                                               proposed + "_2.kml"}));
}

TEST(Trackout, StopHalfwayLeavesAWellFormedFileAndNoLaterCallback)
{
    const TrackoutRecording &recording = TrackoutRecordings()[0];
    const fs::path folder = TrackoutScratch() / "out" / "stop";
    fs::create_directories(folder);
    ExportObserver observer;
    TrackoutExport *handle =
        OpenExport(recording, {0}, TROUT_KIND_KML, (folder / "stopped").string(), observer);
    ASSERT_NE(handle, nullptr);
    // A 20 s range, long enough to still be running when it is stopped after the first sample.
    ASSERT_EQ(Trackout_Start(handle, 0, 20000), 0);
    ASSERT_TRUE(WaitFor([&] {
        // samples is guarded by lock while callbacks may still add to it.
        std::lock_guard<std::mutex> guard(observer.lock);
        return !observer.samples.empty();
    }));
    EXPECT_EQ(Trackout_Stop(handle), 0);
    // Raised only after Stop returned, so any callback that still arrives is counted in afterStop
    // and fails the check below.
    observer.stopped = true;
    char path[TROUT_PATH_BYTES] = {};
    ASSERT_EQ(Trackout_GetFilePath(handle, path, sizeof(path)), 0);
    // The file must already parse as complete KML after Stop, before CloseFile.
    const auto coordinates = KmlCoordinates(path);
    ASSERT_FALSE(coordinates.empty());
    EXPECT_EQ(coordinates[0], "ok") << coordinates[0];
    EXPECT_EQ(Trackout_Start(handle, 0, 20000), 1) << "one run per opened recording";
    EXPECT_EQ(Trackout_CloseFile(handle), 0);
    EXPECT_EQ(observer.afterStop, 0);
    // The end callback may or may not come for a stopped run, but never twice.
    EXPECT_LE(observer.ends, 1);
}

TEST(Trackout, RefusesPluginsThatAreNotBareReaderNames)
{
    const TrackoutRecording &recording = TrackoutRecordings()[0];
    // One fixed-size path buffer, the shape Trackout_OpenFile takes for its recording paths.
    char paths[1][TROUT_PATH_BYTES] = {};
    std::snprintf(paths[0], sizeof(paths[0]), "%s", recording.paths[0].c_str());
    const int channel = 0;
    const std::string absolute =
        std::string(CORVANE_BIN_DIR) + "/plugin/reelfmt_kzw/libreelfmt_kzw.so";
    // Refused names: a relative path, an absolute path, an unknown library, a name without ".so",
    // a reader that does not exist, and an empty string.
    for (const char *name : {"../reelfmt_kzw/libreelfmt_kzw.so", absolute.c_str(), "libfoo.so",
                             "libreelfmt_kzw", "libreelfmt_none.so", ""}) {
        SCOPED_TRACE(name);
        // Preset to a non-null value, so the check shows that a refusal writes nullptr into the
        // handle.
        TrackoutExport *handle = reinterpret_cast<TrackoutExport *>(1);
        EXPECT_EQ(Trackout_OpenFile(name, paths, &channel, 1, &handle), 1);
        EXPECT_EQ(handle, nullptr);
    }
    TrackoutExport *handle = nullptr;
    // A null plug-in name, zero channels, and a null handle passed to Start, Stop or Close are
    // each refused with 1.
    EXPECT_EQ(Trackout_OpenFile(nullptr, paths, &channel, 1, &handle), 1);
    EXPECT_EQ(Trackout_OpenFile("libreelfmt_kzw.so", paths, &channel, 0, &handle), 1);
    EXPECT_EQ(Trackout_Start(nullptr, 0, 1000), 1);
    EXPECT_EQ(Trackout_Stop(nullptr), 1);
    EXPECT_EQ(Trackout_CloseFile(nullptr), 1);
}

TEST(Trackout, RefusesFilesItCannotCreateWholly)
{
    const TrackoutRecording &recording = TrackoutRecordings()[0];
    ExportObserver observer;
    const fs::path folder = TrackoutScratch() / "out" / "refuse";
    fs::create_directories(folder);
    TrackoutExport *handle =
        OpenExport(recording, {0}, TROUT_KIND_NMEA, (folder / "first").string(), observer);
    ASSERT_NE(handle, nullptr);
    // A recording already exporting one file refuses a second ExportFile.
    EXPECT_EQ(Trackout_ExportFile(handle, TROUT_KIND_KML, (folder / "second").c_str()), 1)
        << "one file per opened recording";
    EXPECT_EQ(Trackout_CloseFile(handle), 0);

    struct Case {
        const char *what;
        std::string proposed;
        int kind;
    };
    // 255 bytes + ".sensor.txt" is over the 259 a path may have.
    const std::string longName =
        (folder / std::string(255 - folder.string().size() - 1, 'n')).string();
    const Case cases[] = {
        {"missing folder", (folder / "no" / "such").string(), TROUT_KIND_KML},
        {"path too long with the extension", longName, TROUT_KIND_SENSOR},
        {"unknown kind", (folder / "kind").string(), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExportObserver unused;
        char paths[1][TROUT_PATH_BYTES] = {};
        std::snprintf(paths[0], sizeof(paths[0]), "%s", recording.paths[0].c_str());
        const int channel = 1;
        TrackoutExport *opened = nullptr;
        ASSERT_EQ(Trackout_OpenFile(recording.plugin, paths, &channel, 1, &opened), 0);
        char proposed[TROUT_PATH_BYTES] = {};
        std::snprintf(proposed, sizeof(proposed), "%s", c.proposed.c_str());
        EXPECT_EQ(Trackout_ExportFile(opened, c.kind, proposed), 1);
        // Prefilled with "x" so the check shows GetFilePath clearing the buffer. It still returns
        // 0 when no file was created.
        char chosen[TROUT_PATH_BYTES] = "x";
        EXPECT_EQ(Trackout_GetFilePath(opened, chosen, sizeof(chosen)), 0);
        EXPECT_STREQ(chosen, "");
        EXPECT_EQ(Trackout_CloseFile(opened), 0);
    }
    // A refused export leaves no partial file behind.
    EXPECT_FALSE(fs::exists(longName + ".sensor.txt"));
}

} // namespace
