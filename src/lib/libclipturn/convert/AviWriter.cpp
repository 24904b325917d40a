/*
 * Builds an AVI file chunk by chunk in a fresh file beside the target path, and gives it the
 * target name only when it is complete. AviOpenOutput makes that file and zero-fills the 2048-byte
 * header, and AviSetVideo and AviSetAudio rewrite a provisional header. The write calls append
 * chunks through AppendChunk, which also indexes each chunk in memory. AviClose appends the idx1
 * index, rewrites the header with real sizes, syncs and renames; a failure there, or AviDiscard,
 * deletes the file instead. Either call frees the handle.
 */
#include "AviWriter.h"

#include "StaleClipFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <random>
#include <string>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace
{

// The header fills the first 2048 bytes, so the first chunk goes at offset 2048.
constexpr uint32_t kHeaderBytes = 2048;
// The movi LIST tag sits at 2036, its size at 2040 and the movi tag at 2044, which is why AviClose
// takes the movi size as position minus 2044.
constexpr uint32_t kMoviListOffset = 2036;
// Placeholder for the RIFF and movi sizes until AviClose writes the real ones.
constexpr uint32_t kProvisionalSize = 0xFEFFF003u;
// The index is reserved this many entries ahead, so push_back never reallocates and an allocation
// failure becomes AVI_ERR_NO_MEMORY.
constexpr size_t kIndexGrowth = 4096;
// AviSetAudio ignores tracks past this; tracks 0 to 7 give chunk ids 01wb to 08wb.
constexpr int kMaxTracks = 8;
// Any fixed value serves; zero is what players expect of PCM.
constexpr uint32_t kAudioHandlerWord = 0;

// Written only through SetError, so a successful call leaves the last failure in place, from
// whichever file it came.
std::atomic<int> g_lastError{AVI_ERR_NONE};

// One idx1 record: chunk id, flags (0x10 for a key video frame), the chunk header's file offset,
// and the payload length without padding.
struct IndexEntry {
    uint32_t id, flags, offset, length;
};

struct AudioTrack {
    int formatTag = 1;
    int channels = 1;
    uint32_t samplesPerSecond = 8000;
    int bits = 16;
    uint32_t bitRate = 128000;
    uint64_t audioBytes = 0;
};

// Packs up to four characters, the first in the lowest byte, so they appear in order when written
// little-endian; a null or short string leaves the rest zero.
uint32_t FourCC(const char *s)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && s && s[i]; ++i)
        v |= uint32_t(uint8_t(s[i])) << (8 * i);
    return v;
}

// Little-endian header builder over a fixed 2048-byte block.
class HeaderBuilder
{
public:
    HeaderBuilder() { m_bytes.fill(0); }
    size_t Pos() const { return m_pos; }
    void Seek(size_t pos) { m_pos = pos; }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[m_pos++] = uint8_t(v >> (8 * i));
    }
    void U16(uint16_t v)
    {
        m_bytes[m_pos++] = uint8_t(v);
        m_bytes[m_pos++] = uint8_t(v >> 8);
    }
    void Tag(const char *s) { U32(FourCC(s)); }
    void PutU32At(size_t at, uint32_t v)
    {
        const size_t keep = m_pos;
        m_pos = at;
        U32(v);
        m_pos = keep;
    }
    const uint8_t *Data() const { return m_bytes.data(); }

private:
    std::array<uint8_t, kHeaderBytes> m_bytes;
    size_t m_pos = 0;
};

} // namespace

// position is the offset of the next chunk; currentTrack stays -1 until a track exists, and
// AviWriteAudio fails until then.
struct AviFile {
    int fd = -1;
    std::string path;     // the name the file takes when whole
    std::string madePath; // where it is made, beside it
    uint64_t position = kHeaderBytes;
    int width = 0, height = 0;
    double frameRate = 0;
    uint32_t videoFourcc = 0;
    long videoFrames = 0;
    std::vector<AudioTrack> tracks;
    int currentTrack = -1;
    std::vector<IndexEntry> index;
    uint32_t clipStart = 0, clipEnd = 0;
    uint32_t audioFlags = 0;
    bool duplicate = false;
};

