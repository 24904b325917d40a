#include "CheaperWay.h"

#include <algorithm>

namespace glasspan
{

int CheaperWay::Pick()
{
    const uint32_t run = m_runs++;
    if (run < 4 * kBlock)
        return int(run / (2 * kBlock)); // the first tries: way 0, then way 1
    const int cheaper = m_average[1] < m_average[0] ? 1 : 0;
    return run % kCycle < kBlock ? 1 - cheaper : cheaper;
}

void CheaperWay::Took(int way, int64_t cost)
{
    if (way != 0 && way != 1)
        return;
    const bool changed = way != m_lastWay;
    m_lastWay = way;
    if (changed)
        return;
    // The first costs average evenly, the later ones follow recent costs.
    // A run held up (the thread preempted) counts as at most twice the
    // average, so that one such run does not turn the choice.
    double counted = double(cost);
    if (m_samples[way] > 0)
        counted = std::min(counted, 2 * m_average[way]);
    if (m_samples[way] < kAveraged)
        ++m_samples[way];
    m_average[way] += (counted - m_average[way]) / m_samples[way];
}

} // namespace glasspan
