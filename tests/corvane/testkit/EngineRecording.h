// Recordings for the tests that drive the real engine: written once per
// program by the recording writer into the run's folder.
#pragma once

#include "ModalWindow.h"
#include "recwriter/RecordingPlan.h"
#include "reelfmt_api.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

// A ".grec" recording of the given channels and seconds, as the main window
// would list it (paths, channel numbers, start, duration), and the name of
// the plug-in that reads it. Status records come every statusIntervalMs.
struct TestRecording {
    FileGroupEx record{};
    char plugin[48] = {};
};
TestRecording WriteTestRecording(const std::string &name, int channels, int seconds,
                                 int startHour = 8, int startMinute = 30,
                                 int statusIntervalMs = 1000);
// The recording a plan describes, written in the given format under the
// plan's root.
TestRecording WriteTestRecording(const recwriter::RecordingPlan &plan, recwriter::Format format);
