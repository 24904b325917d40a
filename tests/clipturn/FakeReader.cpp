/*
 * Serves in-memory recordings through the reader entry-point table. A test builds a FakeRecording
 * (MakeRecording makes a standard one) and registers it under a path. The engine then opens that
 * path through the function pointers FakeReaderFunctions hands out. Open looks the path up in the
 * mutex-guarded registry and returns a heap Reader that holds a shared reference to the recording
 * and a read position; every other entry point casts the handle back and works on that position.
 * The recording's settings make calls fail or stall as a test asks: open result, delays, read
 * error point, step-back behaviour and the onRead hook.
 */
#include "FakeReader.h"

#include "TestMedia.h"

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace
{

// Guards the registry only; once a reader is open, it uses its recording without this lock.
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<FakeRecording>> g_recordings;

// The shared recording keeps its frames alive after ClearRecordings, and pos is the index of the
// frame the next Read hands out.
struct Reader {
    std::shared_ptr<FakeRecording> rec;
    size_t pos = 0;
    bool slowRead = false; // the next read is the first after going back to the start
};

void Fill(FileFrame *out, const FakeFrame &f)
{
    // The 64-bit stamp goes out as two 32-bit halves; pData points into the recording's own
    // vector, so it is valid only while the recording holds that frame.
    out->dwTimeLow = static_cast<DWORD>(f.stamp);
    out->dwTimeHigh = static_cast<DWORD>(f.stamp >> 32);
    out->pData = const_cast<BYTE *>(f.data.data());
    out->dwLength = static_cast<DWORD>(f.data.size());
    out->dwType = static_cast<DWORD>(f.type);
}

int Open(const char *path, int, const FilePassword *, int, int, void **handle)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = g_recordings.find(path ? path : "");
    if (it == g_recordings.end())
        return 1;
    // A nonzero openResult becomes the open's result, and no handle is made.
    if (it->second->openResult != 0)
        return it->second->openResult;
    *handle = new Reader{it->second, 0};
    return 0;
}
int Close(void *h)
{
    delete static_cast<Reader *>(h);
    return 0;
}
int Wave(void *h, WAVEFORMATEX *f, int *bytes, int *codec, int *param)
{
    auto r = static_cast<Reader *>(h);
    *f = r->rec->format;
    *bytes = r->rec->frameBytes;
    *codec = r->rec->codec;
    *param = r->rec->parameter;
    return 0;
}
int Info(void *h, FileInfo *info)
{
    *info = static_cast<Reader *>(h)->rec->info;
    return 0;
}
int Terminal(void *h, TerminalInfo *t)
{
    *t = static_cast<Reader *>(h)->rec->terminal;
    return 0;
}
int SeekBegin(void *h)
{
    Reader *reader = static_cast<Reader *>(h);
    if (reader->rec->seekBeginMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reader->rec->seekBeginMs));
    reader->pos = 0;
    // The first-read delay is armed only by a seek to the start; a fresh open leaves slowRead
    // false.
    reader->slowRead = reader->rec->firstReadMs > 0;
    return 0;
}
int Read(void *h, FileFrame *a, FileFrame *)
{
    auto r = static_cast<Reader *>(h);
    if (r->slowRead) {
        r->slowRead = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(r->rec->firstReadMs));
    }
    // The error check comes before the end check, so readErrorAt fails that frame and every later
    // one, and onRead is not called for a failed read.
    if (r->pos >= r->rec->readErrorAt)
        return REELFMT_READ_ERROR;
    if (r->pos >= r->rec->frames.size())
        return 1;
    // The hook runs before the frame is filled, with the frame's type, so a test can move its
    // clock as if reading took time.
    if (r->rec->onRead)
        r->rec->onRead(r->rec->frames[r->pos].type);
    Fill(a, r->rec->frames[r->pos++]);
    return 0;
}
int SeekIFrame(void *h, DWORD lo, DWORD hi)
{
    auto r = static_cast<Reader *>(h);
    const uint64_t t = (uint64_t(hi) << 32) | lo;
    const auto &frames = r->rec->frames;
    // Targets outside the first and last stamps fail. Otherwise pos goes to the last key frame at
    // or before t, so the next Read returns it: with pictures 40000 us apart and a key frame every
    // 25, start + 2030000 lands on picture 50 at start + 2000000. With no such key frame, pos is
    // 0.
    if (frames.empty() || t < frames.front().stamp || t > frames.back().stamp)
        return 1;
    size_t best = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].type == 0 && frames[i].stamp <= t)
            best = i;
    r->pos = best;
    return 0;
}
int NextKey(void *h, FileFrame *a, FileFrame *)
{
    auto r = static_cast<Reader *>(h);
    // The scan starts at pos, so a key frame at pos itself counts; pos then moves past it.
    for (size_t i = r->pos; i < r->rec->frames.size(); ++i) {
        if (r->rec->frames[i].type == 0) {
            Fill(a, r->rec->frames[i]);
            r->pos = i + 1;
            return 0;
        }
    }
    return 1;
}
int PreviousKey(void *h, FileFrame *a, FileFrame *)
{
    auto r = static_cast<Reader *>(h);
    // The counter lives on the recording and is shared by all its readers; past 1000 calls every
    // step back fails.
    if (++r->rec->previousKeySteps > 1000)
        return 1;
    if (r->rec->previousKeyStaysAt < r->rec->frames.size()) {
        Fill(a, r->rec->frames[r->rec->previousKeyStaysAt]);
        r->pos = r->rec->previousKeyStaysAt + 1;
        return 0;
    }
    // The frame handed out last sits at pos - 1, so the scan starts one before it: after a key
    // frame at index 50, pos is 51 and the scan starts at 49. With pos below 2 the loop never runs
    // and the call returns 1.
    for (size_t i = r->pos >= 2 ? r->pos - 2 : 0; r->pos >= 2; --i) {
        if (r->rec->frames[i].type == 0) {
            Fill(a, r->rec->frames[i]);
            r->pos = i + 1;
            return 0;
        }
        // i is unsigned, so the break at 0 keeps --i from wrapping.
        if (i == 0)
            break;
    }
    return 1;
}
int Watermark(const BYTE *data, int length)
{
    // Returns 0 only when the last byte is 0x5A; an empty buffer returns 1.
    return (length >= 1 && data[length - 1] == 0x5A) ? 0 : 1;
}

} // namespace

