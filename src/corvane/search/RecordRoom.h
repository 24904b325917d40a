// The lists of found recordings: a day folder's list of 4.9 KB records runs
// to tens of megabytes, and each fresh 4 KB page the list touches costs a
// page fault, which is most of what building a long list takes. Each record
// is written into its place once, and a long list's room is asked for in
// huge pages.
#pragma once

#include "reelfmt_api.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Makes room for at least count records, keeping what the list holds in its
// order.
void ReserveRecords(std::vector<FileGroupEx> &list, size_t count);

// Where the room of a list was brought in ahead of its records.
struct RoomAhead {
    const void *room = nullptr; // the room it was brought in for
    size_t made = 0;            // bytes from the room's start that are in
};

// Brings in the room of a list (data, with size records and room for
// capacity) up to ahead bytes past its records, so that the thread that
// writes them does not wait on fresh pages; never further, as the list may
// end there. The records are left as they are; another thread may write
// them meanwhile. False where the system cannot bring pages in ahead.
bool MakeRoomAhead(const FileGroupEx *data, size_t size, size_t capacity, size_t ahead,
                   RoomAhead &state);

// Copies the records of source that keep passes to the end of target, in
// their order, making room for them once (keep is asked twice a record).
template <typename Keep>
void AppendRecords(std::vector<FileGroupEx> &target, const std::vector<FileGroupEx> &source,
                   Keep keep)
{
    const auto kept = static_cast<size_t>(std::count_if(source.begin(), source.end(), keep));
    ReserveRecords(target, target.size() + kept);
    for (const FileGroupEx &record : source)
        if (keep(record))
            target.push_back(record);
}
