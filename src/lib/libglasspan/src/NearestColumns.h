// Nearest-pixel scaling of one row of 32-bit pixels, the columns picked as
// libyuv picks them: a 16.16 step of source columns per target column,
// starting half a step in, in reverse order when mirrored. The picks are
// worked out once per geometry; where the CPU has AVX2, eight target pixels
// are made at a time by permuting two loads of eight source pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace glasspan
{

class NearestColumns
{
public:
    // Works out the picks for a row of sourceWidth pixels scaled to
    // targetWidth; kept while the three stay the same.
    void Prepare(int sourceWidth, int targetWidth, bool mirror);
    // Writes the targetWidth pixels of one prepared row; source points at
    // the first of its sourceWidth pixels.
    void Scale(const uint32_t *source, uint32_t *target) const;
    // Writes the prepared row into each of count targets at once with
    // streaming stores, which skips a copy per target. False, with nothing
    // written, where the CPU lacks AVX2 or a target is not 32-byte aligned.
    bool ScaleStreamed(const uint32_t *source, uint32_t *const *targets, int count) const;

private:
    void PrepareGroups();

    int m_sourceWidth = -1;
    int m_targetWidth = -1;
    bool m_mirror = false;
    std::vector<int32_t> m_columns; // the source column of each target column
    // Per group of eight target pixels: where each half's load of eight
    // source pixels starts, and the place of each target pixel in its load.
    std::vector<int32_t> m_loads;
    std::vector<int32_t> m_lanes;
    bool m_vector = false;
};

} // namespace glasspan
