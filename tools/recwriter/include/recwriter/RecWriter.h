// Writers of synthetic recordings in the three record-file formats. Each call writes one
// recording (one file per channel) and returns the written paths in channel order. Failures
// throw std::runtime_error.
#pragma once

#include "recwriter/RecordingPlan.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace recwriter
{

using PathList = std::vector<std::filesystem::path>;

PathList WriteGrecRecording(const RecordingPlan &plan);
PathList WriteH264Recording(const RecordingPlan &plan);
PathList WriteSvrRecording(const RecordingPlan &plan);
PathList WriteRecording(Format format, const RecordingPlan &plan);

// One target of WriteRecordingSet: a format, the root folder its files go under, and the sound
// its files store (the RecordingPlan's when unset). ".h264" and ".svr" files store voice frames
// only; any other kind is left out of them.
struct RecordingTarget {
    Format format;
    std::filesystem::path root;
    std::optional<AudioKind> audio;
};

// One recording in several formats at once (RecordingPlan::root is not used); the pictures and
// sound are encoded once and shared. Result: one path list per target.
std::vector<PathList> WriteRecordingSet(const RecordingPlan &plan,
                                        const std::vector<RecordingTarget> &targets);

// Where a channel file of the RecordingPlan lands (date folder and name rules of each format).
std::filesystem::path ChannelFilePath(Format format, const std::filesystem::path &root,
                                      const RecordingPlan &plan, int channel);

// Date folder "YYYY-MM-DD" of a start time.
std::string DateFolderName(const DateTime &t);

const char *FormatExtension(Format format);

// Every format, for tests that run a case in each.
inline constexpr Format kAllFormats[] = {Format::Grec, Format::H264, Format::Svr};

} // namespace recwriter