namespace
{

void SetError(int code)
{
    g_lastError = code;
}

// pwrite at an explicit offset leaves the descriptor's own position unused; a short write resumes
// where it stopped, and a return of zero or less gives false.
bool WriteAll(int fd, const void *data, size_t length, uint64_t offset)
{
    const auto *p = static_cast<const uint8_t *>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, p, length, off_t(offset));
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Writes the parts back to back from offset: one system call per chunk, unless the kernel takes
// less than everything at once.
bool WriteAllParts(int fd, iovec *parts, int count, uint64_t offset)
{
    while (count > 0) {
        const ssize_t n = ::pwritev(fd, parts, count, off_t(offset));
        if (n <= 0)
            return false;
        offset += uint64_t(n);
        size_t done = size_t(n);
        // Skips parts written whole and moves into a partial one. With parts of 8, 100 and 1 bytes
        // and 50 bytes written, the first part is dropped and the second resumes 42 bytes in with
        // 58 left.
        while (count > 0 && done >= parts->iov_len) {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<uint8_t *>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
    return true;
}

// final: the header written at close (with INFO list and real sizes).
void BuildHeader(const AviFile &a, bool final, uint32_t riffSize, uint32_t moviSize,
                 uint32_t mainFlags, HeaderBuilder &h)
{
    h.Tag("RIFF");
    h.U32(riffSize);
    h.Tag("AVI ");
    h.Tag("LIST");
    const size_t hdrlSizeAt = h.Pos();
    h.U32(0);
    h.Tag("hdrl");

    h.Tag("avih");
    h.U32(56);
    // Microseconds per frame: 25 frames per second gives 40000; a rate below 0.001 writes 0
    // instead of dividing.
    h.U32(a.frameRate < 0.001 ? 0 : uint32_t(std::lround(1000000.0 / a.frameRate)));
    h.U32(0); // max bytes per second
    h.U32(0); // padding granularity
    h.U32(mainFlags);
    h.U32(uint32_t(a.videoFrames));
    h.U32(0); // initial frames
    h.U32(uint32_t(a.tracks.size() + 1));
    h.U32(0); // suggested buffer size
    h.U32(uint32_t(a.width));
    h.U32(uint32_t(a.height));
    h.U32(0);
    // Only the final header keeps the whole-number frame rate and the clip's start and end seconds
    // in the last avih words; the provisional one leaves them zero.
    h.U32(final ? uint32_t(a.frameRate) : 0);
    h.U32(final ? a.clipStart : 0);
    h.U32(final ? a.clipEnd : 0);

    h.Tag("LIST");
    // 116 is strl 4, plus strh 8+56, plus strf 8+40.
    h.U32(116);
    h.Tag("strl");
    h.Tag("strh");
    h.U32(56);
    h.Tag("vids");
    h.U32(a.videoFourcc);
    h.U32(0); // flags
    h.U32(0); // priority, language
    h.U32(0); // initial frames
    h.U32(1000000);
    h.U32(uint32_t(std::lround(a.frameRate * 1000000.0)));
    h.U32(0); // start
    h.U32(uint32_t(a.videoFrames));
    h.U32(0);          // suggested buffer size
    h.U32(0xFFFFFFFF); // quality
    h.U32(0);          // sample size
    h.U32(0);          // frame rectangle
    h.U32(0);
    h.Tag("strf");
    h.U32(40);
    h.U32(40);
    h.U32(uint32_t(a.width));
    h.U32(uint32_t(a.height));
    h.U16(1);
    h.U16(24);
    h.U32(a.videoFourcc);
    h.U32(uint32_t(a.width) * uint32_t(a.height) * 3u);
    for (int i = 0; i < 4; ++i)
        h.U32(0);

    for (const AudioTrack &t : a.tracks) {
        // s is the bytes per sample frame, at least 4: 16-bit stereo gives 4, and 16-bit mono
        // gives 2, raised to 4. With s of 4, scale and sample size are 1 and the stream length
        // equals the byte count.
        const uint32_t s = std::max(4u, uint32_t((t.bits + 7) / 8) * uint32_t(t.channels));
        h.Tag("LIST");
        // 92 is strl 4, plus strh 8+56, plus strf 8+16.
        h.U32(92);
        h.Tag("strl");
        h.Tag("strh");
        h.U32(56);
        h.Tag("auds");
        h.U32(final ? kAudioHandlerWord : 0);
        h.U32(final ? a.audioFlags : 0);
        h.U32(0); // priority, language
        h.U32(0); // initial frames
        h.U32(s / 4);
        h.U32(t.bitRate / 8);
        h.U32(0);
        h.U32(uint32_t(4 * t.audioBytes / s));
        h.U32(0);
        h.U32(0xFFFFFFFF);
        h.U32(s / 4);
        h.U32(0);
        h.U32(0);
        h.Tag("strf");
        h.U32(16);
        h.U16(uint16_t(t.formatTag));
        h.U16(uint16_t(t.channels));
        h.U32(t.samplesPerSecond);
        h.U32(t.bitRate / 8);
        h.U16(uint16_t(s / 4));
        h.U16(uint16_t(t.bits));
    }
    // The hdrl size counts from the hdrl tag at offset 20 to the end of the last stream list.
    h.PutU32At(hdrlSizeAt, uint32_t(h.Pos() - 20));

    if (final) {
        h.Tag("LIST");
        h.U32(76);
        h.Tag("INFO");
        h.Tag("ISFT");
        h.U32(64);
        h.Seek(h.Pos() + 64);
    }
    // JUNK fills up to 2036, so the movi LIST keeps its fixed offset whatever the track count or
    // the INFO list.
    const size_t junkAt = h.Pos();
    h.Tag("JUNK");
    h.U32(uint32_t(kMoviListOffset - junkAt - 8));
    h.Seek(kMoviListOffset);
    h.Tag("LIST");
    h.U32(moviSize);
    h.Tag("movi");
}

// Rewritten on each AviSetVideo and AviSetAudio call to match the latest settings; a failure is
// only recorded, not returned.
void WriteProvisionalHeader(AviFile *a)
{
    HeaderBuilder h;
    BuildHeader(*a, false, kProvisionalSize, kProvisionalSize, 0x110, h);
    if (!WriteAll(a->fd, h.Data(), kHeaderBytes, 0))
        SetError(AVI_ERR_HEADER);
}

int AppendChunk(AviFile *a, uint32_t id, uint32_t flags, const void *data, long length)
{
    if (!a || length < 0 || (length > 0 && !data))
        return -1;
    const uint64_t len = uint64_t(length);
    // The 16 bytes per entry of the index AviClose will append are counted against
    // kAviMaxFileBytes too.
    if (a->position + 16 * uint64_t(a->index.size()) + len + 32 > kAviMaxFileBytes) {
        SetError(AVI_ERR_SIZE_LIMIT);
        return -1;
    }
    try {
        if (a->index.size() == a->index.capacity())
            a->index.reserve(a->index.capacity() + kIndexGrowth);
    } catch (const std::bad_alloc &) {
        SetError(AVI_ERR_NO_MEMORY);
        return -1;
    }
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) {
        head[i] = uint8_t(id >> (8 * i));
        head[4 + i] = uint8_t(len >> (8 * i));
    }
    uint8_t pad = 0;
    const uint64_t at = a->position;
    iovec parts[3] = {
        {head, sizeof head}, {const_cast<void *>(data), size_t(len)}, {&pad, size_t(len & 1)}};
    const bool ok = WriteAllParts(a->fd, parts, 3, at);
    if (!ok) {
        // Never leave half a chunk behind.
        if (::ftruncate(a->fd, off_t(at)) != 0) {
        }
        SetError(AVI_ERR_WRITE);
        return -1;
    }
    a->index.push_back({id, flags, uint32_t(at), uint32_t(len)});
    a->position = at + 8 + len + (len & 1);
    return 0;
}

// A new file beside path, named after it: the same folder, so that the
// rename at close is one step on one file system. -1 when none can be made.
int CreateBeside(const std::string &path, std::string *madePath)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The name is cut where it would pass the longest name a folder holds.
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Keeps the folder and at most 200 characters of the name, then appends .tmp and six random
    // letters, e.g. /v/clip.avi.tmp followed by six letters.
    const std::string base =
        path.substr(0, nameStart + std::min<size_t>(path.size() - nameStart, 200));
    std::minstd_rand random(uint32_t(::getpid()) ^
                            uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Up to 100 names; only an existing name leads to another try, and any other open error gives
    // -1.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + ".tmp";
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        // 0666 as any saved file: the umask decides who may read the clip.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Locked while written: the next conversion then knows it from
            // one a killed conversion left.
            LockClipBeingWritten(fd);
            *madePath = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void ReleaseAviFile(AviFile *a, bool remove)
{
    if (a->fd >= 0)
        ::close(a->fd);
    if (remove)
        ::unlink(a->madePath.c_str());
    delete a;
}

} // namespace

AviFile *AviOpenOutput(const char *path)
{
    if (!path || !*path) {
        SetError(AVI_ERR_OPEN);
        return nullptr;
    }
    AviFile *a = new (std::nothrow) AviFile;
    if (!a) {
        SetError(AVI_ERR_NO_MEMORY);
        return nullptr;
    }
    try {
        a->path = path;
        RemoveStaleClipFiles(a->path);
        a->fd = CreateBeside(a->path, &a->madePath);
    } catch (const std::bad_alloc &) {
        delete a;
        SetError(AVI_ERR_NO_MEMORY);
        return nullptr;
    }
    if (a->fd < 0) {
        delete a;
        SetError(AVI_ERR_OPEN);
        return nullptr;
    }
    // The zeros hold the header's place, so the file is 2048 bytes long before the first chunk.
    static const uint8_t zeros[kHeaderBytes] = {};
    if (!WriteAll(a->fd, zeros, kHeaderBytes, 0)) {
        ReleaseAviFile(a, true);
        SetError(AVI_ERR_WRITE);
        return nullptr;
    }
    return a;
}

void AviSetVideo(AviFile *a, int width, int height, double frameRate, const char *fourcc)
{
    if (!a)
        return;
    a->width = width;
    a->height = height;
    a->frameRate = frameRate;
    // RGB maps to compression 0, uncompressed; any other string is packed as a fourcc, so h264
    // appears as those bytes.
    a->videoFourcc = (fourcc && std::strcmp(fourcc, "RGB") == 0) ? 0 : FourCC(fourcc);
    WriteProvisionalHeader(a);
}

void AviSetAudio(AviFile *a, int channels, long samplesPerSecond, int bits, int format,
                 long bitRate)
{
    // A ninth track is ignored; each accepted track becomes current, so audio goes to the last one
    // added.
    if (!a || int(a->tracks.size()) >= kMaxTracks)
        return;
    AudioTrack t;
    t.channels = channels;
    t.samplesPerSecond = uint32_t(samplesPerSecond);
    t.bits = bits;
    t.formatTag = format;
    t.bitRate = uint32_t(bitRate);
    a->tracks.push_back(t);
    a->currentTrack = int(a->tracks.size()) - 1;
    WriteProvisionalHeader(a);
}

int AviWriteFrame(AviFile *a, const void *data, long length, bool key)
{
    if (AppendChunk(a, FourCC("00dc"), key ? 0x10 : 0, data, length) != 0)
        return -1;
    ++a->videoFrames;
    return 0;
}

int AviWriteAudio(AviFile *a, const void *data, long length)
{
    if (!a || a->currentTrack < 0)
        return -1;
    // Track 0 gives id 01wb, since the video stream is 00.
    const char id[5] = {'0', char('1' + a->currentTrack), 'w', 'b', 0};
    if (AppendChunk(a, FourCC(id), 0, data, length) != 0)
        return -1;
    a->tracks[size_t(a->currentTrack)].audioBytes += uint64_t(length);
    return 0;
}

int AviWriteText(AviFile *a, const void *data, long length)
{
    return AppendChunk(a, FourCC(kAviTextChunkId), 0, data, length);
}

void AviSetClipRange(AviFile *a, DWORD startSeconds, DWORD endSeconds)
{
    if (a) {
        a->clipStart = startSeconds;
        a->clipEnd = endSeconds;
    }
}

void AviSetAudioFlags(AviFile *a, DWORD flags)
{
    if (a)
        a->audioFlags = flags;
}

long AviVideoFrames(const AviFile *a)
{
    return a ? a->videoFrames : 0;
}

int AviGetLastError()
{
    return g_lastError;
}

int AviClose(AviFile *a)
{
    if (!a)
        return -1;
    int result = 0;
    // Taken before the index is appended. With one 14-byte chunk, position is 2062 and the size
    // 18: the movi tag plus the chunk.
    const uint32_t moviSize = uint32_t(a->position - 2044);
    // 0x10 is AVIF_HASINDEX and 0x100 AVIF_ISINTERLEAVED, with 0x20 AVIF_MUSTUSEINDEX added for a
    // duplicate; if the index cannot be written, only 0x100 stays.
    uint32_t flags = a->duplicate ? 0x130 : 0x110;

    std::vector<uint8_t> idx(8 + 16 * a->index.size());
    auto put = [&idx](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            idx[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, FourCC("idx1"));
    put(4, uint32_t(16 * a->index.size()));
    for (size_t i = 0; i < a->index.size(); ++i) {
        const IndexEntry &e = a->index[i];
        put(8 + 16 * i, e.id);
        put(12 + 16 * i, e.flags);
        put(16 + 16 * i, e.offset);
        put(20 + 16 * i, e.length);
    }
    if (WriteAll(a->fd, idx.data(), idx.size(), a->position)) {
        a->position += idx.size();
    } else {
        SetError(AVI_ERR_INDEX);
        flags = 0x100;
        result = -1;
    }
    HeaderBuilder h;
    // The RIFF size leaves out the RIFF tag and its own field, hence position minus 8, taken after
    // the index.
    BuildHeader(*a, true, uint32_t(a->position - 8), moviSize, flags, h);
    if (!WriteAll(a->fd, h.Data(), kHeaderBytes, 0) ||
        ::ftruncate(a->fd, off_t(a->position)) != 0) {
        SetError(AVI_ERR_HEADER);
        result = -1;
    }
    // On the disk before it takes its name: a crash then never leaves a
    // short file under the clip's name.
    if (result == 0 && ::fdatasync(a->fd) != 0) {
        SetError(AVI_ERR_WRITE);
        result = -1;
    }
    // It takes its name while still open and locked: closed first, it would
    // look left behind to a conversion starting beside it.
    if (result == 0 && std::rename(a->madePath.c_str(), a->path.c_str()) != 0) {
        SetError(AVI_ERR_RENAME);
        result = -1;
    }
    // From here a later failure deletes the clip under its final name, since release removes
    // madePath.
    if (result == 0)
        a->madePath = a->path;
    // Closed even after a failure; a close error counts only when every step before it succeeded.
    const int closed = ::close(a->fd);
    a->fd = -1;
    if (result == 0 && closed != 0) {
        SetError(AVI_ERR_WRITE);
        result = -1;
    }
    ReleaseAviFile(a, result != 0);
    return result;
}

void AviDiscard(AviFile *a)
{
    // Deletes the unfinished file and frees the handle; null is ignored.
    if (a)
        ReleaseAviFile(a, true);
}
