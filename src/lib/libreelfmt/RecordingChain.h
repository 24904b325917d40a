// What belongs to a recording, the same for every format: the chain of chunks
// its file holds from the data start on, each one leading to the next by its
// length. Where the chain breaks (a damaged stretch, or the end of what this
// recorder wrote over an older file), reading goes on behind the break only at
// a chunk that continues this recording; anything else behind it is what was
// on the card before, whatever its stamps.
//
// Inside the chain a jump of the stamps is a jump of the recorder's clock
// (set from GPS, say): CRecorderClock turns the stamps into one time line on
// which the recording's own time runs on across the jump.
#pragma once

#include "BinaryFile.h"
#include "ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChainChunk {
    int64_t offset = 0;
    uint64_t size = 0; // header and data: the next chunk starts behind it
    bool picture = false;
    bool key = false;
    bool stamped = false; // carries a stamp of its own
    int64_t stamp = 0;    // as the recorder wrote it
    uint32_t stream = 0;  // what must stay the same along a recording (the channel)
};

// One record-file format's chunk headers.
class IChainFormat
{
public:
    virtual ~IChainFormat() = default;
    // Bytes a chunk header needs.
    virtual size_t HeaderBytes() const = 0;
    // The chunk whose header stands at p (n bytes there); false when none does.
    virtual bool Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const = 0;
    // Whether p starts a chunk a recorder writes (a scan through damaged bytes
    // takes only these).
    virtual bool IsTag(const uint8_t *p, size_t n) const = 0;
    // Whether reading may go on at this chunk after a break.
    virtual bool MayResumeAt(const ChainChunk &chunk) const { return chunk.stamped; }
};

// How far behind a break a recording may go on, in bytes and in its own time.
constexpr int64_t kResyncReachBytes = 1 << 20;
constexpr int64_t kResyncBehindUs = 2000000;
constexpr int64_t kResyncAheadUs = 60000000;

// Whether a chunk found behind a break continues the recording whose last
// stamped chunk before the break is `last`: the same stream, stamped no more
// than a little before it and within a minute after it.
bool ContinuesRecording(const ChainChunk &last, const ChainChunk &found);

// Walks a file's chain. The file must outlive it.
class CRecordingChain
{
public:
    CRecordingChain(const CBinaryFile &file, const IChainFormat &format);

    // Where the data region ends (the chain never runs past it).
    void SetEnd(int64_t end);
    int64_t End() const { return m_end; }
    // Starts afresh at a place a seek or step found: the chunk there is taken
    // as it stands.
    void Forget();
    // Starts afresh at a key chunk whose group before it was not walked: its
    // own stamp stands for the recording's last one before it.
    void StartAt(int64_t at);

    // The chunk of the chain at `at`, or the one where the recording goes on
    // behind damage there. False at the end of the chain (the file's
    // ReadFailed() tells a read error). A chunk that runs past the end is
    // handed out only where nothing follows it; the caller decides.
    bool Next(int64_t at, ChainChunk *out);
    // As Next, for a reader handing the chunks out to be shown. Where a
    // picture was lost at a break, pictures go on only at the next key chunk
    // (those between refer to the lost one), while sound and status go on.
    // Lost is a picture whose header stands at the break, or a first picture
    // behind it more than about one and a half picture periods after the
    // last one before it; junk between two whole chunks loses nothing.
    // `passed`, when given, is the last picture passed over on the way
    // (offset -1: none), for a format whose sound takes the pictures' time.
    bool NextToPlay(int64_t at, ChainChunk *out, ChainChunk *passed = nullptr);
    // A chunk of the chain the reader could not hand out (too large for it).
    void PassedOver(const ChainChunk &chunk);
    // The chunk whose header stands at `at` and that fits the data, without a
    // look behind a break: for a walk that already knows where the recording
    // ends, so that the bytes behind it are not scanned.
    bool ChunkAt(int64_t at, ChainChunk *out);
    // Whether the recorder's clock jumps behind a key chunk before or at the
    // next picture, read header by header (a few chunks at most, no window,
    // no look behind a break).
    bool ClockJumpsBehind(const ChainChunk &key) const;

private:
    // Bytes at `at` through a window read ahead, so that a walk along small
    // chunks reads the file in large pieces.
    size_t Peek(int64_t at, uint8_t *out, size_t count) const;
    bool HeaderAt(int64_t at, ChainChunk *out) const;
    bool TagAt(int64_t at) const;
    bool Anchored(const ChainChunk &chunk) const;
    // Whether a chunk taken for whole behind which the chain breaks was cut
    // short by a damaged length: the chain goes on at a place its length with
    // one bit set again reaches, before `resumeAt`.
    bool CutShort(const ChainChunk &chunk, int64_t resumeAt) const;
    // The first chunk from `from` on where reading may go on; true only when
    // it continues the recording.
    bool FindResume(int64_t from, ChainChunk *out);
    void Take(const ChainChunk &chunk);
    // Whether a picture stamped `stamp`, the first behind a break, follows the
    // last one handed out with none between.
    bool FollowsLastPicture(int64_t stamp) const;

