// The GpsStatusRecord that a ".svr" status frame turns into.
#pragma once

#include "libreelfmt_zosk/ZoskFormat.h"

#include <cstddef>
#include <cstdint>

namespace zosk
{
// Flags, length word and GpsInfo.
constexpr size_t kMaxStatusRecordSize = 4 + 44;
} // namespace zosk

// Writes the record into out (kMaxStatusRecordSize bytes) and returns its
// length: 4 (flags 0) without GPS data, else 48. The length word stays 0.
size_t BuildSvrStatusRecord(const SvrStatus &status, uint8_t *out);
