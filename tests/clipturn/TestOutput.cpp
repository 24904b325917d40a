#include "TestOutput.h"

#include "TestMedia.h"
#include "WaveStreamCloser.h"

#include <chrono>
#include <thread>
#include <vector>

namespace
{

TestOutputLog g_log;

// Draw handles are opaque: each open hands out the address of its own token.
struct DrawToken {
    int unused = 0;
};

int OpenDraw(DrawHandle **out)
{
    *out = reinterpret_cast<DrawHandle *>(new DrawToken);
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
    delete reinterpret_cast<DrawToken *>(h);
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
    // A test sets failNextDraws to make the next n draws fail with GLASSPAN_SW_NOT_READY; each
    // failing draw still counts in draws.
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
// A sound stream that pulls every 10 ms on its own thread while it plays,
// as the real one does on the audio device's thread.
struct FakeWave {
    WriteWaveCallBack callback = nullptr;
    void *user = nullptr;
    int bytes = 1280;
    std::atomic<bool> running{false};
    std::atomic<int> paused{0};
    std::mutex pulling; // held while the callback runs, as the real refill lock
    std::thread thread;

    void Loop()
    {
        std::vector<uint8_t> buffer(bytes);
        while (running) {
            {
                std::lock_guard<std::mutex> guard(pulling);
                // The check and the call sit under pulling, so Pause, which takes the same lock,
                // returns only after a callback already under way has finished.
                if (!paused && callback)
                    g_log.pulledBytes += callback(buffer.data(), bytes, user);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

int OpenWave(CWavePlayer **out)
{
    *out = reinterpret_cast<CWavePlayer *>(new FakeWave);
    return 0;
}
FakeWave *AsWave(CWavePlayer *p)
{
    return reinterpret_cast<FakeWave *>(p);
}
int StopWave(CWavePlayer *p)
{
    FakeWave *w = AsWave(p);
    if (w == nullptr)
        return 1;
    ++g_log.waveStops;
    // The hook runs before the thread is joined, so a test can hold a stop while the stream still
    // pulls.
    if (w->running.load() && g_log.onWaveStop)
        g_log.onWaveStop();
    // The exchange lets only one of two racing stops join the thread and lower wavesRunning; a
    // later stop only counts in waveStops.
    if (w->running.exchange(false)) {
        w->thread.join();
        --g_log.wavesRunning;
    }
    return 0;
}
int CloseWave(CWavePlayer *p)
{
    // A stream that never played (one replaced before it was started) was
    // never stopped either.
    if (p != nullptr && AsWave(p)->running)
        StopWave(p);
    delete AsWave(p);
    return 0;
}
int Play(CWavePlayer *p)
{
    FakeWave *w = AsWave(p);
    if (w == nullptr)
        return 1;
    ++g_log.wavePlays;
    if (g_log.onWavePlay)
        g_log.onWavePlay();
    // Play on a stream already running counts in wavePlays and runs the hook but starts no second
    // thread.
    if (!w->running.exchange(true)) {
        ++g_log.wavesRunning;
        w->thread = std::thread(&FakeWave::Loop, w);
    }
    return 0;
}
int Pause(CWavePlayer *p, int32_t flag)
{
    // Once paused, no callback runs or starts.
    std::lock_guard<std::mutex> guard(AsWave(p)->pulling);
    AsWave(p)->paused = flag;
    return 0;
}
int WaveCb(CWavePlayer *p, void *user, WriteWaveCallBack cb)
{
    AsWave(p)->callback = cb;
    AsWave(p)->user = user;
    return 0;
}
int Format(CWavePlayer *p, const WAVEFORMATEX *, int32_t bytes)
{
    // A size of zero or below keeps the previous buffer size, 1280 bytes unless set before.
    if (bytes > 0)
        AsWave(p)->bytes = bytes;
    return 0;
}
int WaveInt(CWavePlayer *, int32_t)
{
    return 0;
}
int FlushWave(CWavePlayer *)
{
    return 0;
}

// Entries must follow the order of the OutputApi fields; IntArg, Xyz and Xy fill several slots
// each, and the last two slots stay null.
const OutputApi kTestOutput = {
    OpenDraw,  CloseDraw, Hwnd,    IntArg,   Cb,     Init,     Free,
    NoArg,     Draw,      Osd,     Rect,     Xyz,    IntArg,   Mosaics,
    Xy,        IntArg,    Xyz,     Xy,       IntArg, OpenWave, CloseWave,
    Format,    WaveCb,    Play,    StopWave, Pause,  WaveInt,  testmedia::Yv12ToBgr,
    FlushWave, nullptr,   nullptr,
};

} // namespace

void TestOutputLog::Reset()
{
    opened = closed = initDraw = freeDraw = draws = failNextDraws = 0;
    lastWidth = lastHeight = wavePlays = waveStops = wavesRunning = 0;
    pulledBytes = 0;
    onWavePlay = nullptr;
    onWaveStop = nullptr;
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
    // Streams an earlier test let go are closed first: they count in the log.
    CWaveStreamCloser::Instance().WaitUntilClosed();
    g_log.Reset();
    SetOutputApi(&kTestOutput);
}
