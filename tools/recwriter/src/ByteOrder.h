// Little-endian stores into byte buffers, for building file headers field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace recwriter
{

inline void Put8(uint8_t *p, unsigned v)
{
    p[0] = static_cast<uint8_t>(v);
}

inline void Put16(uint8_t *p, unsigned v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void Put64(uint8_t *p, uint64_t v)
{
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Copies at most maxChars characters; the rest of the field stays as it is (zero).
inline void PutText(uint8_t *p, std::string_view text, size_t maxChars)
{
    std::memcpy(p, text.data(), text.size() < maxChars ? text.size() : maxChars);
}

// A chunk tag: a leading (channel) byte followed by three ASCII letters.
inline uint32_t Tag(uint8_t first, const char letters[4])
{
    return first | static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 24;
}

} // namespace recwriter
