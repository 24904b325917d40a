#include "corvane/search/RecordRoom.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// A smaller room holds no whole huge page wherever it starts.
constexpr size_t kHugeRoom = size_t{4} << 20;

// Asks for huge pages over the part of [start, start + bytes) that they can
// cover; where the system gives none, the room stays as it is.
void AdviseHugePages(void *start, size_t bytes)
{
    if (bytes < kHugeRoom)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}
} // namespace

void ReserveRecords(std::vector<FileGroupEx> &list, size_t count)
{
    if (list.capacity() >= count)
        return;
    std::vector<FileGroupEx> room;
    room.reserve(count);
    // Advised before anything is written, so that the first touch of each
    // 2 MB brings in one page instead of 512.
    AdviseHugePages(room.data(), count * sizeof(FileGroupEx));
    room.insert(room.end(), list.begin(), list.end());
    list.swap(room);
}

bool MakeRoomAhead(const FileGroupEx *data, size_t size, size_t capacity, size_t ahead,
                   RoomAhead &state)
{
    if (state.room != data) {
        state.room = data;
        state.made = 0;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    // What the list's own writes brought in is not asked for again.
    state.made = std::max(state.made, size * sizeof(FileGroupEx));
    const size_t want =
        std::min(capacity * sizeof(FileGroupEx), size * sizeof(FileGroupEx) + ahead);
    if (want <= state.made)
        return true;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (start + state.made) & ~(page - 1);
    // Writable pages, zeroed where new, whatever is in those already there:
    // nothing in the room changes.
    if (madvise(reinterpret_cast<void *>(from), start + want - from, MADV_POPULATE_WRITE) != 0)
        return false;
    state.made = want;
    return true;
}
