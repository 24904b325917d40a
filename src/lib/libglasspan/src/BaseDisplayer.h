// What a displayer of draw-handle mode 0 shares with any other: window,
// picture size, ready flag, the six OSD lines and the OSD font settings.
#pragma once

#include "OsdLines.h"
#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace glasspan
{

class BaseDisplayer
{
public:
    BaseDisplayer() = default;
    virtual ~BaseDisplayer() = default;
    BaseDisplayer(const BaseDisplayer &) = delete;
    BaseDisplayer &operator=(const BaseDisplayer &) = delete;

    virtual int Init(HWND window, int width, int height) = 0;
    virtual int Free() = 0;
    virtual int DrawYUV420(const uint8_t *y, int yStride, const uint8_t *u, int uStride,
                           const uint8_t *v, int vStride) = 0;
    virtual void SetMirrorMode(int flags) = 0;

    bool IsReady() const { return m_ready.load() != 0; }

    // The font is made anew only when none exists yet.
    void SetOSDFont(int heightFactor, int widthFactor, const char *face);
    void SetOSDText(int line, const char *text, int x, int y, int fromBottom, COLORREF colour)
    {
        m_osd.Set(line, text, x, y, fromBottom, colour);
    }

protected:
    std::atomic<HWND> m_window{0};
    std::atomic<int> m_ready{0};
    int m_width = 0;  // guarded by the derived displayer's draw lock
    int m_height = 0; // guarded by the derived displayer's draw lock
    OsdLines m_osd;

    mutable CMutexLock m_fontSettingsLock;
    std::string m_fontFace; // guarded by m_fontSettingsLock
    int m_heightFactor = 0; // guarded by m_fontSettingsLock
    int m_widthFactor = 0;  // guarded by m_fontSettingsLock
};

} // namespace glasspan
