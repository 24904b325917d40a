// Decoding of ".grec" status chunks into a GpsStatusRecord. The header's
// status type selects one of four layouts; every field is read only when it
// lies inside the chunk's data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace grec
{

constexpr int kStatusPacked = 4;
constexpr int kStatusTypedA = 14;
constexpr int kStatusTypedB = 27;
constexpr int kStatusOpaque = 21;

// Writes the record into out (at least sizeof(GpsStatusRecord) bytes) and
// returns its length: 4 for an empty record, 48 with a GpsInfo, 28 with a
// GSensorInfo alone.
size_t DecodeStatusChunk(int statusType, const uint8_t *data, size_t length, uint8_t *out);

} // namespace grec
