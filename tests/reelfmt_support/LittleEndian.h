// Writes little-endian fields into hand-made record bytes.
#pragma once

#include <cstdint>

// Lowest byte first: 0x1234 stores p[0] = 0x34 and p[1] = 0x12.
inline void PutLe16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes eight bytes: the low half at p and the high half at p + 4.
inline void PutLe64(uint8_t *p, uint64_t v)
{
    PutLe32(p, static_cast<uint32_t>(v));
    PutLe32(p + 4, static_cast<uint32_t>(v >> 32));
}
