/*
 * Wraps one playback-engine player handle together with the state the program keeps beside it:
 * play, pause and sound flags, a rate index stepped between -6 and 6, and the sound channel. Text,
 * capture and callback calls are forwarded to the engine. OpenFile closes any open recording
 * before it tries the new one. CloseFile and Stop reset the flags, but the rate survives them.
 * Most methods check the handle first and answer false, 0 or 1 while nothing is open.
 * CutTextToBuffer fits UTF-8 text into the fixed engine buffers.
 */
#include "corvane/engine/Clipturner.h"

#include "corvane/engine/EnginePassword.h"
#include "corvane/foundation/TextCodec.h"

#include <cstring>

namespace
{

constexpr int kMaxRate = 6;
constexpr int kFirstGpsReads = 500;
constexpr int kDefaultWidth = 352;
constexpr int kDefaultHeight = 288;

} // namespace

void CutTextToBuffer(const QString &text, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    // The buffer is zero-filled first, so the copied text is always followed by at least one 0
    // byte.
    std::memset(buffer, 0, static_cast<size_t>(size));
    const QByteArray bytes = text.toUtf8();
    qsizetype length = bytes.size();
    if (length > size - 1) {
        // Worked: size 5 and "abcé" (61 62 63 C3 A9) give length 4. bytes[4] = A9 is a
        // continuation byte, so length drops to 3 and only "abc" is copied.
        length = size - 1;
        // Step back over continuation bytes so no character is split.
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(length));
}

CClipturner::CClipturner()
{
    ResetState();
}

CClipturner::~CClipturner()
{
    Stop();
    CloseFile();
}

// m_nRate is left alone here, so GetRate keeps the chosen rate across CloseFile and Stop.
void CClipturner::ResetState()
{
    m_bPlaying = 0;
    m_bPaused = 0;
    m_bSoundOn = 0;
    m_nSoundChannel = -1;
}

void CClipturner::SetPluginName(const PluginName name)
{
    // A null name keeps the previous name. Otherwise a whole PluginName is copied, so name must
    // point to that many bytes.
    if (name)
        std::memcpy(m_szPluginName, name, sizeof(m_szPluginName));
}

int CClipturner::OpenFile(const char (*paths)[260], const int *channelNumbers, const HWND *windows,
                          int count, int openFlag)
{
    // Closing first means a failed open leaves no recording open, not even the previous one.
    CloseFile();
    ClipturnPlayer *handle = nullptr;
    const int result = OpenWithPasswordRetry([&](const FilePassword *list, int listCount) {
        handle = nullptr;
        // An empty name lets every plug-in try the files.
        const char *plugin = m_szPluginName[0] ? m_szPluginName : nullptr;
        return CLIPTURN_OpenFile(plugin, paths, channelNumbers, windows, count, list, listCount,
                                 openFlag, &handle);
    });
    if (result == 0)
        m_pHandle = handle;
    else if (handle)
        CLIPTURN_CloseFile(handle); // an engine never hands one out on failure; be safe
    return result;
}

void CClipturner::CloseFile()
{
    if (m_pHandle) {
        CLIPTURN_CloseFile(m_pHandle);
        m_pHandle = nullptr;
    }
    ResetState();
}

bool CClipturner::Play()
{
    if (!m_pHandle)
        return false;
    const int result = CLIPTURN_Play(m_pHandle);
    // The flags follow the request even when the engine refuses it; only the bool result tells the
    // caller.
    m_bPlaying = 1;
    m_bPaused = 0;
    return result == 0;
}

bool CClipturner::Pause(int on)
{
    if (!m_pHandle)
        return false;
    const int result = CLIPTURN_Pause(m_pHandle, on);
    m_bPaused = on;
    return result == 0;
}

bool CClipturner::Stop()
{
    if (!m_pHandle)
        return false;
    const int result = CLIPTURN_Stop(m_pHandle);
    // Stopping also clears the pause, the sound flag and the sound channel, so the next PlaySound
    // stops the sound before playing it again.
    ResetState();
    return result == 0;
}

bool CClipturner::ApplyRate(int index)
{
    // The index is stored before the engine call, so GetRate reports the requested index even if
    // the engine refuses it. Every caller has already checked the handle.
    m_nRate = index;
    return CLIPTURN_SetPlayRate(m_pHandle, index) == 0;
}

bool CClipturner::Faster()
{
    if (!m_pHandle)
        return false;
    const int next = m_nRate + 1;
    // Worked: at 6 the next step, 7, is past kMaxRate, so the rate goes back to 0 rather than
    // round to -6.
    return ApplyRate(next > kMaxRate ? 0 : next);
}

