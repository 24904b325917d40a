// The 432-byte text form of a status record: an NMEA "$GPRMC" sentence,
// ten G-sensor slots and the "text end" marker. Written into converted
// files and handed to GPS-data separation callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GpsInfo;

constexpr size_t kGpsTextRecordBytes = 432;
constexpr size_t kGpsTextSentenceBytes = 256;
constexpr size_t kGpsTextSlotsOffset = 256;
constexpr size_t kGpsTextEndOffset = 416;

// The sentence with checksum and CR LF, for the UTC time of secondsSince1970.
// Numbers are formatted the same under every locale.
std::string BuildGprmc(const GpsInfo &gps, int64_t secondsSince1970);

// Fills out (432 bytes) from a status record of length bytes taken at stampUs.
// Only bytes within the record's length are read.
void BuildGpsTextRecord(const uint8_t *status, size_t length, uint64_t stampUs,
                        uint8_t out[kGpsTextRecordBytes]);
