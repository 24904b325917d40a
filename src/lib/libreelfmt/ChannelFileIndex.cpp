/*
 * Holds one folder's channel files and answers which ungrouped files could share a recording with
 * a given start. The constructor builds three lookups: a map from clock time (any day), a vector
 * of dated starts sorted by seconds since 1601, and a list of undated files. One taken flag per
 * file is the state that every query filters on, and the flags are only ever set.
 */
#include "lib/libreelfmt/ChannelFileIndex.h"

#include "common/CommonFunc.h"

#include <algorithm>
#include <sys/mman.h>

namespace
{

uint64_t ClockKey(const SYSTEMTIME &t)
{
    // Hour, minute and second go into separate bit fields, so equal keys mean equal clock times
    // whatever the date; 12:34:56 gives (12<<32)|(34<<16)|56.
    return uint64_t(t.wHour) << 32 | uint64_t(t.wMinute) << 16 | t.wSecond;
}

// A date the calendar arithmetic handles as it is; other starts are compared
// with every file, as the grouping rules see them.
bool HasUsableDate(const SYSTEMTIME &t)
{
    return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= 31;
}

LONGLONG SecondsOf(const SYSTEMTIME &t)
{
    return SysTimeSecondsFrom1601(&t);
}

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

} // namespace

void AdviseHugePages(void *start, size_t bytes)
{
    const auto at = reinterpret_cast<uintptr_t>(start);
    // Start is rounded up and the end rounded down to 2 MiB; start 0x1FF000 with 0x400000 bytes
    // gives 0x200000 to 0x400000, exactly one huge page.
    const uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (at + bytes) & ~(kHugePage - 1);
    if (start && end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

CChannelFileIndex::CChannelFileIndex(ChannelFileList files)
    : m_files(std::move(files)), m_taken(m_files.size(), false)
{
    m_byTime.reserve(m_files.size());
    for (size_t i = 0; i < m_files.size(); ++i) {
        const SYSTEMTIME &start = m_files[i].stStart;
        m_byClockTime[ClockKey(start)].push_back(i);
        if (HasUsableDate(start))
            m_byTime.emplace_back(SecondsOf(start), i);
        else
            m_undated.push_back(i);
    }
    std::sort(m_byTime.begin(), m_byTime.end());
}

bool CChannelFileIndex::NextFree(size_t *index)
{
    // The cursor never moves back, because flags are only ever set, so every file before it stays
    // taken.
    while (m_nextFree < m_files.size() && m_taken[m_nextFree])
        ++m_nextFree;
    if (m_nextFree == m_files.size())
        return false;
    *index = m_nextFree;
    return true;
}

std::vector<size_t> CChannelFileIndex::SameClockTime(const SYSTEMTIME &start) const
{
    std::vector<size_t> out;
    const auto found = m_byClockTime.find(ClockKey(start));
    if (found == m_byClockTime.end())
        return out;
    // The same clock time on another day is another recording; a name whose
    // date is unusable goes by its clock time alone.
    const bool dated = HasUsableDate(start);
    for (size_t i : found->second) {
        const SYSTEMTIME &t = m_files[i].stStart;
        const bool otherDay =
            dated && HasUsableDate(t) &&
            (t.wYear != start.wYear || t.wMonth != start.wMonth || t.wDay != start.wDay);
        if (!m_taken[i] && !otherDay)
            out.push_back(i);
    }
    return out;
}

std::vector<size_t> CChannelFileIndex::MayBeNear(const SYSTEMTIME &start) const
{
    std::vector<size_t> out;
    if (!HasUsableDate(start)) {
        for (size_t i = 0; i < m_files.size(); ++i)
            if (!m_taken[i])
                out.push_back(i);
        return out;
    }
    const LONGLONG at = SecondsOf(start);
    auto it = std::lower_bound(m_byTime.begin(), m_byTime.end(),
                               std::make_pair(at - kNearSeconds, size_t(0)));
    for (; it != m_byTime.end() && it->first <= at + kNearSeconds; ++it)
        if (!m_taken[it->second])
            out.push_back(it->second);
    for (size_t i : m_undated)
        if (!m_taken[i])
            out.push_back(i);
    // Indices are listing positions, and the dated and undated matches were appended separately,
    // so sorting restores listing order.
    std::sort(out.begin(), out.end());
    return out;
}
