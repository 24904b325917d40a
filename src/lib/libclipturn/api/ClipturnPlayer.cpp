// Exports of one open recording: open and close, information, play control,
// sound, display, capture and callbacks.
#include "Draw.h"
#include "ListText.h"
#include "MulPlay.h"
#include "OutputApi.h"
#include "Player.h"
#include "Reelfmt.h"
#include "VideoDecoder.h"
#include "Wave.h"
#include "clipturn_api.h"
#include "common/ExportGuard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// The player handle is the CMulPlay pointer, cast back without checks.
CMulPlay *AsPlayer(ClipturnPlayer *handle)
{
    return reinterpret_cast<CMulPlay *>(handle);
}

// The channel rule: NULL handle, an index outside 0..9 or an empty slot gives none.
CPlayer *Channel(ClipturnPlayer *handle, int index)
{
    // The index is checked here before GetChannel is called. An empty slot comes back null as
    // well, so callers treat a bad handle, a bad index and an empty slot as one case.
    if (!handle || index < 0 || index >= CMulPlay::kMaxChannels)
        return nullptr;
    return AsPlayer(handle)->GetChannel(index);
}

// Visits the slots in index order and skips the empty ones. The handle is not checked, so every
// caller tests it for null first.
template <typename Fn> void ForEachChannel(ClipturnPlayer *handle, Fn fn)
{
    for (int i = 0; i < CMulPlay::kMaxChannels; ++i)
        if (CPlayer *channel = AsPlayer(handle)->GetChannel(i))
            fn(i, *channel);
}

} // namespace

extern "C" {

// Also refuses a count above kMaxChannels. *player is written only when Open gives 0. On any other
// result the half-opened player is destroyed and that result is returned.
CORVANE_EXPORT int CLIPTURN_OpenFile(const char *pluginName, const char (*paths)[REELFMT_PATH_LEN],
                                     const int *channelNumbers, const HWND *windows, int count,
                                     const FilePassword *passwords, int passwordCount, int openFlag,
                                     ClipturnPlayer **player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!paths || !channelNumbers || !windows || !player || count <= 0 ||
            count > CMulPlay::kMaxChannels)
            return 1;
        // nothrow new, so an allocation failure returns 1.
        std::unique_ptr<CMulPlay> play(new (std::nothrow) CMulPlay);
        if (!play)
            return 1;
        const int result = play->Open(pluginName, paths, channelNumbers, windows, count, passwords,
                                      passwordCount, openFlag);
        if (result != 0)
            return result;
        *player = reinterpret_cast<ClipturnPlayer *>(play.release());
        return 0;
    });
}

// Text form of CLIPTURN_OpenFile. Paths, channel numbers and window handles arrive as lists. No
// passwords are passed, and openFlag is 0.
CORVANE_EXPORT int CLIPTURN_OpenFileEx(const char *pluginName, const char *paths,
                                       const char *channelNumbers, const char *windows, int count,
                                       ClipturnPlayer **player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!pluginName || !paths || !channelNumbers || !windows)
            return 1;
        const auto pathList = SplitList(paths, kMaxListItems, REELFMT_PATH_LEN - 1);
        const auto numberList = SplitList(channelNumbers, kMaxListItems, 32);
        const auto windowList = SplitList(windows, kMaxListItems, 32);
        // Example: count 10 with 2 paths, 3 numbers and 2 windows opens 2 channels. The result can
        // never exceed kMaxChannels.
        count = std::min({count, int(pathList.size()), int(numberList.size()),
                          int(windowList.size()), static_cast<int>(CMulPlay::kMaxChannels)});
        if (count <= 0)
            return 1;
        // The tables are zero-filled for all kMaxChannels slots; only the first count entries are
        // set.
        char pathTable[CMulPlay::kMaxChannels][REELFMT_PATH_LEN] = {};
        int numbers[CMulPlay::kMaxChannels] = {};
        HWND windowIds[CMulPlay::kMaxChannels] = {};
        for (int i = 0; i < count; ++i) {
            std::snprintf(pathTable[i], sizeof(pathTable[i]), "%s", pathList[size_t(i)].c_str());
            numbers[i] = std::atoi(numberList[size_t(i)].c_str());
            // Window handles are decimal numbers. Text that is not a number gives 0, which becomes
            // a null HWND.
            windowIds[i] = HWND(std::strtoul(windowList[size_t(i)].c_str(), nullptr, 10));
        }
        return CLIPTURN_OpenFile(pluginName, pathTable, numbers, windowIds, count, nullptr, 0, 0,
                                 player);
    });
}

