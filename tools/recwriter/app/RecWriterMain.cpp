// corvane-recwriter: writes one synthetic recording and prints the paths of its files.
#include "recwriter/Damage.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace
{

// Writes the option list to stderr. Every error path prints it and returns 2, while --help prints
// it and returns 0. The defaults shown in parentheses are not used by the parser; they describe
// RecordingPlan's and Damage's own initial values and the start time main sets.
void Usage()
{
    std::fputs(
        "usage: corvane-recwriter --root DIR [options]\n"
        "  --format grec|h264|svr        record-file format (grec)\n"
        "  --start YYYY-MM-DDTHH:MM:SS   start time (2026-01-01T08:00:00)\n"
        "  --seconds N                   duration (10)\n"
        "  --channels N                  channel count (4)\n"
        "  --first-channel N             first channel number, 0-based (0)\n"
        "  --fps N                       pictures per second (25)\n"
        "  --size WxH                    picture size (352x288)\n"
        "  --key-interval N              pictures from key frame to key frame (25)\n"
        "  --picture light|textured      flat picture, or noise and motion (light)\n"
        "  --bitrate KBPS                average video bitrate (0: constant quality)\n"
        "  --audio none|ulaw|alaw|aac|voice   sound (none; .h264/.svr store voice frames only;\n"
        "                                voice: G.726 at 40 kbit/s)\n"
        "  --tone HZ                     test tone (1000)\n"
        "  --status offset|flag|typed|packed|opaque   .grec status layout (flag)\n"
        "  --status-interval MS          one status record per interval (1000)\n"
        "  --alarm                       mark the recording as an alarm recording\n"
        "  --no-index                    .grec without key-frame index\n"
        "  --device ID                   device id in names and headers (CV0001)\n"
        "  --serial N                    sequence number in .grec names (1)\n"
        "  --origin LAT,LON              start of the drive (47.3769,8.5417)\n"
        "  --fix-after MS                no GPS fix before this offset (0)\n"
        "damaged and reused cards:\n"
        "  --h264-data-end               .h264 header records where the data ends\n"
        "  --svr-unfinished              .svr header as a recorder that lost power leaves it\n"
        "  --clock-jump MS,SECONDS       the recorder's clock jumps at MS into the recording\n"
        "                                (SECONDS negative: back)\n"
        "  --behind YYYY-MM-DDTHH:MM:SS  written over the files of a recording that started\n"
        "                                then: its tail stays behind this one's end\n"
        "  --behind-seconds N            that recording's length (20)\n"
        "  --behind-at-chunk             its chunks start right at this one's end\n"
        "  --flip-length PICTURE[,BIT]   flip one bit (20) of a picture's chunk length\n"
        "  --flip-stamp PICTURE[,BIT]    flip one bit (40) of a picture's stamp\n"
        "  --cluster YYYY-MM-DDTHH:MM:SS,BYTES,AT\n"
        "                                a reused cluster of BYTES of a recording that started\n"
        "                                then, at AT of the data (0 the start, 1 behind the end)\n",
        stderr);
}

// Expects exactly one 'T' or one space between date and time. That separator is matched but not
// assigned, so a full parse counts 6. For example "2026-03-02T12:30:15" fills all six fields.
// Ranges are not checked. On a failed parse the fields read before the mismatch have already been
// overwritten.
bool ParseStart(const char *text, recwriter::DateTime *t)
{
    return std::sscanf(text, "%d-%d-%d%*1[T ]%d:%d:%d", &t->year, &t->month, &t->day, &t->hour,
                       &t->minute, &t->second) == 6;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace recwriter;
    // Holds every recording setting. Each option overwrites one field, so a repeated option keeps
    // its last value and options may come in any order.
    RecordingPlan plan;
    // Set here because DateTime's own default hour is 0, while the usage text promises 08:00.
    plan.start = DateTime{2026, 1, 1, 8, 0, 0};
    Format format = Format::Grec;
    // Left at its defaults this means no damage: both optionals are unset and both picture numbers
    // are -1.
    Damage damage;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing the loop's i, so the outer loop does not treat
        // the value as an option. A missing value ends the program with status 2 before any file
        // is written.
        const auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--root") {
            plan.root = value();
        } else if (arg == "--format") {
            const std::string f = value();
            if (f == "grec")
                format = Format::Grec;
            else if (f == "h264")
                format = Format::H264;
            else if (f == "svr")
                format = Format::Svr;
            else
                return Usage(), 2;
        } else if (arg == "--start") {
            if (!ParseStart(value(), &plan.start))
                return Usage(), 2;
        } else if (arg == "--seconds") {
            // atoi gives 0 for text that is not a number, so such input reaches the plan as 0
            // rather than being refused here. For example "--seconds 30" gives 30000 ms.
            plan.durationMs = std::atoi(value()) * 1000;
        } else if (arg == "--channels") {
            plan.channelCount = std::atoi(value());
        } else if (arg == "--first-channel") {
            plan.firstChannel = std::atoi(value());
        } else if (arg == "--fps") {
            plan.fps = std::atoi(value());
        } else if (arg == "--size") {
            if (std::sscanf(value(), "%dx%d", &plan.width, &plan.height) != 2)
                return Usage(), 2;
        } else if (arg == "--key-interval") {
            plan.keyInterval = std::atoi(value());
        } else if (arg == "--picture") {
            const std::string p = value();
            if (p == "light")
                plan.picture = PictureKind::Light;
            else if (p == "textured")
                plan.picture = PictureKind::Textured;
            else
                return Usage(), 2;
        } else if (arg == "--bitrate") {
            plan.videoKbps = std::atoi(value());
        } else if (arg == "--audio") {
            const std::string a = value();
            if (a == "none")
                plan.audio = AudioKind::None;
            else if (a == "ulaw")
                plan.audio = AudioKind::G711Mu;
            else if (a == "alaw")
                plan.audio = AudioKind::G711A;
            else if (a == "aac")
                plan.audio = AudioKind::Aac;
            else if (a == "voice") {
                plan.audio = AudioKind::Voice;
                // Only this branch sets plan.voice. The other audio kinds keep the plan's default
                // VoiceEncoder, whose newStream is empty.
                plan.voice = ChipVoiceEncoder();
            } else
                return Usage(), 2;
        } else if (arg == "--tone") {
            plan.toneHz = std::atof(value());
        } else if (arg == "--status") {
            const std::string s = value();
            if (s == "offset")
                plan.statusLayout = GrecStatusLayout::Offset;
            else if (s == "flag")
                plan.statusLayout = GrecStatusLayout::Flag;
            else if (s == "typed")
                plan.statusLayout = GrecStatusLayout::Typed;
            else if (s == "packed")
                plan.statusLayout = GrecStatusLayout::Packed;
            else if (s == "opaque")
                plan.statusLayout = GrecStatusLayout::Opaque;
            else
                return Usage(), 2;
        } else if (arg == "--status-interval") {
            plan.statusIntervalMs = std::atoi(value());
        } else if (arg == "--alarm") {
            plan.alarm = true;
        } else if (arg == "--no-index") {
            plan.grecIndex = false;
        } else if (arg == "--device") {
            plan.deviceId = value();
        } else if (arg == "--serial") {
            plan.serial = std::atoi(value());
        } else if (arg == "--origin") {
            if (std::sscanf(value(), "%lf,%lf", &plan.originLat, &plan.originLon) != 2)
                return Usage(), 2;
        } else if (arg == "--fix-after") {
            plan.gpsFixAfterMs = std::atoi(value());
        } else if (arg == "--h264-data-end") {
            plan.h264DataEnd = true;
        } else if (arg == "--svr-unfinished") {
            plan.svrHeaderFinished = false;
        } else if (arg == "--clock-jump") {
            double seconds = 0;
            // Both numbers are needed. "5000,-3.5" gives a jump at 5000 ms and clockJumpUs
            // -3,500,000. Fractions of a microsecond are truncated toward zero by the cast.
            if (std::sscanf(value(), "%d,%lf", &plan.clockJumpAtMs, &seconds) != 2)
                return Usage(), 2;
            plan.clockJumpUs = static_cast<int64_t>(seconds * 1e6);
        } else if (arg == "--behind") {
            DateTime t;
            // t starts at DateTime's defaults. Any field the parse sets is overwritten, and a
            // failed parse returns before t is used.
            if (!ParseStart(value(), &t))
                return Usage(), 2;
            damage.behindStart = t;
        } else if (arg == "--cluster") {
            const std::string text = value();
            // Splits at the first comma. The date part has none, so "2026-01-01T07:00:00,8192,1"
            // gives the date, 8192 bytes and AT 1, which Damage reads as behind the recording's
            // last byte.
            const size_t comma = text.find(',');
            DateTime t;
            unsigned long bytes = 0;
            double at = 0;
            if (comma == std::string::npos || !ParseStart(text.substr(0, comma).c_str(), &t) ||
                std::sscanf(text.c_str() + comma + 1, "%lu,%lf", &bytes, &at) != 2)
                return Usage(), 2;
            damage.clusterFrom = t;
            damage.clusterBytes = bytes;
            damage.clusterAt = at;
        } else if (arg == "--behind-seconds") {
            damage.behindSeconds = std::atoi(value());
        } else if (arg == "--behind-at-chunk") {
            damage.behindAtChunk = true;
        } else if (arg == "--flip-length") {
            // Accepts one number or two. "12" sets picture 12 and leaves the bit at Damage's 20,
            // because sscanf does not touch the second field. "12,3" sets bit 3.
            if (std::sscanf(value(), "%d,%d", &damage.flipLengthOfPicture, &damage.flipLengthBit) <
                1)
                return Usage(), 2;
        } else if (arg == "--flip-stamp") {
            // Same rule as --flip-length, with the bit defaulting to 40 when only the picture is
            // given.
            if (std::sscanf(value(), "%d,%d", &damage.flipStampOfPicture, &damage.flipStampBit) < 1)
                return Usage(), 2;
        } else if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    // The root is the only option without a usable default. Checking it after the loop lets it
    // appear anywhere on the command line.
    if (plan.root.empty()) {
        Usage();
        return 2;
    }
    try {
        // Prints one path per line in channel order, so a script can read the output line by line.
        // Writing starts only after every option has been parsed.
        for (const auto &path : WriteDamagedRecording(format, plan, damage))
            std::printf("%s\n", path.c_str());
    } catch (const std::exception &e) {
        // WriteDamagedRecording reports failures as std::runtime_error. Catching std::exception
        // turns those and other standard errors into status 1, which keeps them apart from status
        // 2 for usage errors.
        std::fprintf(stderr, "corvane-recwriter: %s\n", e.what());
        return 1;
    }
    return 0;
}
