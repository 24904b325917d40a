// Little-endian fields of hand-made record bytes and of files under test.
#pragma once

#include <cstddef>
#include <cstdint>

inline void PutLe16(uint8_t *p, uint16_t v)
{
    // The low byte goes first, so 0x1234 is stored as 34 12.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutLe64(uint8_t *p, uint64_t v)
{
    PutLe32(p, static_cast<uint32_t>(v));
    PutLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline uint16_t GetLe16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t GetLe32(const uint8_t *p)
{
    // Each byte is widened to uint32_t before shifting, so p[3] << 24 never lands in an int's sign
    // bit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint64_t GetLe64(const uint8_t *p)
{
    // The first four bytes give the low half and the next four give the high half.
    return uint64_t{GetLe32(p)} | uint64_t{GetLe32(p + 4)} << 32;
}
