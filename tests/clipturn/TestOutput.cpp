#include "TestOutput.h"

#include "TestMedia.h"

namespace
{

TestOutputLog g_log;

int OpenDraw(DrawHandle **out)
{
    *out = new DrawHandle{GLASSPAN_MODE_SOFTWARE, nullptr};
    ++g_log.opened;
    return 0;
}
int CloseDraw(DrawHandle *h)
{
    if (h == nullptr)
        return 1;
    {
        std::lock_guard<std::mutex> guard(g_log.mutex);
        g_log.line5.erase(h);
        g_log.line5Colour.erase(h);
    }
    delete h;
    ++g_log.closed;
    return 0;
}
int Hwnd(DrawHandle *, HWND)
{
    return 0;
}
int IntArg(DrawHandle *, int32_t)
{
    return 0;
}
int Cb(DrawHandle *, void *, DisplayCallBack)
{
    return 0;
}
int Init(DrawHandle *, int32_t w, int32_t h, int32_t)
{
    ++g_log.initDraw;
    g_log.lastWidth = w;
    g_log.lastHeight = h;
    return 0;
}
int Free(DrawHandle *)
{
    ++g_log.freeDraw;
    return 0;
}
int NoArg(DrawHandle *)
{
    return 0;
}
int Draw(DrawHandle *, const unsigned char *, int32_t, const unsigned char *, const unsigned char *,
         int32_t, int32_t, uint32_t, uint32_t)
{
    ++g_log.draws;
    if (g_log.failNextDraws > 0) {
        --g_log.failNextDraws;
        return GLASSPAN_SW_NOT_READY;
    }
    return 0;
}
int Osd(DrawHandle *h, int32_t line, const char *text, int32_t, int32_t, int32_t, COLORREF colour)
{
    if (line == 5) {
        std::lock_guard<std::mutex> guard(g_log.mutex);
        g_log.line5[h] = text ? text : "";
        g_log.line5Colour[h] = colour;
    }
    return 0;
}
int Rect(DrawHandle *, const RECT *)
{
    return 0;
}
int Xyz(DrawHandle *, int32_t, int32_t, int32_t)
{
    return 0;
}
int Mosaics(DrawHandle *, RECT)
{
    return 0;
}
int Xy(DrawHandle *, int32_t, int32_t)
{
    return 0;
}
int OpenWave(CWavePlayer **out)
{
    *out = reinterpret_cast<CWavePlayer *>(&g_log);
    return 0;
}
int Wave(CWavePlayer *)
{
    return 0;
}
int Play(CWavePlayer *)
{
    ++g_log.wavePlays;
    return 0;
}
int StopWave(CWavePlayer *)
{
    ++g_log.waveStops;
    return 0;
}
int Format(CWavePlayer *, const WAVEFORMATEX *, int32_t)
{
    return 0;
}
int WaveCb(CWavePlayer *, void *, WriteWaveCallBack)
{
    return 0;
}
int WaveInt(CWavePlayer *, int32_t)
{
    return 0;
}

const OutputApi kTestOutput = {
    OpenDraw, CloseDraw, Hwnd, IntArg,   Cb,      Init,     Free,
    NoArg,    Draw,      Osd,  Rect,     Xyz,     IntArg,   Mosaics,
    Xy,       IntArg,    Xyz,  Xy,       IntArg,  OpenWave, Wave,
    Format,   WaveCb,    Play, StopWave, WaveInt, WaveInt,  testmedia::Yv12ToBgr,
};

} // namespace

void TestOutputLog::Reset()
{
    opened = closed = initDraw = freeDraw = draws = failNextDraws = 0;
    lastWidth = lastHeight = wavePlays = waveStops = 0;
    std::lock_guard<std::mutex> guard(mutex);
    line5.clear();
    line5Colour.clear();
}

TestOutputLog &TestOutput()
{
    return g_log;
}

void UseTestOutput()
{
    g_log.Reset();
    SetOutputApi(&kTestOutput);
}
