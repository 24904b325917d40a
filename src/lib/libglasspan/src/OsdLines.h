// The six OSD text lines of a displayer, written from the UI thread and read
// by the drawing thread.
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace glasspan
{

struct OSDLine {
    std::string text; // at most 511 bytes
    int32_t fromBottom = 0;
    int32_t x = 0;
    int32_t y = 0;
    COLORREF colour = 0;
};

constexpr int kOsdLineCount = 6;
constexpr size_t kOsdTextMax = 511;

using OsdSnapshot = std::array<OSDLine, kOsdLineCount>;

class OsdLines
{
public:
    // Lines outside 0..5 are ignored; NULL or "" empties the line.
    void Set(int line, const char *text, int32_t x, int32_t y, int32_t fromBottom, COLORREF colour);
    // Copies the lines; version changes whenever a line does.
    OsdSnapshot Snapshot(uint64_t *version = nullptr) const;
    bool AnyText() const;

private:
    mutable CMutexLock m_lock;
    OsdSnapshot m_lines;    // guarded by m_lock
    uint64_t m_version = 1; // guarded by m_lock
};

} // namespace glasspan
