/*
 * Writes recordings for the engine tests with the recording writer and turns them into the
 * FileGroupEx record a test hands on, as the main window would list it. The short overload builds
 * a plan with G.711 µ-law audio at 10 frames per second and the given start hour, minute and
 * status interval, then passes it to the plan overload. That overload writes the files, copies
 * their paths, channel numbers, start time and duration into the record, and asks
 * CLIPTURN_CheckFileName which plug-in reads the first file.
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
    plan.fps = 10;
    plan.keyInterval = 10;
    plan.statusIntervalMs = statusIntervalMs;
    return WriteTestRecording(plan, recwriter::Format::Grec);
}

TestRecording WriteTestRecording(const recwriter::RecordingPlan &plan, recwriter::Format format)
{
    const recwriter::PathList paths = recwriter::WriteRecording(format, plan);
    TestRecording out;
    FileGroup &group = out.record.group;
    group.nCount = static_cast<int>(paths.size());
    // snprintf cuts a path longer than szPath and always ends it with a zero. Channel numbers
    // count up from plan.firstChannel: with firstChannel 1 and three files they are 1, 2 and 3.
    for (size_t i = 0; i < paths.size() && i < REELFMT_MAX_CHANNELS; ++i) {
        std::snprintf(group.szPath[i], sizeof(group.szPath[i]), "%s", paths[i].c_str());
        group.nChannel[i] = plan.firstChannel + static_cast<int>(i);
    }
    // The start goes field by field into the SYSTEMTIME; only year through second are set, and the
    // rest stay as the zeroed record left them.
    SYSTEMTIME &start = group.stStart;
    start.wYear = static_cast<WORD>(plan.start.year);
    start.wMonth = static_cast<WORD>(plan.start.month);
    start.wDay = static_cast<WORD>(plan.start.day);
    start.wHour = static_cast<WORD>(plan.start.hour);
    start.wMinute = static_cast<WORD>(plan.start.minute);
    start.wSecond = static_cast<WORD>(plan.start.second);
    group.nDuration = plan.durationMs;
    // The plug-in name lands in out.plugin; the call's return value is not looked at.
    CLIPTURN_CheckFileName(group.szPath[0], out.plugin);
    return out;
}
