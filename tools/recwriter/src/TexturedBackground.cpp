#include "TexturedBackground.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace recwriter
{
namespace
{

// Pixels per second the pattern and the bands move; odd rates so that consecutive pictures
// shift by uneven steps and motion search has real work.
constexpr int64_t kPatternSpeedX = 47;
constexpr int64_t kPatternSpeedY = 23;
constexpr int64_t kBandSpeed = 61;

constexpr int kLumaBase = 40;
constexpr int kPatternRange = 64; // coarse noise adds 0..63
constexpr int kBandAmplitude = 24;
constexpr int kGrainRange = 7; // fine grain adds -3..3

uint32_t Mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    return Mix(x * 0x9E3779B1u ^ Mix(y * 0x85EBCA77u ^ seed));
}

// One period of the bands, 64 pixels wide.
const std::array<int8_t, 64> &BandTable()
{
    static const std::array<int8_t, 64> table = [] {
        std::array<int8_t, 64> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<int8_t>(
                std::lround(kBandAmplitude * std::sin(2.0 * M_PI * static_cast<double>(i) / 64.0)));
        return t;
    }();
    return table;
}

int Offset(int64_t stampUs, int64_t pixelsPerSecond)
{
    // Stamps are positive in every recording; the modulo keeps the shift small either way.
    return static_cast<int>((stampUs / 1000 * pixelsPerSecond / 1000) % 4096);
}

} // namespace

void DrawTexturedBackground(const PlanarPicture &picture, int channel, int64_t stampUs,
                            uint8_t baseU, uint8_t baseV)
{
    const int dx = Offset(stampUs, kPatternSpeedX);
    const int dy = Offset(stampUs, kPatternSpeedY);
    const int band = Offset(stampUs, kBandSpeed);
    const auto &bands = BandTable();
    const uint32_t patternSeed = Mix(static_cast<uint32_t>(channel) + 1);
    const uint32_t grainSeed = Mix(static_cast<uint32_t>(stampUs ^ (stampUs >> 32)) ^ patternSeed);

    for (int y = 0; y < picture.height; ++y) {
        uint8_t *line = picture.plane[0] + static_cast<ptrdiff_t>(y) * picture.stride[0];
        const uint32_t py = static_cast<uint32_t>(y + dy) >> 2;
        for (int x = 0; x < picture.width; ++x) {
            // Coarse noise in 4x4 cells: large enough to survive coding, so it moves visibly.
            const uint32_t px = static_cast<uint32_t>(x + dx) >> 2;
            int value = kLumaBase + static_cast<int>(Hash(px, py, patternSeed) % kPatternRange);
            value += bands[static_cast<size_t>(x + y + 4096 - band) & 63];
            value += static_cast<int>(
                         Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), grainSeed) %
                         kGrainRange) -
                     kGrainRange / 2;
            line[x] = static_cast<uint8_t>(std::clamp(value, 16, 235));
        }
    }

    const int chromaWidth = (picture.width + 1) / 2;
    for (int y = 0; y < (picture.height + 1) / 2; ++y) {
        uint8_t *u = picture.plane[1] + static_cast<ptrdiff_t>(y) * picture.stride[1];
        uint8_t *v = picture.plane[2] + static_cast<ptrdiff_t>(y) * picture.stride[2];
        const uint32_t py = static_cast<uint32_t>(2 * y + dy) >> 3;
        for (int x = 0; x < chromaWidth; ++x) {
            const uint32_t px = static_cast<uint32_t>(2 * x + dx) >> 3;
            const int tint = static_cast<int>(Hash(px, py, ~patternSeed) % 17) - 8;
            u[x] = static_cast<uint8_t>(std::clamp(baseU + tint, 16, 240));
            v[x] = static_cast<uint8_t>(std::clamp(baseV - tint, 16, 240));
        }
    }
}

} // namespace recwriter
