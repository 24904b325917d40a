// What belongs to a recording, the same for every format: the chain of chunks
// its file holds from the data start on, each one leading to the next by its
// length. Where the chain breaks (a damaged stretch, or the end of what this
// recorder wrote over an older file), reading goes on behind the break only at
// a chunk that continues this recording; anything else behind it is what was
// on the card before, whatever its stamps.
//
// Inside the chain CRecorderClock turns the stamps into one time line, across
// damaged stamps and corrections of the recorder's clock.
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
    bool stamped = false;     // carries a stamp of its own
    int64_t stamp = 0;        // as the recorder wrote it
    uint32_t stream = 0;      // what must stay the same along a recording (the channel)
    bool behindBreak = false; // the first chunk where the chain went on behind damage
    int64_t number = -1;      // a picture's count in its file, where the format keeps one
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

// Whether a chunk found behind a break may continue the recording whose last
// stamped chunk before the break is `last`: the same stream, stamped no more
// than a little before it and within a minute after it.
bool ContinuesRecording(const ChainChunk &last, const ChainChunk &found);

class CRecorderClock;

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
    // Where the recording's chain starts: at `dataStart`, unless the chunks
    // there are a short run of another time line than the file's header
    // gives (`expectedStart`, the first picture's stamp as the header tells
    // it), a reused cluster of another recording, behind which a chain goes
    // on that starts as the header says. Reading from a start moved so
    // waits for a key picture.
    int64_t FindStart(int64_t dataStart, int64_t expectedStart);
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
    // The stamp on the time line of a chunk handed out to be shown: the
    // clock's, unless a picture's alone leaves the line of the pictures shown
    // before it while the next pictures keep that line (one damaged stamp in
    // a stretch the open did not walk), where it is put back in line.
    int64_t PlayedStamp(const ChainChunk &chunk, const CRecorderClock &clock);
    // The chunk whose header stands at `at` and that fits the data, without a
    // look behind a break: for a walk that already knows where the recording
    // ends, so that the bytes behind it are not scanned.
    bool ChunkAt(int64_t at, ChainChunk *out);
    // Whether the first picture behind a key chunk leaves its line, read
    // header by header (a few chunks at most, no window, no look behind a
    // break).
    bool ClockStepsBehind(const ChainChunk &key) const;
    // The next picture behind `chunk` along the chain, read header by header
    // (a few chunks at most, no look behind a break); false where none is.
    bool PictureBehind(const ChainChunk &chunk, ChainChunk *next) const;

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
    // The first chunk from `from` on, within the reach, where reading may go
    // on and that continues the recording; another recording's chunks are
    // passed over.
    bool FindResume(int64_t from, ChainChunk *out);
    void Take(const ChainChunk &chunk);
    // Whether a chunk found behind a break continues the recording.
    bool Resumes(const ChainChunk &found) const;
    // Follows another recording's chain from its chunk `first`, header by
    // header: true when it runs on past `limit` or far enough to be that
    // recording's tail; else *scanFrom is where a scan for this recording
    // goes on.
    bool FollowsOther(const ChainChunk &first, int64_t limit, int64_t *scanFrom) const;
    // Follows the chain from `from` header by header, within the reach, to
    // where it breaks; *last: its last stamped chunk, *lastAt: its last chunk.
    int64_t RunFrom(int64_t from, ChainChunk *last, int64_t *lastAt) const;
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
    bool m_scanHasLast = false; // the last chunk the scan's verdict holds for
    ChainChunk m_scanLast;
    // The recording's byte rate, from the pictures taken in a row.
    int64_t m_rateBytes = 0;
    int64_t m_rateUs = 0;
    ChainChunk m_ratePicture;
    bool m_hasRatePicture = false;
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
    // The pictures handed out, on the time line (PlayedStamp).
    bool m_hasPlayed = false;
    int64_t m_lastPlayed = 0;
    int64_t m_playedPeriod = 0; // 0: not known
};

// The recorder's clock along one recording. The recording's own time line
// follows the cadence of its pictures: a picture whose stamp leaves that line
// is either one damaged stamp, put back in line, or a correction of the
// recorder's clock (set from GPS, say), of any size and either way, as the
// next picture tells. Across a correction the recording's own time runs on by
// one picture period; nothing is lost and nothing overlaps.
class CRecorderClock
{
public:
    void Reset();
    // A stamped chunk, in chain order; a chunk noted before is passed over.
    void Note(const ChainChunk &chunk);
    // A stamped chunk that follows the last one noted across chunks that were
    // not noted (a group of pictures whose key chunks keep the cadence).
    void NoteAcross(const ChainChunk &chunk);
    // The stamp on the recording's time line of a stamp written at `offset`.
    int64_t Present(int64_t offset, int64_t stamp) const;

private:
    struct Span {
        int64_t offset = 0;
        int64_t firstStamp = 0; // as written
        int64_t startsAt = 0;   // on the time line
        int64_t maxStamp = 0;
        int64_t lastPicture = 0;
        int64_t pictures = 0;
        int64_t period = 40000; // between pictures
        bool periodKnown = false;
        // Started by a picture that left the line of the span before: a
        // correction of the clock or one damaged stamp, as the next picture
        // tells. Meanwhile the picture is presented in line, which both agree on.
        bool suspect = false;
    };
    struct Mended {
        int64_t offset = 0;
        int64_t presented = 0;
    };
    const Span *SpanAt(int64_t offset) const;
    static int64_t Shift(const Span &span, int64_t stamp);
    // Whether a picture stamped `stamp` follows the span's pictures in line.
    static bool PictureInLine(const Span &span, int64_t stamp);
    // The span a picture that leaves the line of `before` starts.
    static Span SpanLeaving(const Span &before, const ChainChunk &chunk);
    void Settle(const ChainChunk &picture);
    void Mend(int64_t offset, int64_t presented);
    static void Extend(Span &span, const ChainChunk &chunk);

    std::vector<Span> m_spans;
    std::vector<Mended> m_mended; // single chunks put back in line, by offset
    int64_t m_lastOffset = -1;
    // The chain broke since the last picture: what was lost there keeps its time.
    bool m_broke = false;
};

// The cadence of a recording's key chunks as an index lists them: a step
// between two key stamps that is off it tells that the clock was corrected
// or a stamp is damaged in between, and the chunks there are to be read.
class CKeyCadence
{
public:
    explicit CKeyCadence(const std::vector<int64_t> &keyStamps);
    bool Off(int64_t before, int64_t after) const;

private:
    int64_t m_typical = 0; // the middle step; 0: none known
};

// Notes the recorder's clock along a recording's key chunks (in chain order
// from its first, the last one included) as a walk of the whole chain would,
// reading little: where the step between two key stamps is off their cadence
// the chain between them is walked, and the groups of pictures around it too,
// so that the recording's own time runs on one picture after the last one
// before a correction, not one group. The group behind the last key chunk is
// the caller's to walk; the group before it is walked here when the clock
// steps right behind the last key chunk. False when a walk ends before the
// key chunk it walks to.
bool NoteClockAlongKeys(CRecordingChain &chain, CRecorderClock &clock,
                        const std::vector<ChainChunk> &keys);
