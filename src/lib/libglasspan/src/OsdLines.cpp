/*
 * Keeps the six OSD lines under one lock. Set overwrites a line and bumps a version, and Snapshot
 * copies all lines with that version so a reader can tell whether they changed.
 */
#include "OsdLines.h"

#include <cstring>

namespace glasspan
{

void OsdLines::Set(int line, const char *text, int32_t x, int32_t y, int32_t fromBottom,
                   COLORREF colour)
{
    if (line < 0 || line >= kOsdLineCount)
        return;
    CAutoLock lock(&m_lock);
    OSDLine &target = m_lines[line];
    // Text is cut at 511 bytes; strnlen reads no further.
    target.text.assign(text ? text : "", text ? strnlen(text, kOsdTextMax) : 0);
    target.x = x;
    target.y = y;
    target.fromBottom = fromBottom;
    target.colour = colour;
    ++m_version;
}

OsdSnapshot OsdLines::Snapshot(uint64_t *version) const
{
    CAutoLock lock(&m_lock);
    if (version)
        *version = m_version;
    return m_lines;
}

bool OsdLines::AnyText() const
{
    CAutoLock lock(&m_lock);
    for (const OSDLine &line : m_lines)
        if (!line.text.empty())
            return true;
    return false;
}

} // namespace glasspan
