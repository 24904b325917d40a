// What both displayers keep alike: the window, the picture size, the ready
// flag and the six OSD lines.
#pragma once

#include "DisplayerInterface.h"
#include "OsdLines.h"

#include <atomic>

namespace glasspan
{

// The face of the on-screen text of every displayer.
inline constexpr const char *kOsdFace = "Tahoma";
// Largest picture accepted: keeps width * height * 4 far from overflow.
inline constexpr int kMaxPictureSide = 16384;

class BaseDisplayer : public IDisplayerF
{
public:
    bool IsReady() const { return m_ready.load() != 0; }

    void SetOSDText(int line, const char *text, int x, int y, int fromBottom,
                    COLORREF colour) override
    {
        m_osd.Set(line, text, x, y, fromBottom, colour);
    }

protected:
    // Written under the derived displayer's draw lock; atomic because
    // settings calls read them without it.
    std::atomic<HWND> m_window{0};
    std::atomic<int> m_ready{0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    OsdLines m_osd;
};

} // namespace glasspan