bool CClipturner::Slower()
{
    if (!m_pHandle)
        return false;
    const int next = m_nRate - 1;
    // In the same way, a step down from -6 goes to 0, not to 6.
    return ApplyRate(next < -kMaxRate ? 0 : next);
}

bool CClipturner::SetRate(int index)
{
    if (!m_pHandle)
        return false;
    // Any index is passed on unchecked, including values that the single steps never reach.
    return ApplyRate(index);
}

int CClipturner::GetRate() const
{
    return m_pHandle ? m_nRate : 0;
}

bool CClipturner::SetPlayTime(int ms)
{
    return m_pHandle && CLIPTURN_SetPlayTime(m_pHandle, ms) == 0;
}

int CClipturner::GetPlayTime()
{
    if (!m_pHandle)
        return 0;
    int ms = 0;
    // The engine's result is ignored; ms stays 0 if the engine writes nothing.
    CLIPTURN_GetPlayTime(m_pHandle, &ms);
    return ms;
}

int CClipturner::GetTotalTime()
{
    FileInfo info{};
    // A closed player or a failed read gives a total of 0.
    if (GetFileInfo(&info) != 0)
        return 0;
    return info.nDuration;
}

int CClipturner::GetFileInfo(FileInfo *info)
{
    if (!info)
        return 1;
    std::memset(info, 0, sizeof(*info));
    if (!m_pHandle)
        return 1;
    const int result = CLIPTURN_GetFileInfo(m_pHandle, info);
    if (result != 0)
        std::memset(info, 0, sizeof(*info));
    return result;
}

int CClipturner::GetTerminalInfo(TerminalInfo *info)
{
    if (!info)
        return 1;
    std::memset(info, 0, sizeof(*info));
    if (!m_pHandle)
        return 1;
    const int result = CLIPTURN_GetTerminalInfo(m_pHandle, info);
    if (result != 0)
        std::memset(info, 0, sizeof(*info));
    return result;
}

