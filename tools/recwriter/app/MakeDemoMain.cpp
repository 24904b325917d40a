// corvane-make-demo: fills a folder with a few days of synthetic 4-channel recordings in each
// record-file format ("grec", "h264" and "svr" sub-folders) for trying the player out.
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace
{

struct DemoRecording {
    int hour, minute, second;
    int seconds;
    bool alarm;
};

// Per day: a morning, a midday (alarm) and an evening recording.
const DemoRecording kDay[] = {
    {8, 0, 0, 20, false},
    {12, 30, 15, 30, true},
    {17, 45, 30, 25, false},
};

const recwriter::AudioKind kAudio[] = {recwriter::AudioKind::G711Mu, recwriter::AudioKind::Aac,
                                       recwriter::AudioKind::G711A, recwriter::AudioKind::Voice};
const recwriter::GrecStatusLayout kLayouts[] = {
    recwriter::GrecStatusLayout::Flag, recwriter::GrecStatusLayout::Typed,
    recwriter::GrecStatusLayout::Offset, recwriter::GrecStatusLayout::Packed};

} // namespace

int main(int argc, char **argv)
{
    using namespace recwriter;
    if (argc != 2) {
        std::fputs("usage: corvane-make-demo <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const auto began = std::chrono::steady_clock::now();
    try {
        int serial = 1;
        int files = 0;
        for (int day = 0; day < 3; ++day) {
            for (const DemoRecording &r : kDay) {
                RecordingPlan plan =
                    MakePlan(root, {2026, 3, 2 + day, r.hour, r.minute, r.second}, r.seconds, 4);
                plan.alarm = r.alarm;
                plan.serial = serial;
                plan.audio = kAudio[serial % 4];
                plan.voice = ChipVoiceEncoder(kVoiceModeG726_40);
                plan.statusLayout = kLayouts[serial % 4];
                plan.toneStepHz = 250.0; // 1000, 1250, 1500, 1750 Hz on channels 1 to 4
                ++serial;
                // ".h264" and ".svr" files carry the recorder chip's voice frames.
                const auto written =
                    WriteRecordingSet(plan, {{Format::Grec, root / "grec", std::nullopt},
                                             {Format::H264, root / "h264", AudioKind::Voice},
                                             {Format::Svr, root / "svr", AudioKind::Voice}});
                for (const PathList &list : written)
                    files += static_cast<int>(list.size());
            }
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("%d files written under %s in %.1f s\n", files, root.c_str(), took);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "corvane-make-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