// Destroys the player and its channels. The handle is invalid afterwards.
CORVANE_EXPORT int CLIPTURN_CloseFile(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        delete AsPlayer(player);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_GetFileInfo(ClipturnPlayer *player, FileInfo *info)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player || !info)
            return 1;
        AsPlayer(player)->GetFileInfo(info);
        return 0;
    });
}

// The start time is printed as six numbers with no padding or separators. For example, month 1 and
// day 12 print the same digits as month 11 and day 2. Comma-separated fields follow: duration, the
// two format words, and the first and last stamps.
CORVANE_EXPORT int CLIPTURN_GetFileInfoEx(ClipturnPlayer *player, char *text)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player || !text)
            return 1;
        FileInfo info{};
        AsPlayer(player)->GetFileInfo(&info);
        const SYSTEMTIME &s = info.stStart;
        std::sprintf(text, "%d%d%d%d%d%d,%d,%d,%d,%lld,%lld", s.wYear, s.wMonth, s.wDay, s.wHour,
                     s.wMinute, s.wSecond, info.nDuration, info.nFormatWord1, info.nFormatWord2,
                     static_cast<long long>(info.llFirstStamp),
                     static_cast<long long>(info.llLastStamp));
        return 0;
    });
}

// Reads from the first open channel's file. Returns 1 when there is no handle, no open channel, no
// file or no info buffer.
CORVANE_EXPORT int CLIPTURN_GetTerminalInfo(ClipturnPlayer *player, TerminalInfo *info)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *channel = player ? AsPlayer(player)->FirstOpenChannel() : nullptr;
        if (!channel || !info || !channel->GetFile())
            return 1;
        return channel->GetFile()->GetTerminalInfo(info);
    });
}

CORVANE_EXPORT int CLIPTURN_GetIOName(ClipturnPlayer *player, IOName *ioName)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *channel = player ? AsPlayer(player)->FirstOpenChannel() : nullptr;
        if (!channel || !ioName || !channel->GetFile())
            return 1;
        return channel->GetFile()->GetIOName(ioName);
    });
}

// The range is checked here so a bad index gives 1. A valid index with an empty slot still returns
// 0 and leaves *width and *height untouched.
CORVANE_EXPORT int CLIPTURN_GetVideoSize(ClipturnPlayer *player, int channel, int *width,
                                         int *height)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player || channel < 0 || channel >= CMulPlay::kMaxChannels || !width || !height)
            return 1;
        if (CPlayer *c = Channel(player, channel))
            c->GetVideoSize(width, height);
        return 0;
    });
}

// maxReads is passed to ReadFirstGps unchecked, and its result is returned.
CORVANE_EXPORT int CLIPTURN_ReadFirstGPSInfo(ClipturnPlayer *player, int channel, int maxReads,
                                             GpsInfo *gps)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c || !gps)
            return 1;
        return c->ReadFirstGps(maxReads, gps);
    });
}

CORVANE_EXPORT int CLIPTURN_ReadInfoFrame(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->ReadInfoFrames();
        return 0;
    });
}

// Play, Stop and Pause return 0 whenever the handle is non-null, whatever the player does.
CORVANE_EXPORT int CLIPTURN_Play(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->Play();
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_Stop(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->Stop();
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_Pause(ClipturnPlayer *player, int pause)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->Pause(pause);
        return 0;
    });
}

// A null handle reads as not paused (0).
CORVANE_EXPORT int CLIPTURN_IsPause(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 0,
                         [&]() -> int { return player ? AsPlayer(player)->IsPaused() : 0; });
}

// Touches no player: 0 gives 1 and any other value gives 0.
CORVANE_EXPORT int CLIPTURN_PlayOneByOne(int value)
{
    return GuardedExport(__func__, 1, [&]() -> int { return value == 0 ? 1 : 0; });
}

// The rate goes to the player unchecked.
CORVANE_EXPORT int CLIPTURN_SetPlayRate(ClipturnPlayer *player, int rate)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetPlayRate(rate);
        return 0;
    });
}

