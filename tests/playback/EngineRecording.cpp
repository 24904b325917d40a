/*
 * Writes a ".grec" recording through recwriter with fixed audio and frame settings. It turns the
 * returned paths into the FileGroup the playback view opens, and takes the plugin name from
 * CLIPTURN_CheckFileName on the first file.
 */
#include "EngineRecording.h"

#include "PlaybackTestEnv.h"
#include "clipturn_api.h"
#include "recwriter/RecWriter.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

TestRecording WriteTestRecording(const std::string &name, int channels, int seconds, int hour,
                                 int minute, int statusIntervalMs)
{
    recwriter::RecordingPlan plan =
        recwriter::MakePlan((TestHome() + "/recordings/").toStdString() + name,
                            {2026, 5, 4, hour, minute, 0}, seconds, channels);
    plan.audio = recwriter::AudioKind::G711Mu;
    // Ten frames a second with a key frame every ten frames gives one key frame per second.
    plan.fps = 10;
    plan.keyInterval = 10;
    plan.statusIntervalMs = statusIntervalMs;
    const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    TestRecording out;
    FileGroup &group = out.record.group;
    group.nCount = static_cast<int>(paths.size());
    for (size_t i = 0; i < paths.size() && i < REELFMT_MAX_CHANNELS; ++i) {
        // snprintf cuts an over-long path to fit its slot and always ends it with a terminator.
        std::snprintf(group.szPath[i], sizeof(group.szPath[i]), "%s", paths[i].c_str());
        group.nChannel[i] = static_cast<int>(i);
    }
    group.stStart =
        SYSTEMTIME{2026, 5, 0, 4, static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
    // Milliseconds, so 60 seconds becomes 60000.
    group.nDuration = seconds * 1000;
    CLIPTURN_CheckFileName(group.szPath[0], out.plugin);
    return out;
}