    const CBinaryFile &m_file;
    const IChainFormat &m_format;
    int64_t m_end = 0;
    mutable CByteBuffer m_window; // filled from the file before it is read
    mutable int64_t m_windowAt = 0;
    mutable size_t m_windowFill = 0;
    ChainChunk m_last; // the last stamped chunk taken
    bool m_hasLast = false;
    // The last resume scan, so that a break right behind a taken chunk does
    // not scan the same bytes again.
    int64_t m_scanFrom = -1;
    int64_t m_scanTo = -1;
    bool m_scanFound = false;
    ChainChunk m_scanResult;
    // Set by Next when it went on behind a break: whether a picture's header
    // stood at the break.
    bool m_broke = false;
    bool m_brokeAtPicture = false;
    // Playing (NextToPlay): pictures wait for a key chunk; the first picture
    // behind a break is still to be checked against the last one.
    bool m_awaitKey = false;
    bool m_checkStep = false;
    bool m_hasPicture = false;
    int64_t m_lastPicture = 0; // as written
    int64_t m_period = 0;      // between the last two pictures; 0: not known
};

// The recorder's clock along one recording: spans of the chain in which the
// stamps run on, and the time each span starts at on the recording's own
// time line (the span before it ends, plus one picture).
class CRecorderClock
{
public:
    void Reset() { m_spans.clear(); }
    // A stamped chunk, in chain order.
    void Note(const ChainChunk &chunk);
    bool Jumped() const { return m_spans.size() > 1; }
    // Whether a stamp written after `before` starts a new span.
    static bool Jumps(int64_t before, int64_t after);
    // The stamp on the recording's time line of a stamp written at `offset`.
    int64_t Present(int64_t offset, int64_t stamp) const;

    // A clock that jumps back more than this, or forward more than the other,
    // starts a new span.
    static constexpr int64_t kJumpBackUs = 2000000;
    static constexpr int64_t kJumpAheadUs = 10000000;

private:
    struct Span {
        int64_t offset = 0;
        int64_t firstStamp = 0; // as written
        int64_t startsAt = 0;   // on the time line
        int64_t maxStamp = 0;
        int64_t lastPicture = 0;
        bool hasPicture = false;
        int64_t period = 40000; // between pictures
        // Started by one chunk that left the line of the span before: a jump
        // or gap, or one damaged stamp, as the next chunk tells.
        bool suspect = false;
    };
    const Span *SpanAt(int64_t offset) const;
    // A span started at `chunk`, where the stamps leave the line of `before`.
    static Span SpanLeaving(const Span &before, const ChainChunk &chunk);
    static int64_t Shift(const Span &span, int64_t stamp);

    std::vector<Span> m_spans;
};

// Notes the recorder's clock along a recording's key chunks (in chain order
// from its first) as a walk of the whole chain would, reading little: where
// the stamps jump between two key chunks the chain between them is walked,
// and the group of pictures before it too, so that the recording's own time
// runs on one picture after the last one before the jump, not one group. The
// group behind the last key chunk is the caller's to walk; the group before
// it is walked here when the clock jumps right behind the last key chunk.
// False when a walk ends before the key chunk it walks to.
bool NoteClockAlongKeys(CRecordingChain &chain, CRecorderClock &clock,
                        const std::vector<ChainChunk> &keys);