// *ms is filled by the player. The export itself returns 0 for any non-null pair.
CORVANE_EXPORT int CLIPTURN_GetPlayTime(ClipturnPlayer *player, int *ms)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player || !ms)
            return 1;
        AsPlayer(player)->GetPlayTime(ms);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetPlayTime(ClipturnPlayer *player, int ms)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetPlayTime(ms);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_PlayFirstFrame(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->PlayFirstFrame();
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetFrameMode(ClipturnPlayer *player, int mode)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetFrameMode(mode);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetMinPlayRate(ClipturnPlayer *player, int rate)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetMinPlayRate(rate);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetPlayMode(ClipturnPlayer *player, int selected, int mode)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetPlayMode(selected, mode);
        return 0;
    });
}

// The lambda returns 1 on every path, so the result does not show whether a frame was played.
// channel and step go to the player unchecked.
CORVANE_EXPORT int CLIPTURN_PlayOneFrame(ClipturnPlayer *player, int channel, int step)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (player)
            AsPlayer(player)->PlayOneFrame(channel, step);
        return 1;
    });
}

// The text is emptied first, so a check that writes nothing leaves an empty string. The output
// library's result is reduced to 0 for zero and 1 for anything else.
CORVANE_EXPORT int CLIPTURN_CheckSound(char *text, int size)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (text && size > 0)
            text[0] = '\0';
        return Output().WVCheckDevice(text, size) == 0 ? 0 : 1;
    });
}

// Sound goes on for the open channel at index channel and off for every other open channel.
// Example: channel 2 turns slot 2 on and the rest off. An index that matches no open slot, such as
// -1, turns all sound off.
CORVANE_EXPORT int CLIPTURN_PlaySound(ClipturnPlayer *player, int channel)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        ForEachChannel(player, [channel](int i, CPlayer &c) {
            if (i == channel)
                c.SoundOn();
            else
                c.SoundOff();
        });
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_StopSound(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        ForEachChannel(player, [](int, CPlayer &c) { c.SoundOff(); });
        return 0;
    });
}

// The same percent goes to every open channel, unchecked.
CORVANE_EXPORT int CLIPTURN_SetVolume(ClipturnPlayer *player, int percent)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        ForEachChannel(player, [percent](int, CPlayer &c) { c.SetVolume(percent); });
        return 0;
    });
}

// A value outside 0..4 is ignored yet still returns 0. Only a missing channel gives 1.
CORVANE_EXPORT int CLIPTURN_SetSplitScreenSound(ClipturnPlayer *player, int channel, int value)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        if (value >= 0 && value <= 4)
            c->SetSplitScreenSound(value);
        return 0;
    });
}

// window and message are stored on the multi player as given.
CORVANE_EXPORT int CLIPTURN_SetMsgInitDraw(ClipturnPlayer *player, HWND window, UINT message)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetMsgInitDraw(window, message);
        return 0;
    });
}

// Each open channel's drawing is told that the window changed, and then a redraw is requested, in
// that order.
CORVANE_EXPORT int CLIPTURN_AdjustedWnd(ClipturnPlayer *player)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        ForEachChannel(player, [](int, CPlayer &c) {
            c.Draw().AdjustedWnd();
            c.RedrawSoon();
        });
        return 0;
    });
}

// Channel -1 means every open channel and returns 0 even when none is open. Any other index
// follows the Channel rule and gives 1 for a bad index or an empty slot.
CORVANE_EXPORT int CLIPTURN_ShowOSDText(ClipturnPlayer *player, int channel, int line,
                                        const char *text, int x, int y, int fromBottom,
                                        COLORREF colour)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        if (channel == -1) {
            ForEachChannel(player, [&](int, CPlayer &c) {
                c.Draw().SetOSDText(line, text, x, y, fromBottom, colour);
            });
            return 0;
        }
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        c->Draw().SetOSDText(line, text, x, y, fromBottom, colour);
        return 0;
    });
}

// The rect pointer goes to the drawing as given, even when null. The export returns 0 for any open
// channel.
CORVANE_EXPORT int CLIPTURN_SetPlayRect(ClipturnPlayer *player, int channel, const RECT *rect)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        c->Draw().SetPlayRect(rect);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetMirrorMode(ClipturnPlayer *player, int channel, int flags)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        c->Draw().SetMirrorMode(flags);
        return 0;
    });
}

