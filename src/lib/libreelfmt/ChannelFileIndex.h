// The channel files of one folder in listing order, indexed by start time, so
// that grouping a recording looks only at the files that start near it and
// not at every file of the folder again: a card's day folder holds thousands.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// One channel of a listed record file.
struct ChannelFileEntry {
    char szPath[MAX_PATH] = {}; // folder and file name
    SYSTEMTIME stStart = {};    // from the file name; zero when it gives none
    int nChannel = 0;
};

using ChannelFileList = std::vector<ChannelFileEntry>;

// Asks for huge pages over the part of a room of bytes at start that whole
// ones cover, where the room is large enough to hold one (else nothing).
void AdviseHugePages(void *start, size_t bytes);

class CChannelFileIndex
{
public:
    // Start times further apart than this never belong to one recording.
    static constexpr LONGLONG kNearSeconds = 90;

    explicit CChannelFileIndex(ChannelFileList files);

    // The first file in listing order that is in no group yet; false when
    // every file is.
    bool NextFree(size_t *index);
    const ChannelFileEntry &At(size_t index) const { return m_files[index]; }
    bool IsTaken(size_t index) const { return m_taken[index]; }
    void Take(size_t index) { m_taken[index] = true; }

    // Files in no group yet, in listing order, with the hour, minute and
    // second of start, on its day (on any day when either date is unusable).
    std::vector<size_t> SameClockTime(const SYSTEMTIME &start) const;
    // Files in no group yet, in listing order, that may start near start:
    // within kNearSeconds of it, and every file whose name gives no usable
    // date (all of them when start has none).
    std::vector<size_t> MayBeNear(const SYSTEMTIME &start) const;

private:
    ChannelFileList m_files;
    std::vector<bool> m_taken;
    size_t m_nextFree = 0;
    std::unordered_map<uint64_t, std::vector<size_t>> m_byClockTime;
    std::vector<std::pair<LONGLONG, size_t>> m_byTime; // seconds since 1601, sorted
    std::vector<size_t> m_undated;                     // in listing order
};
