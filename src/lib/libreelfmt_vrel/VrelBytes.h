// Little-endian field reads for the on-disk structures of ".h264" files.
#pragma once

#include <cstdint>
#include <cstring>

namespace vrel
{

inline uint16_t ReadLe16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLe32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int64_t ReadLe64(const uint8_t *p)
{
    const uint64_t low = ReadLe32(p);
    const uint64_t high = ReadLe32(p + 4);
    return static_cast<int64_t>(low | (high << 32));
}

} // namespace vrel