// These drawing setters return the drawing's own result, and 1 only when there is no channel.
CORVANE_EXPORT int CLIPTURN_SetZoom(ClipturnPlayer *player, int channel, int x, int y, int factor)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().SetZoom(x, y, factor) : 1;
    });
}

CORVANE_EXPORT int CLIPTURN_SetMosaics(ClipturnPlayer *player, int channel, int left, int top,
                                       int right, int bottom)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().SetMosaics(left, top, right, bottom) : 1;
    });
}

CORVANE_EXPORT int CLIPTURN_SetRClickPt(ClipturnPlayer *player, int channel, int x, int y)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().SetRClickPt(x, y) : 1;
    });
}

CORVANE_EXPORT int CLIPTURN_UpdateMosaics(ClipturnPlayer *player, int channel, int add)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().UpdateMosaics(add) : 1;
    });
}

CORVANE_EXPORT int CLIPTURN_SetOffsetStart(ClipturnPlayer *player, int channel, int start, int x,
                                           int y)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().SetOffsetStart(start, x, y) : 1;
    });
}

CORVANE_EXPORT int CLIPTURN_SetOffsetEnd(ClipturnPlayer *player, int channel, int x, int y)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().SetOffsetEnd(x, y) : 1;
    });
}

CORVANE_EXPORT int CLIPTURN_SplitScreen(ClipturnPlayer *player, int channel, int mode)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        return c ? c->Draw().SplitScreen(mode) : 1;
    });
}

// Returns 0 once the channel exists, whatever the capture does. The path is passed on unchecked,
// as in CaptureJPEG.
CORVANE_EXPORT int CLIPTURN_CaptureBMP(ClipturnPlayer *player, int channel, const char *path)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        c->CaptureBMP(path);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_CaptureJPEG(ClipturnPlayer *player, int channel, const char *path)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        c->CaptureJPEG(path);
        return 0;
    });
}

// Works on a picture given as planes and needs no player. The chroma planes are half width.
// Example: width 640 needs yStride of at least 640 and uvStride of at least 320.
CORVANE_EXPORT int CLIPTURN_WritePictureBMP(const char *path, const uint8_t *y, int yStride,
                                            const uint8_t *u, const uint8_t *v, int uvStride,
                                            int width, int height)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        // The file's sizes are 32-bit: a larger picture is refused, not cut.
        constexpr int kMaxSide = 16384;
        if (!path || !*path || !y || !u || !v || width <= 0 || height <= 0 || width > kMaxSide ||
            height > kMaxSide || yStride < width || uvStride < width / 2)
            return 1;
        // Only BmpWrite::Written counts as success; every other outcome gives 1.
        return WritePictureBmp(path, y, yStride, u, v, uvStride, width, height) == BmpWrite::Written
                   ? 0
                   : 1;
    });
}

// Both end and B-frame callbacks are stored on the multi player, not on its channels.
CORVANE_EXPORT int CLIPTURN_SetBFrameCallBack(ClipturnPlayer *player, void *user,
                                              BFrameCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetBFrameCallBack(user, callback);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetEndCallBack(ClipturnPlayer *player, void *user, EndCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        AsPlayer(player)->SetEndCallBack(user, callback);
        return 0;
    });
}

// Sets the callback on each channel open at the time of the call.
CORVANE_EXPORT int CLIPTURN_SetDecCallBack(ClipturnPlayer *player, void *user, DecCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        ForEachChannel(player, [&](int, CPlayer &c) { c.SetDecCallBack(user, callback); });
        return 0;
    });
}

// Same as CLIPTURN_SetDecCallBack, but for one channel only, chosen by the Channel rule.
CORVANE_EXPORT int CLIPTURN_SetChannelDecCallBack(ClipturnPlayer *player, int channel, void *user,
                                                  DecCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        CPlayer *c = Channel(player, channel);
        if (!c)
            return 1;
        c->SetDecCallBack(user, callback);
        return 0;
    });
}

// Stored on each open channel's drawing, not on the channel itself.
CORVANE_EXPORT int CLIPTURN_SetDisplayCallBack(ClipturnPlayer *player, void *user,
                                               DisplayCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!player)
            return 1;
        ForEachChannel(player,
                       [&](int, CPlayer &c) { c.Draw().SetDisplayCallBack(user, callback); });
        return 0;
    });
}

} // extern "C"
