// The recording the written-recording tests start from: a small picture so
// that writing and decoding stay quick, a fixed start time.
#pragma once

#include "recwriter/RecordingPlan.h"

#include <filesystem>

inline recwriter::RecordingPlan SmallRecordingPlan(const std::filesystem::path &root, int seconds,
                                                   int channels)
{
    recwriter::RecordingPlan spec =
        recwriter::MakePlan(root, recwriter::DateTime{2026, 3, 7, 10, 20, 30}, seconds, channels);
    spec.width = 176;
    spec.height = 144;
    return spec;
}
