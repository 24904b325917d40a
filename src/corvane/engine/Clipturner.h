// One open recording of the playback engine, as the main program uses it:
// the engine handle, the flags the user interface asks for, the rate that
// carries over to the next recording, and the password prompt when a record
// file is encrypted.
#pragma once

#include "clipturn_api.h"

#include <QString>

class CClipturner
{
public:
    // Result of OpenFile when the record file wants a password nobody gave.
    static constexpr int kPasswordNeeded = 2;
    // Text and path buffers that cross into the engine.
    static constexpr int kTextBytes = 260;

    CClipturner();
    virtual ~CClipturner();
    CClipturner(const CClipturner &) = delete;
    CClipturner &operator=(const CClipturner &) = delete;

    void SetPluginName(const PluginName name);
    const char *GetPluginName() const { return m_szPluginName; }
    // paths: count rows of 260 bytes; windows[i] receives the pictures of path i.
    // The engine's result (0, 1, 2). Off the UI thread no prompt is shown: a
    // file that wants a password gives 2 and no setting is written.
    int OpenFile(const char (*paths)[260], const int *channelNumbers, const HWND *windows,
                 int count, int openFlag);
    void CloseFile();

    bool Play();
    bool Pause(int on);
    bool Stop();
    bool IsOpen() const { return m_pHandle != nullptr; }
    int IsPaused() const { return m_bPaused; }

    // One rate step; past 6 or -6 the rate returns to normal speed (0).
    bool Faster();
    bool Slower();
    bool SetRate(int index);
    int GetRate() const;

    bool SetPlayTime(int ms);
    int GetPlayTime();
    int GetTotalTime();
    // The engine's result (0 success); the record is zeroed first and left
    // zeroed when the engine fails. 1 while closed.
    int GetFileInfo(FileInfo *info);
    int GetTerminalInfo(TerminalInfo *info);
    // The engine's result; a side of 0 or less (or a failure) gives 352 x 288.
    int GetVideoSize(int channel, int *width, int *height);
    // Whether the open recording's channel (its place in the open's lists)
    // plays: a channel file that did not open leaves its place empty.
    bool HasChannel(int channel) const;
    // The lowest of the first count places that plays; -1 when none does.
    int FirstChannel(int count) const;

    bool PlaySound(int channel);
    // Whether a sound device opens; else false with the output library's
    // reason.
    static bool CheckSound(QString *reason);
    bool StopSound();
    bool IsSoundOff() const { return IsOpen() && !m_bSoundOn; }
    int GetSoundChannel() const { return m_nSoundChannel; }
    bool SetVolume(int value);
    bool SetPlayMode(int channel);
    bool SetMinPlayRate(int index);
    void SetMirrorMode(int channel, int on);
    bool SetPlayRect(int channel, const RECT *rect);
    bool SetZoom(int channel, int x, int y, int percent);
    bool SetOffsetStart(int channel, int on, int x, int y);
    bool SetOffsetEnd(int channel, int x, int y);
    void AdjustedWnd();
    bool PlayFirstFrame();
    bool ReadFirstGPSInfo(int channel, GpsInfo *gps);

    // channel -1: every channel. A text longer than the engine's buffer is
    // cut at a character boundary.
    bool ShowOSDTextA(int channel, int line, const char *text, int x, int y, int fromBottom,
                      COLORREF colour);
    bool ShowOSDText(int channel, int line, const QString *text, int x, int y, int fromBottom,
                     COLORREF colour);

    // type 0 BMP, 1 JPEG, 2 both (path + ".jpg", then path + ".bmp"); other
    // types write nothing and succeed. A path that does not fit the engine's
    // buffer is refused.
    bool CaptureA(int channel, const char *path, int type);
    bool Capture(int channel, const QString *path, int type);

    void SetBFrameCallBack(void *user, BFrameCallBack callback);
    void SetEndCallBack(void *user, EndCallBack callback);
    void SetDisplayCallBack(void *user, DisplayCallBack callback);
    int SetMsgInitDraw(HWND window, UINT message);

    ClipturnPlayer *GetHandle() const { return m_pHandle; }

private:
    void ResetState();
    bool ApplyRate(int index);

    PluginName m_szPluginName{};
    ClipturnPlayer *m_pHandle = nullptr;
    int m_bPlaying = 0;
    int m_bPaused = 0;
    int m_bSoundOn = 0;
    int m_nRate = 0;
    int m_nSoundChannel = -1;
};

// Converts text to the engine's form in a buffer of size bytes; a text that
// does not fit is cut before the first character that would not.
void CutTextToBuffer(const QString &text, char *buffer, int size);
