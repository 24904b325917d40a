/*
 * Holds the table through which the engine reaches the output library, and the null table that
 * stands in until a real one is set. Output() loads the pointer with acquire and SetOutputApi
 * stores it with release, so a table set before any player is made is seen whole by the threads
 * that read it after. In the null table the open calls return 1 only for a null out pointer, the
 * conversion returns 1, and every other entry does nothing and returns 0.
 */
#include "OutputApi.h"

#include <atomic>

namespace
{

// Null handles: one static draw handle and one sound stream stand for all.
// The draw handle is opaque, so the address of a private byte stands for it.
unsigned char g_nullDraw;

// Every open hands out the same address, so handles from separate opens compare equal.
int NullOpenDraw(DrawHandle **out)
{
    if (out == nullptr)
        return 1;
    *out = reinterpret_cast<DrawHandle *>(&g_nullDraw);
    return 0;
}
int NullHandle(DrawHandle *)
{
    return 0;
}
int NullHwnd(DrawHandle *, HWND)
{
    return 0;
}
int NullInt(DrawHandle *, int32_t)
{
    return 0;
}
int NullCb(DrawHandle *, void *, DisplayCallBack)
{
    return 0;
}
int NullInit(DrawHandle *, int32_t, int32_t, int32_t)
{
    return 0;
}
int NullDraw(DrawHandle *, const unsigned char *, int32_t, const unsigned char *,
             const unsigned char *, int32_t, int32_t, uint32_t, uint32_t)
{
    return 0;
}
int NullOsd(DrawHandle *, int32_t, const char *, int32_t, int32_t, int32_t, COLORREF)
{
    return 0;
}
int NullRect(DrawHandle *, const RECT *)
{
    return 0;
}
int NullXyz(DrawHandle *, int32_t, int32_t, int32_t)
{
    return 0;
}
int NullMosaics(DrawHandle *, RECT)
{
    return 0;
}
int NullXy(DrawHandle *, int32_t, int32_t)
{
    return 0;
}
// The sound handle is null; the other sound entries ignore their handle anyway.
int NullOpenWave(CWavePlayer **out)
{
    if (out == nullptr)
        return 1;
    *out = nullptr;
    return 0;
}
int NullWave(CWavePlayer *)
{
    return 0;
}
int NullWaveFormat(CWavePlayer *, const WAVEFORMATEX *, int32_t)
{
    return 0;
}
int NullWaveCb(CWavePlayer *, void *, WriteWaveCallBack)
{
    return 0;
}
int NullWaveInt(CWavePlayer *, int32_t)
{
    return 0;
}
int NullCheckDevice(char *, int32_t)
{
    return 0;
}
// Answers failure, so a caller that checks it writes no converted picture.
int NullConvert(unsigned char *, int32_t, const unsigned char *, const unsigned char *,
                const unsigned char *, int32_t, int32_t, int32_t, int32_t)
{
    return 1;
}

int NullThreadEnd()
{
    return 0;
}

// The entries are positional and must follow the field order of OutputApi; one stub with a
// matching signature fills several fields.
const OutputApi kNullOutput = {
    NullOpenDraw,  NullHandle,   NullHwnd,    NullInt,        NullCb,     NullInit,
    NullHandle,    NullHandle,   NullDraw,    NullOsd,        NullRect,   NullXyz,
    NullInt,       NullMosaics,  NullXy,      NullInt,        NullXyz,    NullXy,
    NullInt,       NullOpenWave, NullWave,    NullWaveFormat, NullWaveCb, NullWave,
    NullWave,      NullWaveInt,  NullWaveInt, NullConvert,    NullWave,   NullCheckDevice,
    NullThreadEnd,
};

std::atomic<const OutputApi *> g_output{&kNullOutput};

} // namespace

const OutputApi &Output()
{
    return *g_output.load(std::memory_order_acquire);
}

void SetOutputApi(const OutputApi *api)
{
    // A null argument restores the null table, so Output() always has a table to return.
    g_output.store(api ? api : &kNullOutput, std::memory_order_release);
}
