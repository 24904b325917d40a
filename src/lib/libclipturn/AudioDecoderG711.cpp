/*
 * Expands G.711 mu-law and A-law bytes to 16-bit samples through two 256-entry tables built at
 * compile time from the expansion functions below.
 */
#include "AudioDecoderG711.h"

#include <algorithm>
#include <array>

namespace
{

constexpr int16_t UlawToLinear(uint8_t code)
{
    // The recorders' table gives the two zero codes a small value of their sign.
    if (code == 0x7F)
        return -2;
    if (code == 0xFF)
        return 2;
    // Example: code 0x00 inverts to 0xFF, giving t = 120 + 0x84 = 252, shifted by 7 to 32256; with
    // the sign bit set the result is 0x84 - 32256 = -32124.
    const int u = static_cast<uint8_t>(~code);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return static_cast<int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

constexpr int16_t AlawToLinear(uint8_t code)
{
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    // Example: code 0xD5 gives a = 0x80, segment 0 and t = 8, and the set top bit makes the result
    // +8.
    if (seg == 0) {
        t += 8;
    } else {
        t += 0x108;
        t <<= seg - 1;
    }
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

template <int16_t (*Expand)(uint8_t)> constexpr std::array<int16_t, 256> MakeTable()
{
    std::array<int16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = Expand(static_cast<uint8_t>(i));
    return table;
}

constexpr auto kUlawTable = MakeTable<UlawToLinear>();
constexpr auto kAlawTable = MakeTable<AlawToLinear>();

} // namespace

int16_t CADECG711::ExpandUlaw(uint8_t code)
{
    return kUlawTable[code];
}
int16_t CADECG711::ExpandAlaw(uint8_t code)
{
    return kAlawTable[code];
}

int CADECG711::Decode(const uint8_t *input, int bytes, int16_t *output, int *count)
{
    // The space is in bytes and each sample takes two, so 100 bytes of space hold 50 samples
    // however much input is given.
    const int space = count ? *count : 0;
    if (count)
        *count = 0;
    if (input == nullptr || output == nullptr || count == nullptr || bytes <= 0)
        return 0;
    const int16_t *table = nullptr;
    // The codec set at construction picks the table; any other id writes nothing.
    if (m_nCodec == REELFMT_AUDIO_G711U)
        table = kUlawTable.data();
    else if (m_nCodec == REELFMT_AUDIO_G711A)
        table = kAlawTable.data();
    else
        return 0;
    // Two output bytes per input byte: stop where the output space ends.
    const int n = std::min(bytes, space / 2);
    for (int i = 0; i < n; ++i)
        output[i] = table[input[i]];
    *count = n;
    // Here the return value is the sample count, equal to *count.
    return n;
}
