// Little-endian field readers for on-disk structures. The caller makes sure
// that the bytes lie inside its buffer.
#pragma once

#include <cstdint>

inline uint16_t ReadLE16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLE32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t ReadLE32Signed(const uint8_t *p)
{
    return static_cast<int32_t>(ReadLE32(p));
}

inline uint64_t ReadLE64(const uint8_t *p)
{
    return static_cast<uint64_t>(ReadLE32(p)) | (static_cast<uint64_t>(ReadLE32(p + 4)) << 32);
}

// A 64-bit stamp stored as low and high 32-bit words.
inline int64_t ReadStampLE(const uint8_t *p)
{
    return static_cast<int64_t>(ReadLE64(p));
}
