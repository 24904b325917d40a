// The 20-byte GPS block several recorder families write in their status
// records: fix character, speed unit and speed, degrees and minutes of both
// coordinates with their fractions, course and the hemisphere letters.
#pragma once

#include "reelfmt_api.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kGpsSubBlockSize = 20;

// Fills a cleared GpsInfo from the block at p (kGpsSubBlockSize bytes must
// be readable). Unit and speed are always taken; the fix, the coordinates
// and the course only with the fix character "A". The stored course is
// divided by courseDivisor.
void DecodeGpsSubBlock(const uint8_t *p, GpsInfo *gps, int courseDivisor = 1);

// A position a fix can have: latitude within 90 degrees either side, longitude
// within 180. A flipped bit in a degree byte gives one outside, which is no fix.
bool IsOnEarth(double latitude, double longitude);

// degrees + T x 1e-7 with T = minutes / 60 x 1e7 + fraction / 3600, truncated.
double GpsBlockCoordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction);
