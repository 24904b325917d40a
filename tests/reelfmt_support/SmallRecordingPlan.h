// The recording the written-recording tests start from: a small picture so
// that writing and decoding stay quick, a fixed start time.
#pragma once

#include "recwriter/RecordingPlan.h"

#include <filesystem>

inline recwriter::RecordingPlan SmallRecordingPlan(const std::filesystem::path &root, int seconds,
                                                   int channels)
{
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(root, recwriter::DateTime{2026, 3, 7, 10, 20, 30}, seconds, channels);
    plan.width = 176;
    plan.height = 144;
    return plan;
}
