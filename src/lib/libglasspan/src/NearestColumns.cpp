/*
 * Scales one row of 32-bit pixels by nearest pixel from picks that Prepare builds once per
 * geometry. Prepare fills m_columns with a 16.16 fixed-point pick per target column. PrepareGroups
 * then tries to turn each run of eight target pixels into two eight-pixel loads plus per-lane
 * offsets. Scale and ScaleStreamed run those AVX2 groups when m_vector is set and finish the
 * remaining columns from m_columns, so Prepare must come first.
 */
#include "NearestColumns.h"

#include "core/CpuFeatures.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace glasspan
{
namespace
{

constexpr int kGroup = 8;     // target pixels made at once
constexpr int kHalf = 4;      // target pixels taken from one load
constexpr int kLoadWidth = 8; // source pixels in one load

#if defined(__x86_64__) || defined(__i386__)
// The eight target pixels of one group.
__attribute__((target("avx2"))) inline __m256i Group(const uint32_t *source, const int32_t *loads,
                                                     const int32_t *lanes, int group)
{
    // Lanes 0 to 3 hold offsets into the first load and lanes 4 to 7 into the second; every offset
    // is 0 to 7, so one permute per load picks the right pixels.
    const __m256i places =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lanes + group * kGroup));
    const __m256i first =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + loads[2 * group]));
    const __m256i second =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + loads[2 * group + 1]));
    const __m256i low = _mm256_permutevar8x32_epi32(first, places);
    const __m256i high = _mm256_permutevar8x32_epi32(second, places);
    // Mask 0xF0 takes lanes 4 to 7 from the second load's permute and the rest from the first.
    return _mm256_blend_epi32(low, high, 0xF0);
}

__attribute__((target("avx2"))) void ScaleGroupsAvx2(const uint32_t *source, uint32_t *target,
                                                     const int32_t *loads, const int32_t *lanes,
                                                     int groups)
{
    for (int group = 0; group < groups; ++group)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(target + group * kGroup),
                            Group(source, loads, lanes, group));
}

// Each group is built once and stored to every target; the streaming store needs 32-byte
// alignment, which is why ScaleStreamed checks it first.
__attribute__((target("avx2"))) void StreamGroupsAvx2(const uint32_t *source,
                                                      uint32_t *const *targets, int count,
                                                      const int32_t *loads, const int32_t *lanes,
                                                      int groups)
{
    for (int group = 0; group < groups; ++group) {
        const __m256i pixels = Group(source, loads, lanes, group);
        for (int t = 0; t < count; ++t)
            _mm256_stream_si256(reinterpret_cast<__m256i *>(targets[t] + group * kGroup), pixels);
    }
}
#endif

} // namespace

void NearestColumns::Prepare(int sourceWidth, int targetWidth, bool mirror)
{
    // Widths start at -1, so a first call with real widths builds the tables.
    if (sourceWidth == m_sourceWidth && targetWidth == m_targetWidth && mirror == m_mirror)
        return;
    m_sourceWidth = sourceWidth;
    m_targetWidth = targetWidth;
    m_mirror = mirror;
    m_columns.assign(size_t(std::max(targetWidth, 0)), 0);
    if (sourceWidth <= 0 || targetWidth <= 0) {
        m_vector = false;
        return;
    }
    // Example: a 1920-pixel source to a 640-pixel target gives step 196608 (3.0), so target
    // columns 0 and 1 pick source columns 1 and 4.
    const int64_t step = (int64_t(sourceWidth) << 16) / targetWidth;
    for (int x = 0; x < targetWidth; ++x) {
        const int column = static_cast<int>((step / 2 + int64_t(x) * step) >> 16);
        // Mirrored, the pick for x lands in the opposite target column, so the row reads right to
        // left.
        m_columns[size_t(mirror ? targetWidth - 1 - x : x)] =
            std::clamp(column, 0, sourceWidth - 1);
    }
    PrepareGroups();
}

void NearestColumns::PrepareGroups()
{
    m_vector = false;
    m_loads.clear();
    m_lanes.clear();
#if defined(__x86_64__) || defined(__i386__)
    if (!CpuHasAvx2() || m_sourceWidth < kLoadWidth)
        return;
    const int groups = m_targetWidth / kGroup;
    m_loads.resize(size_t(groups) * 2);
    m_lanes.resize(size_t(groups) * kGroup);
    for (int group = 0; group < groups; ++group)
        for (int half = 0; half < 2; ++half) {
            const int32_t *picks = m_columns.data() + group * kGroup + half * kHalf;
            const auto [lowest, highest] = std::minmax_element(picks, picks + kHalf);
            // Scaled down to less than about 0.43 of the width, four picks span
            // more than one load.
            if (*highest - *lowest >= kLoadWidth)
                return;
            // Loads stay inside the row.
            const int load = std::min(*lowest, m_sourceWidth - kLoadWidth);
            // Each lane offset is pick minus load; when the load is pulled back to the row's last
            // eight pixels, the offsets still fall in 0 to 7.
            m_loads[size_t(group) * 2 + half] = load;
            for (int i = 0; i < kHalf; ++i)
                m_lanes[size_t(group) * kGroup + half * kHalf + i] = picks[i] - load;
        }
    // Reached only when every full group fit; an early return leaves partly filled tables, which
    // m_vector false keeps unused.
    m_vector = true;
#endif
}

void NearestColumns::Scale(const uint32_t *source, uint32_t *target) const
{
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (m_vector) {
        const int groups = m_targetWidth / kGroup;
        ScaleGroupsAvx2(source, target, m_loads.data(), m_lanes.data(), groups);
        x = groups * kGroup;
    }
#endif
    // Columns past the last full group of eight, or the whole row on the scalar path.
    for (; x < m_targetWidth; ++x)
        target[x] = source[m_columns[size_t(x)]];
}

bool NearestColumns::ScaleStreamed(const uint32_t *source, uint32_t *const *targets,
                                   int count) const
{
#if defined(__x86_64__) || defined(__i386__)
    if (!m_vector)
        return false;
    // All targets are checked before any store, so false means nothing was written.
    for (int t = 0; t < count; ++t)
        if (reinterpret_cast<uintptr_t>(targets[t]) % 32 != 0)
            return false;
    const int groups = m_targetWidth / kGroup;
    StreamGroupsAvx2(source, targets, count, m_loads.data(), m_lanes.data(), groups);
    for (int x = groups * kGroup; x < m_targetWidth; ++x)
        for (int t = 0; t < count; ++t)
            targets[t][x] = source[m_columns[size_t(x)]];
    return true;
#else
    (void)source;
    (void)targets;
    (void)count;
    return false;
#endif
}

} // namespace glasspan