int CClipturner::GetVideoSize(int channel, int *width, int *height)
{
    int w = 0;
    int h = 0;
    const int result = m_pHandle ? CLIPTURN_GetVideoSize(m_pHandle, channel, &w, &h) : 1;
    // The engine's result is still returned unchanged. For example, an answer of 0 with a size of
    // 0 x 0 comes back as 0 with 352 x 288.
    if (result != 0 || w <= 0 || h <= 0) {
        w = kDefaultWidth;
        h = kDefaultHeight;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return result;
}

bool CClipturner::HasChannel(int channel) const
{
    if (!m_pHandle)
        return false;
    // The engine leaves the values of an empty place as they are; a channel
    // that plays gives its size, or a default one, never a negative side.
    int w = -1;
    int h = -1;
    return CLIPTURN_GetVideoSize(m_pHandle, channel, &w, &h) == 0 && w >= 0;
}

int CClipturner::FirstChannel(int count) const
{
    // A count of 0 or less finds nothing and gives -1.
    for (int i = 0; i < count; ++i)
        if (HasChannel(i))
            return i;
    return -1;
}

bool CClipturner::CheckSound(QString *reason)
{
    // The buffer is zero-filled, so a library that writes no reason gives an empty string.
    char text[kTextBytes] = {};
    if (CLIPTURN_CheckSound(text, sizeof(text)) == 0)
        return true;
    if (reason)
        *reason = QString::fromUtf8(text);
    return false;
}

bool CClipturner::PlaySound(int channel)
{
    if (!m_pHandle)
        return false;
    // Switching to another channel stops the old sound first; the same channel again is played
    // without a stop. The channel is remembered even if the play then fails.
    if (channel != m_nSoundChannel) {
        m_nSoundChannel = channel;
        CLIPTURN_StopSound(m_pHandle);
    }
    const int result = CLIPTURN_PlaySound(m_pHandle, channel);
    SetPlayMode(channel);
    // The flag is set whatever the engine answered, so IsSoundOff reports false after a failed
    // play too.
    m_bSoundOn = 1;
    return result == 0;
}

bool CClipturner::StopSound()
{
    if (!m_pHandle)
        return false;
    const int result = CLIPTURN_StopSound(m_pHandle);
    m_bSoundOn = 0;
    return result == 0;
}

bool CClipturner::SetVolume(int value)
{
    return m_pHandle && CLIPTURN_SetVolume(m_pHandle, value) == 0;
}

bool CClipturner::SetPlayMode(int channel)
{
    return m_pHandle && CLIPTURN_SetPlayMode(m_pHandle, channel, 0) == 0;
}

bool CClipturner::SetMinPlayRate(int index)
{
    return m_pHandle && CLIPTURN_SetMinPlayRate(m_pHandle, index) == 0;
}

void CClipturner::SetMirrorMode(int channel, int on)
{
    if (m_pHandle)
        CLIPTURN_SetMirrorMode(m_pHandle, channel, on);
}

bool CClipturner::SetPlayRect(int channel, const RECT *rect)
{
    return m_pHandle && CLIPTURN_SetPlayRect(m_pHandle, channel, rect) == 0;
}

bool CClipturner::SetZoom(int channel, int x, int y, int percent)
{
    return m_pHandle && CLIPTURN_SetZoom(m_pHandle, channel, x, y, percent) == 0;
}

bool CClipturner::SetOffsetStart(int channel, int on, int x, int y)
{
    return m_pHandle && CLIPTURN_SetOffsetStart(m_pHandle, channel, on, x, y) == 0;
}

bool CClipturner::SetOffsetEnd(int channel, int x, int y)
{
    return m_pHandle && CLIPTURN_SetOffsetEnd(m_pHandle, channel, x, y) == 0;
}

void CClipturner::AdjustedWnd()
{
    if (m_pHandle)
        CLIPTURN_AdjustedWnd(m_pHandle);
}

bool CClipturner::PlayFirstFrame()
{
    return m_pHandle && CLIPTURN_PlayFirstFrame(m_pHandle) == 0;
}

bool CClipturner::ReadFirstGPSInfo(int channel, GpsInfo *gps)
{
    return m_pHandle && gps &&
           CLIPTURN_ReadFirstGPSInfo(m_pHandle, channel, kFirstGpsReads, gps) == 0;
}

bool CClipturner::ShowOSDTextA(int channel, int line, const char *text, int x, int y,
                               int fromBottom, COLORREF colour)
{
    if (!m_pHandle || !text)
        return false;
    return CLIPTURN_ShowOSDText(m_pHandle, channel, line, text, x, y, fromBottom, colour) == 0;
}

bool CClipturner::ShowOSDText(int channel, int line, const QString *text, int x, int y,
                              int fromBottom, COLORREF colour)
{
    if (!m_pHandle || !text)
        return false;
    char buffer[kTextBytes];
    // The text is cut to at most 259 bytes plus a terminating 0, at a UTF-8 character boundary.
    CutTextToBuffer(*text, buffer, kTextBytes);
    return ShowOSDTextA(channel, line, buffer, x, y, fromBottom, colour);
}

bool CClipturner::CaptureA(int channel, const char *path, int type)
{
    if (!m_pHandle || !path)
        return false;
    switch (type) {
    case 0:
        return CLIPTURN_CaptureBMP(m_pHandle, channel, path) == 0;
    case 1:
        return CLIPTURN_CaptureJPEG(m_pHandle, channel, path) == 0;
    // The JPEG write's result is ignored; the answer is the BMP write's result.
    case 2: {
        const QByteArray base(path);
        CLIPTURN_CaptureJPEG(m_pHandle, channel, (base + ".jpg").constData());
        return CLIPTURN_CaptureBMP(m_pHandle, channel, (base + ".bmp").constData()) == 0;
    }
    default:
        return true;
    }
}

bool CClipturner::Capture(int channel, const QString *path, int type)
{
    if (!m_pHandle || !path)
        return false;
    // Room for the ".jpg"/".bmp" that type 2 appends.
    char buffer[kTextBytes];
    // Worked: type 2 converts into 256 bytes, which leaves room for the 4-byte suffix within the
    // engine's 260. Other types use all 260.
    const int reserve = type == 2 ? 4 : 0;
    if (UnicodeToAnsi(*path, buffer, kTextBytes - reserve) == 0)
        return false; // a cut path would name another file
    return CaptureA(channel, buffer, type);
}

void CClipturner::SetBFrameCallBack(void *user, BFrameCallBack callback)
{
    if (m_pHandle)
        CLIPTURN_SetBFrameCallBack(m_pHandle, user, callback);
}

void CClipturner::SetEndCallBack(void *user, EndCallBack callback)
{
    if (m_pHandle)
        CLIPTURN_SetEndCallBack(m_pHandle, user, callback);
}

void CClipturner::SetDisplayCallBack(void *user, DisplayCallBack callback)
{
    if (m_pHandle)
        CLIPTURN_SetDisplayCallBack(m_pHandle, user, callback);
}

int CClipturner::SetMsgInitDraw(HWND window, UINT message)
{
    // Gives 0 while closed and 1 once the window is handed to the engine; the engine's answer is
    // not checked.
    if (!m_pHandle)
        return 0;
    CLIPTURN_SetMsgInitDraw(m_pHandle, window, message);
    return 1;
}