std::shared_ptr<FakeRecording> MakeRecording(uint64_t start, int seconds, int width, int height,
                                             int gop)
{
    auto rec = std::make_shared<FakeRecording>();
    const int pictures = seconds * 25;
    // Encoded video is shared between calls per size and key interval, and is re-encoded only when
    // too short, always at least 250 pictures long, so recordings of up to ten seconds reuse one
    // encoding.
    static std::map<std::tuple<int, int, int>, std::vector<testmedia::EncodedFrame>> cache;
    auto &video = cache[{width, height, gop}];
    if (video.size() < size_t(pictures))
        video = testmedia::EncodeH264(width, height, std::max(pictures, 250), gop);
    for (int i = 0; i < pictures && i < int(video.size()); ++i) {
        const uint64_t stamp = start + uint64_t(i) * kUsPerFrame;
        rec->frames.push_back({video[i].key ? 0 : 1, stamp, video[i].data});
        // Each picture is followed by 320 audio bytes whose value cycles through 16 values with
        // the picture number.
        rec->frames.push_back({2, stamp, std::vector<uint8_t>(320, uint8_t(0x80 + i % 16))});
        // Status records follow pictures 4, 9, 14 and so on, stamped 1000 us after their picture,
        // with the has-GPS flag in the first of four header bytes and the speed set to the picture
        // number.
        if (i % 5 == 4) {
            std::vector<uint8_t> status(4 + sizeof(GpsInfo), 0);
            status[0] = GPS_STATUS_HAS_GPS;
            GpsInfo gps = {};
            gps.nValid = 1;
            gps.wSpeed = static_cast<WORD>(i);
            std::memcpy(status.data() + 4, &gps, sizeof(gps));
            rec->frames.push_back({3, stamp + 1000, status});
        }
    }
    // Duration runs from the first picture to the last: two seconds make 50 pictures, and 49 x 40
    // = 1960 ms.
    rec->info.nDuration = int((uint64_t(pictures - 1) * kUsPerFrame) / 1000);
    rec->info.llFirstStamp = INT64(start);
    rec->info.llLastStamp = INT64(start + uint64_t(pictures - 1) * kUsPerFrame);
    rec->info.nFrameRate = 25;
    rec->format = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    rec->codec = 5;
    return rec;
}

void RegisterRecording(const std::string &path, std::shared_ptr<FakeRecording> recording)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // Replaces any recording already registered under that path.
    g_recordings[path] = std::move(recording);
}

void ClearRecordings()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // Readers already open keep their recordings through their own references.
    g_recordings.clear();
}

ReelfmtFunctions FakeReaderFunctions()
{
    ReelfmtFunctions f;
    f.REELFMT_FEOpenFile = Open;
    f.REELFMT_FECloseFile = Close;
    f.REELFMT_FEGetWaveFormat = Wave;
    f.REELFMT_FEGetFileInfo = Info;
    f.REELFMT_FEGetTerminalInfo = Terminal;
    f.REELFMT_FESeekBegin = SeekBegin;
    f.REELFMT_FEReadFrame = Read;
    f.REELFMT_FESeekIFrame = SeekIFrame;
    f.REELFMT_FEBackwardIFrame = NextKey;
    f.REELFMT_FEForwardIFrame = PreviousKey;
    f.REELFMT_CheckWaterMark = Watermark;
    return f;
}
