// Recordings as a damaged or reused card holds them.
#pragma once

#include "recwriter/RecWriter.h"

#include <filesystem>
#include <optional>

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
};

// Writes the plan's recording with the damage given; the paths in channel order. Failures throw
// std::runtime_error.
PathList WriteDamagedRecording(Format format, const RecordingPlan &plan, const Damage &damage);

// Flips one bit of the length field of a picture's chunk in a written channel file.
void FlipPictureLengthBit(Format format, const std::filesystem::path &file, int picture, int bit);
// Flips one bit of the stamp of a picture's chunk (bit 0: the lowest of the microseconds).
void FlipPictureStampBit(Format format, const std::filesystem::path &file, int picture, int bit);

} // namespace recwriter
