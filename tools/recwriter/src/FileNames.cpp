// Folder and file names of the channel files, as the readers' search rules expect them.
#include "recwriter/RecWriter.h"

#include <cstdio>
#include <string>

namespace recwriter
{
namespace
{

// "<device>-YYMMDD-HHMMSS-<serial>-00<rate><alarm>C<channel>00.grec": the frame-rate character
// ('0' + fps) sits 11 places before the end, the alarm mark ('0' normal, 'A' alarm) after it.
// Channels 10 and above take two digits; the rate character then repeats in front of them so
// that it still stands 11 places before the end.
std::string GrecName(const RecordingPlan &plan, int channel)
{
    const DateTime &t = plan.start;
    const char rate = static_cast<char>('0' + plan.fps);
    const char alarm = plan.alarm ? 'A' : '0';
    char name[160];
    if (channel + 1 <= 9)
        std::snprintf(name, sizeof name, "%s-%02d%02d%02d-%02d%02d%02d-%06d-00%c%cC%d00.grec",
                      plan.deviceId.c_str(), t.year % 100, t.month, t.day, t.hour, t.minute,
                      t.second, plan.serial % 1000000, rate, alarm, channel + 1);
    else
        std::snprintf(name, sizeof name, "%s-%02d%02d%02d-%02d%02d%02d-%06d-00%c%c%c%02d000.grec",
                      plan.deviceId.c_str(), t.year % 100, t.month, t.day, t.hour, t.minute,
                      t.second, plan.serial % 1000000, rate, alarm, rate, channel + 1);
    return name;
}

// 32 characters: "DVR-C<ch>-HHMMSS-YYMMDD-000<rate><alarm>0.h264" with the channel character
// '1' + channel at 5, the rate character ('a' = 1 fps) at 24 and the alarm mark at 25.
std::string H264Name(const RecordingPlan &plan, int channel)
{
    const DateTime &t = plan.start;
    const char rate = static_cast<char>(96 + plan.fps);
    char name[64];
    std::snprintf(name, sizeof name, "DVR-C%c-%02d%02d%02d-%02d%02d%02d-000%c%c0.h264",
                  static_cast<char>('1' + channel), t.hour, t.minute, t.second, t.year % 100,
                  t.month, t.day, rate, plan.alarm ? '1' : '0');
    return name;
}

// "HYYYYMMDD-HHMMSS-CH<ch>-N.svr" with the channel character '1' + channel at 19; the last
// letter marks alarm recordings (A) for people, the reader does not look at it.
std::string SvrName(const RecordingPlan &plan, int channel)
{
    const DateTime &t = plan.start;
    char name[64];
    std::snprintf(name, sizeof name, "H%04d%02d%02d-%02d%02d%02d-CH%c-%c.svr", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, static_cast<char>('1' + channel),
                  plan.alarm ? 'A' : 'N');
    return name;
}

} // namespace

std::string DateFolderName(const DateTime &t)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", t.year, t.month, t.day);
    return name;
}

const char *FormatExtension(Format format)
{
    switch (format) {
    case Format::Grec:
        return ".grec";
    case Format::H264:
        return ".h264";
    case Format::Svr:
        return ".svr";
    }
    return "";
}

std::filesystem::path ChannelFilePath(Format format, const std::filesystem::path &root,
                                      const RecordingPlan &plan, int channel)
{
    std::string name;
    switch (format) {
    case Format::Grec:
        name = GrecName(plan, channel);
        break;
    case Format::H264:
        name = H264Name(plan, channel);
        break;
    case Format::Svr:
        name = SvrName(plan, channel);
        break;
    }
    return root / DateFolderName(plan.start) / name;
}

} // namespace recwriter
