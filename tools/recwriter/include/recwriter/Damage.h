// Recordings as a damaged or reused card holds them.
#pragma once

#include "recwriter/RecWriter.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace recwriter
{

struct Damage {
    // The recording is written over the files of another recording that started here (earlier
    // or later) and lasted olderSeconds: a reused card file keeps that one's bytes behind the
    // new recording's end. The other recording's pictures are smaller, so its chunks never line
    // up with the new recording's end.
    std::optional<DateTime> behindStart;
    int behindSeconds = 20;
    // The other recording's chunks from its data start on, right behind the new recording's
    // last byte: nothing but the new file's header tells where the new recording ends.
    bool behindAtChunk = false;
    // One bit of the length field of this picture's chunk (counted from 0) is flipped.
    int flipLengthOfPicture = -1;
    int flipLengthBit = 20;
    // One bit of the stamp of this picture's chunk is flipped (the index keeps its own copy).
    int flipStampOfPicture = -1;
    int flipStampBit = 40;
    // A cluster of clusterBytes of another recording of the same camera (started at
    // clusterFrom, as long as this one and 20 s more) stands in the file, as a card's reused
    // cluster leaves it: over this recording's bytes from clusterAt of its data on (0: the data
    // start; the offset rounded down to 4 KiB), or, with clusterAt 1, behind its last byte.
    std::optional<DateTime> clusterFrom;
    size_t clusterBytes = 4096;
    double clusterAt = 0.4;
};

// A picture's chunk in a written channel file.
struct PictureChunk {
    size_t at = 0;
    size_t size = 0; // header and data
    bool key = false;
};

// The pictures' chunks of a written channel file, in file order, walking the chunks as the
// writers lay them out.
std::vector<PictureChunk> PictureChunks(Format format, const std::filesystem::path &file);

// Where the cluster of a damage stands in a written channel file: [first, second).
std::pair<size_t, size_t> ClusterPlace(Format format, const std::filesystem::path &file,
                                       const Damage &damage);

// Writes the plan's recording with the damage given; the paths in channel order. Failures throw
// std::runtime_error.
PathList WriteDamagedRecording(Format format, const RecordingPlan &plan, const Damage &damage);

// Flips one bit of the length field of a picture's chunk in a written channel file.
void FlipPictureLengthBit(Format format, const std::filesystem::path &file, int picture, int bit);
// Flips one bit of the stamp of a picture's chunk (bit 0: the lowest of the microseconds).
void FlipPictureStampBit(Format format, const std::filesystem::path &file, int picture, int bit);

} // namespace recwriter
