// The GpsStatusRecord that a video chunk's status extension turns into.
#pragma once

#include "libreelfmt_vrel/VrelFormat.h"

#include <cstddef>
#include <cstdint>

namespace vrel
{
// Flags, length word, GpsInfo and GSensorInfo.
constexpr size_t kMaxStatusRecordSize = 4 + 44 + 24;
} // namespace vrel

// Writes the record into out (kMaxStatusRecordSize bytes) and returns its
// length, which the record's length word also carries: 48, or 72 with a
// G-sensor sample.
size_t BuildVrelStatusRecord(const VrelStatus &status, uint8_t *out);
