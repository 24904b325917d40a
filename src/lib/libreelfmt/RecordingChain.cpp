#include "RecordingChain.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

constexpr size_t kScanWindow = 65536;
constexpr size_t kFirstScanWindow = 4096;
constexpr size_t kPeekWindow = 65536;
// Pictures further apart than this are not taken for one picture period.
constexpr int64_t kLongestPicturePeriodUs = 1000000;
// Pictures in a row over this long give the recording's byte rate.
constexpr int64_t kKnownRateUs = 1000000;
// A chain of another recording's chunks this long is no reused cluster but
// that recording's tail.
constexpr int64_t kOtherRecordingRunBytes = kResyncReachBytes;

// Stamps come from the file: differences are taken wide.
__int128 Diff(int64_t a, int64_t b)
{
    return static_cast<__int128>(a) - b;
}

// Whether `after` follows a picture at `before` on its line.
bool FollowsInLine(int64_t before, int64_t after, int64_t period)
{
    const __int128 step = Diff(after, before);
    if (period <= 0)
        return step > 0 && step <= kLongestPicturePeriodUs;
    return step * 2 > -static_cast<__int128>(period) &&
           step * 2 <= static_cast<__int128>(period) * 3;
}

bool Fits(const ChainChunk &chunk, int64_t end)
{
    return chunk.offset <= end && chunk.size <= static_cast<uint64_t>(end - chunk.offset);
}

} // namespace

bool ContinuesRecording(const ChainChunk &last, const ChainChunk &found)
{
    if (!found.stamped || found.stream != last.stream)
        return false;
    const __int128 ahead = Diff(found.stamp, last.stamp);
    return ahead >= -kResyncBehindUs && ahead <= kResyncAheadUs;
}

CRecordingChain::CRecordingChain(const CBinaryFile &file, const IChainFormat &format)
    : m_file(file), m_format(format), m_window(kPeekWindow)
{
}

void CRecordingChain::SetEnd(int64_t end)
{
    m_end = end;
    m_windowFill = 0;
    m_period = 0;
    m_scanFrom = -1;
    m_scanTo = -1;
    m_scanFound = false;
    m_rateBytes = 0;
    m_rateUs = 0;
    Forget();
}

void CRecordingChain::Forget()
{
    m_hasRatePicture = false;
    // The last resume scan stays: it holds for the same last chunk, and a
    // step that starts afresh at many index entries in a row must not scan
    // the same damaged bytes for each.
    m_hasLast = false;
    m_broke = false;
    m_awaitKey = false;
    m_checkStep = false;
    m_hasPicture = false;
    m_hasPlayed = false;
}

void CRecordingChain::StartAt(int64_t at)
{
    Forget();
    ChainChunk chunk;
    if (HeaderAt(at, &chunk))
        Take(chunk);
}

size_t CRecordingChain::Peek(int64_t at, uint8_t *out, size_t count) const
{
    if (at < 0)
        return 0;
    const bool inside = m_windowFill != 0 && at >= m_windowAt &&
                        static_cast<uint64_t>(at - m_windowAt) + count <= m_windowFill;
    if (!inside) {
        // Not past the data end by more than a header: what lies behind it
        // is not read.
        const int64_t want =
            std::clamp<int64_t>(m_end + static_cast<int64_t>(m_format.HeaderBytes()) - at,
                                static_cast<int64_t>(count), static_cast<int64_t>(kPeekWindow));
        m_windowAt = at;
        m_windowFill = m_file.ReadAt(at, m_window.data(), static_cast<size_t>(want));
    }
    const size_t offset = static_cast<size_t>(at - m_windowAt);
    const size_t n = offset < m_windowFill ? std::min(count, m_windowFill - offset) : 0;
    std::memcpy(out, m_window.data() + offset, n);
    return n;
}

bool CRecordingChain::HeaderAt(int64_t at, ChainChunk *out) const
{
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    const size_t n = Peek(at, bytes, want);
    return n > 0 && m_format.Parse(bytes, n, at, out);
}

bool CRecordingChain::TagAt(int64_t at) const
{
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    const size_t n = Peek(at, bytes, want);
    return n > 0 && m_format.IsTag(bytes, n);
}

bool CRecordingChain::Anchored(const ChainChunk &chunk) const
{
    // The last chunk of the data, or one that leads to another.
    const int64_t next = chunk.offset + static_cast<int64_t>(chunk.size);
    if (m_end - next < 4)
        return true;
    return TagAt(next);
}

void CRecordingChain::Take(const ChainChunk &chunk)
{
    if (!chunk.stamped)
        return;
    if (chunk.picture) {
        // The bytes the recording writes a second, from pictures in a row.
        if (m_hasRatePicture && chunk.offset > m_ratePicture.offset) {
            const __int128 step = Diff(chunk.stamp, m_ratePicture.stamp);
            if (step > 0 && step <= kLongestPicturePeriodUs) {
                m_rateBytes += chunk.offset - m_ratePicture.offset;
                m_rateUs += static_cast<int64_t>(step);
            }
        }
        m_ratePicture = chunk;
        m_hasRatePicture = true;
    }
    m_last = chunk;
    m_hasLast = true;
}

bool CRecordingChain::Resumes(const ChainChunk &found) const
{
    if (!m_hasLast)
        return true;
    if (!ContinuesRecording(m_last, found))
        return false;
    // Across a break the recording runs on no further than the bytes
    // between can hold at twice its rate: a later recording's chunks that a
    // reused cluster keeps stand much further ahead.
    if (m_rateUs < kKnownRateUs || m_rateBytes <= 0)
        return true;
    const __int128 ahead = Diff(found.stamp, m_last.stamp);
    const __int128 between = std::max<int64_t>(0, found.offset - m_last.offset);
    return ahead <= kResyncBehindUs + between * 2 * m_rateUs / m_rateBytes;
}

bool CRecordingChain::FindResume(int64_t from, ChainChunk *out)
{
    const bool sameLast =
        m_scanHasLast == m_hasLast &&
        (!m_hasLast || (m_scanLast.stamp == m_last.stamp && m_scanLast.stream == m_last.stream));
    if (m_scanFrom >= 0 && sameLast && from >= m_scanFrom &&
        from <= (m_scanFound ? m_scanResult.offset : m_scanTo)) {
        if (m_scanFound)
            *out = m_scanResult;
        return m_scanFound;
    }
    m_scanFrom = from;
    m_scanFound = false;
    m_scanHasLast = m_hasLast;
    m_scanLast = m_last;
    // A scan cut short by a failed read tells nothing of what lies behind
    // the failure: it is not kept, so that the next call reads (and fails)
    // again instead of taking the recording for ended.
    const auto answer = [this](bool found) {
        if (m_file.ReadFailed())
            m_scanFrom = -1;
        return found;
    };
    const int64_t limit = std::min(m_end, from + kResyncReachBytes);
    const size_t overlap = m_format.HeaderBytes();
    const auto window = std::make_unique_for_overwrite<uint8_t[]>(kScanWindow + overlap);
    int64_t pos = from;
    // Small windows first: a chunk is mostly found within a few KB, and a
    // scan between the chains of another recording reads little.
    size_t windowSize = kFirstScanWindow;
    while (pos < limit) {
        const size_t n = m_file.ReadAt(pos, window.get(), windowSize + overlap);
        if (n == 0)
            break;
        const size_t span =
            static_cast<size_t>(std::min<int64_t>(std::min(n, windowSize), limit - pos));
        int64_t jumpTo = -1;
        for (size_t p = 0; p < span; ++p) {
            if (!m_format.IsTag(window.get() + p, n - p))
                continue;
            ChainChunk found;
            const int64_t at = pos + static_cast<int64_t>(p);
            if (!m_format.Parse(window.get() + p, n - p, at, &found) || !Fits(found, m_end))
                continue;
            // Whether it leads to another chunk, in the window where it can.
            const int64_t behind = at + static_cast<int64_t>(found.size);
            const bool inWindow =
                behind - pos + static_cast<int64_t>(overlap) <= static_cast<int64_t>(n);
            if (m_end - behind >= 4 &&
                (inWindow ? !m_format.IsTag(window.get() + (behind - pos), n - (behind - pos))
                          : !Anchored(found)))
                continue;
            if (m_format.MayResumeAt(found) && Resumes(found)) {
                m_scanTo = at;
                m_scanFound = true;
                m_scanResult = found;
                *out = found;
                return answer(true);
            }
            // Another recording's chunk (a reused cluster, an older file's
            // tail), or one reading may not go on at: its chain is followed
            // header by header to where it breaks or reaches a chunk of this
            // recording. A chain of another recording that runs on and on is
            // that recording's tail: this one has ended.
            int64_t otherEnd = 0;
            if (FollowsOther(found, limit, &otherEnd)) {
                m_scanTo = otherEnd;
                return answer(false);
            }
            if (otherEnd - pos < static_cast<int64_t>(span)) {
                p = static_cast<size_t>(otherEnd - pos) - 1;
                continue;
            }
            jumpTo = otherEnd;
            break;
        }
        pos = jumpTo >= 0 ? jumpTo : pos + static_cast<int64_t>(span);
        windowSize = jumpTo >= 0 ? kFirstScanWindow : std::min(windowSize * 2, kScanWindow);
    }
    m_scanTo = limit;
    return answer(false);
}

bool CRecordingChain::FollowsOther(const ChainChunk &first, int64_t limit, int64_t *scanFrom) const
{
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    ChainChunk chunk = first;
    for (;;) {
        const int64_t next = chunk.offset + static_cast<int64_t>(chunk.size);
        ChainChunk following;
        const size_t n = next < m_end ? m_file.ReadAt(next, bytes, want) : 0;
        if (n == 0 || !m_format.Parse(bytes, n, next, &following) || !Fits(following, m_end)) {
            // The chain breaks here: the last chunk may reach past the end of
            // a cluster into this recording's bytes, which the scan reads.
            *scanFrom = chunk.offset + 1;
            return false;
        }
        if (m_format.MayResumeAt(following) && Resumes(following)) {
            *scanFrom = next;
            return false;
        }
        if (next - first.offset >= kOtherRecordingRunBytes || next >= limit) {
            *scanFrom = next;
            return true;
        }
        chunk = following;
    }
}

int64_t CRecordingChain::RunFrom(int64_t from, ChainChunk *last, int64_t *lastAt) const
{
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    int64_t at = from;
    *lastAt = -1;
    while (at < m_end && at - from < kResyncReachBytes) {
        ChainChunk chunk;
        const size_t n = m_file.ReadAt(at, bytes, want);
        if (n == 0 || !m_format.Parse(bytes, n, at, &chunk) || !Fits(chunk, m_end))
            break;
        if (chunk.stamped)
            *last = chunk;
        *lastAt = at;
        at += static_cast<int64_t>(chunk.size);
    }
    return at;
}

int64_t CRecordingChain::FindStart(int64_t dataStart, int64_t expectedStart)
{
    // The chain from the data start, header by header: it is the
    // recording's when it starts near the start the file's header gives, or
    // runs on past the reach (the header is off, not the chain).
    Forget();
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    ChainChunk first;
    const size_t n = m_file.ReadAt(dataStart, bytes, want);
    if (n == 0 || !m_format.Parse(bytes, n, dataStart, &first) || !first.stamped)
        return dataStart;
    const __int128 off = Diff(first.stamp, expectedStart);
    if (off >= -kResyncBehindUs && off <= kResyncBehindUs)
        return dataStart;
    ChainChunk last;
    int64_t lastAt = -1;
    const int64_t runEnd = RunFrom(dataStart, &last, &lastAt);
    if (runEnd >= m_end || runEnd - dataStart >= kResyncReachBytes || lastAt < 0 ||
        m_file.ReadFailed())
        return dataStart;
    // A short run of another time line that breaks: a reused cluster of
    // another recording, when the chain behind it starts as the header says
    // (a little later: the cluster took the first pictures).
    ChainChunk expected = first;
    expected.offset = dataStart;
    expected.stamp = expectedStart;
    m_last = expected;
    m_hasLast = true;
    ChainChunk resume;
    const bool found = FindResume(lastAt + 1, &resume);
    Forget();
    return found ? resume.offset : dataStart;
}

bool CRecordingChain::Next(int64_t at, ChainChunk *out)
{
    m_broke = false;
    if (at >= m_end)
        return false;
    ChainChunk chunk;
    const bool parsed = HeaderAt(at, &chunk);
    if (parsed && Fits(chunk, m_end) && Anchored(chunk)) {
        Take(chunk);
        *out = chunk;
        return true;
    }
    // A chunk or the header behind it that failed to read is no break of the
    // chain: the chain stops there and the read error stands.
    if (m_file.ReadFailed())
        return false;
    // A break at `at`: either this chunk's length is damaged (the chain goes
    // on inside what it claims), or the chain ends behind it.
    ChainChunk resume;
    const bool found = FindResume(at + 1, &resume);
    const bool continues =
        parsed && (!chunk.stamped || !m_hasLast || ContinuesRecording(m_last, chunk));
    if (continues && (!found || static_cast<uint64_t>(resume.offset - at) >= chunk.size) &&
        !(found && CutShort(chunk, resume.offset))) {
        Take(chunk);
        *out = chunk;
        return true;
    }
    if (!found)
        return false;
    Take(resume);
    resume.behindBreak = true;
    m_broke = true;
    m_brokeAtPicture = parsed && chunk.picture;
    *out = resume;
    return true;
}

bool CRecordingChain::CutShort(const ChainChunk &chunk, int64_t resumeAt) const
{
    // A length with one bit turned from 1 to 0 ends the chunk a power of two
    // before the next one, whose header stands there. Junk behind a whole
    // chunk is not bounded so.
    const int64_t claimedEnd = chunk.offset + static_cast<int64_t>(chunk.size);
    ChainChunk next;
    for (int64_t gap = 1; gap <= resumeAt - claimedEnd; gap *= 2) {
        const int64_t at = claimedEnd + gap;
        if (HeaderAt(at, &next) && Fits(next, m_end) && Anchored(next))
            return true;
    }
    return false;
}

bool CRecordingChain::FollowsLastPicture(int64_t stamp) const
{
    if (!m_hasPicture)
        return false; // nothing it could refer to was handed out
    const __int128 step = Diff(stamp, m_lastPicture);
    if (m_period == 0)
        return step > 0 && step <= kLongestPicturePeriodUs;
    return step > 0 && step * 2 <= static_cast<__int128>(m_period) * 3;
}

bool CRecordingChain::NextToPlay(int64_t at, ChainChunk *out, ChainChunk *passed)
{
    if (passed)
        passed->offset = -1;
    for (;;) {
        if (!Next(at, out))
            return false;
        if (m_broke) {
            // Without a picture's header at the break, the stamps tell
            // whether one was lost.
            m_awaitKey = m_awaitKey || m_brokeAtPicture;
            m_checkStep = !m_brokeAtPicture;
        }
        if (!out->picture)
            return true;
        if (m_checkStep) {
            m_checkStep = false;
            m_awaitKey = m_awaitKey || (!out->key && !FollowsLastPicture(out->stamp));
        }
        if (m_awaitKey && !out->key) {
            if (passed)
                *passed = *out;
            at = out->offset + static_cast<int64_t>(out->size);
            continue;
        }
        m_awaitKey = false;
        if (m_hasPicture && out->stamp > m_lastPicture &&
            Diff(out->stamp, m_lastPicture) <= kLongestPicturePeriodUs)
            m_period = out->stamp - m_lastPicture;
        m_lastPicture = out->stamp;
        m_hasPicture = true;
        return true;
    }
}

int64_t CRecordingChain::PlayedStamp(const ChainChunk &chunk, const CRecorderClock &clock)
{
    int64_t stamp = clock.Present(chunk.offset, chunk.stamp);
    if (!chunk.picture || !chunk.stamped)
        return stamp;
    if (!m_hasPlayed || !FollowsInLine(m_lastPlayed, stamp, m_playedPeriod)) {
        // The next two pictures, header by header.
        constexpr int kMostChunks = 16;
        int64_t next[2] = {};
        int found = 0;
        ChainChunk ahead;
        int64_t at = chunk.offset + static_cast<int64_t>(chunk.size);
        for (int i = 0; i < kMostChunks && found < 2 && at < m_end; ++i) {
            if (!HeaderAt(at, &ahead) || !Fits(ahead, m_end))
                break;
            if (ahead.picture && ahead.stamped)
                next[found++] = clock.Present(ahead.offset, ahead.stamp);
            at += static_cast<int64_t>(ahead.size);
        }
        if (m_hasPlayed && found >= 1) {
            // The next picture goes on from the last one shown, one picture
            // later: this one's stamp alone is off.
            const __int128 gap = Diff(next[0], m_lastPlayed);
            const int64_t period =
                m_playedPeriod > 0 ? m_playedPeriod : static_cast<int64_t>(gap / 2);
            if (gap > 0 && period > 0 && gap * 2 <= static_cast<__int128>(period) * 5 &&
                !FollowsInLine(stamp, next[0], period))
                stamp = m_lastPlayed + period;
        } else if (!m_hasPlayed && found == 2 && FollowsInLine(next[0], next[1], 0) &&
                   !FollowsInLine(stamp, next[0], next[1] - next[0])) {
            stamp = next[0] - (next[1] - next[0]);
        }
    }
    if (m_hasPlayed && stamp > m_lastPlayed &&
        Diff(stamp, m_lastPlayed) <= kLongestPicturePeriodUs &&
        (m_playedPeriod == 0 ||
         Diff(stamp, m_lastPlayed) * 2 <= static_cast<__int128>(m_playedPeriod) * 3))
        m_playedPeriod = stamp - m_lastPlayed;
    m_lastPlayed = stamp;
    m_hasPlayed = true;
    return stamp;
}

void CRecordingChain::PassedOver(const ChainChunk &chunk)
{
    if (chunk.picture)
        m_awaitKey = true;
}

bool CRecordingChain::ChunkAt(int64_t at, ChainChunk *out)
{
    ChainChunk chunk;
    if (at >= m_end || !HeaderAt(at, &chunk) || !Fits(chunk, m_end))
        return false;
    Take(chunk);
    *out = chunk;
    return true;
}

bool CRecordingChain::PictureBehind(const ChainChunk &chunk, ChainChunk *next) const
{
    constexpr int kMostChunks = 12; // sound and status between two pictures
    int64_t at = chunk.offset + static_cast<int64_t>(chunk.size);
    ChainChunk behind;
    for (int i = 0; i < kMostChunks && at < m_end; ++i) {
        if (!HeaderAt(at, &behind) || !Fits(behind, m_end))
            return false;
        if (behind.picture) {
            *next = behind;
            return true;
        }
        at += static_cast<int64_t>(behind.size);
    }
    return false;
}

bool CRecordingChain::ClockStepsBehind(const ChainChunk &key) const
{
    constexpr int kMostChunks = 12;
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    ChainChunk chunk;
    int64_t at = key.offset;
    std::vector<int64_t> pictures;
    for (int i = 0; i <= kMostChunks && at < m_end && pictures.size() < 2; ++i) {
        const size_t n = m_file.ReadAt(at, bytes, want);
        if (n == 0 || !m_format.Parse(bytes, n, at, &chunk) || !Fits(chunk, m_end))
            break;
        if (i > 0 && chunk.picture && chunk.stamped)
            pictures.push_back(chunk.stamp);
        at += static_cast<int64_t>(chunk.size);
    }
    if (pictures.empty())
        return false;
    const __int128 first = Diff(pictures[0], key.stamp);
    if (pictures.size() < 2)
        return first <= 0 || first > kLongestPicturePeriodUs;
    // The two pictures behind it give the cadence.
    const __int128 period = Diff(pictures[1], pictures[0]);
    if (period <= 0 || period > kLongestPicturePeriodUs)
        return true;
    return first * 2 <= -period || first * 2 > period * 3;
}

void CRecorderClock::Reset()
{
    m_spans.clear();
    m_mended.clear();
    m_lastOffset = -1;
    m_broke = false;
}

const CRecorderClock::Span *CRecorderClock::SpanAt(int64_t offset) const
{
    if (m_spans.empty())
        return nullptr;
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), offset,
                               [](int64_t o, const Span &s) { return o < s.offset; });
    return it == m_spans.begin() ? &m_spans.front() : &*(it - 1);
}

int64_t CRecorderClock::Shift(const Span &span, int64_t stamp)
{
    if (span.startsAt == span.firstStamp)
        return stamp;
    // Wrapping, so that wild stamps stay defined.
    return static_cast<int64_t>(static_cast<uint64_t>(stamp) -
                                static_cast<uint64_t>(span.firstStamp) +
                                static_cast<uint64_t>(span.startsAt));
}

bool CRecorderClock::PictureInLine(const Span &span, int64_t stamp)
{
    const __int128 step = Diff(stamp, span.lastPicture);
    if (!span.periodKnown)
        return step >= 0 && step <= kLongestPicturePeriodUs;
    // A little back is two pictures stamped close; more than half a picture
    // back, or more than half a picture late, leaves the line. Late pictures
    // while the sound or status went on are pictures the recorder dropped.
    if (step * 2 <= -static_cast<__int128>(span.period))
        return false;
    if (step * 2 <= static_cast<__int128>(span.period) * 3)
        return true;
    return Diff(span.maxStamp, span.lastPicture) >= span.period && step <= kLongestPicturePeriodUs;
}

CRecorderClock::Span CRecorderClock::SpanLeaving(const Span &before, const ChainChunk &chunk)
{
    Span next;
    next.offset = chunk.offset;
    next.firstStamp = next.maxStamp = next.lastPicture = chunk.stamp;
    next.pictures = 1;
    next.period = before.period;
    next.periodKnown = before.periodKnown;
    next.suspect = true;
    // Either way the picture is the one after the last in line.
    next.startsAt = static_cast<int64_t>(static_cast<uint64_t>(Shift(before, before.lastPicture)) +
                                         static_cast<uint64_t>(before.period));
    return next;
}

void CRecorderClock::Extend(Span &span, const ChainChunk &chunk)
{
    span.maxStamp = std::max(span.maxStamp, chunk.stamp);
    if (!chunk.picture)
        return;
    const __int128 step = Diff(chunk.stamp, span.lastPicture);
    if (span.pictures > 0 && step > 0 && step <= kLongestPicturePeriodUs &&
        (!span.periodKnown || step * 2 <= static_cast<__int128>(span.period) * 3)) {
        span.period = chunk.stamp - span.lastPicture;
        span.periodKnown = true;
    }
    if (span.pictures == 0 || step > 0)
        span.lastPicture = chunk.stamp;
    ++span.pictures;
}

void CRecorderClock::Mend(int64_t offset, int64_t presented)
{
    const auto it = std::lower_bound(m_mended.begin(), m_mended.end(), offset,
                                     [](const Mended &m, int64_t o) { return m.offset < o; });
    if (it != m_mended.end() && it->offset == offset)
        it->presented = presented;
    else
        m_mended.insert(it, {offset, presented});
}

void CRecorderClock::Settle(const ChainChunk &picture)
{
    // The picture behind one that left the line tells which line holds.
    Span &suspect = m_spans.back();
    suspect.suspect = false;
    const Span &before = m_spans[m_spans.size() - 2];
    const __int128 fromBefore = Diff(picture.stamp, before.lastPicture);
    const bool backOnLine = fromBefore > 0 &&
                            fromBefore * 2 <= static_cast<__int128>(before.period) * 5 &&
                            !FollowsInLine(suspect.lastPicture, picture.stamp, before.period);
    if (backOnLine) {
        // One damaged stamp: it alone is put in line, and the span before goes on.
        Mend(suspect.offset, suspect.startsAt);
        m_spans.pop_back();
        Span &on = m_spans.back();
        on.lastPicture += on.period;
        ++on.pictures;
        return;
    }
    const __int128 onNew = Diff(picture.stamp, suspect.lastPicture);
    if (onNew <= 0 || onNew > kLongestPicturePeriodUs)
        return; // neither: the next picture starts a line of its own
    if (m_spans.size() == 2 && before.pictures == 1) {
        // Only the first picture stood on the line left: that stamp was the
        // damaged one, and the recording's line is the one that goes on.
        Span &first = m_spans.front();
        Mend(first.offset, static_cast<int64_t>(static_cast<uint64_t>(suspect.firstStamp) -
                                                static_cast<uint64_t>(onNew)));
        first.firstStamp = first.startsAt = 0;
        suspect.startsAt = suspect.firstStamp;
    }
}

void CRecorderClock::Note(const ChainChunk &chunk)
{
    if (!chunk.stamped || chunk.offset <= m_lastOffset)
        return;
    m_lastOffset = chunk.offset;
    if (m_spans.empty()) {
        Span first;
        first.offset = chunk.offset;
        first.firstStamp = first.startsAt = chunk.stamp;
        first.maxStamp = first.lastPicture = chunk.stamp;
        Extend(first, chunk);
        m_spans.push_back(first);
        return;
    }
    m_broke = m_broke || chunk.behindBreak;
    if (chunk.picture && m_spans.back().suspect)
        Settle(chunk);
    Span &span = m_spans.back();
    if (!chunk.picture) {
        // Sound and status go with the pictures around them; one stamped far
        // off their line is put on it.
        // A first picture alone is no line yet: its own stamp may be the damaged one.
        const bool line = span.pictures > 1 || m_spans.size() > 1;
        const __int128 off = Diff(chunk.stamp, span.lastPicture);
        if (line && (off < -kLongestPicturePeriodUs || off > kLongestPicturePeriodUs))
            Mend(chunk.offset, Shift(span, span.lastPicture));
        else
            Extend(span, chunk);
        return;
    }
    // Pictures lost at a break in the chain keep their time.
    const bool lostBetween = m_broke && chunk.stamp > span.lastPicture &&
                             Diff(chunk.stamp, span.lastPicture) <= kResyncAheadUs;
    m_broke = false;
    if (span.pictures == 0 || lostBetween || PictureInLine(span, chunk.stamp)) {
        Extend(span, chunk);
        return;
    }
    m_spans.push_back(SpanLeaving(span, chunk));
}

void CRecorderClock::NoteAcross(const ChainChunk &chunk)
{
    if (!chunk.stamped || chunk.offset <= m_lastOffset)
        return;
    if (m_spans.empty()) {
        Note(chunk);
        return;
    }
    // The pictures between kept the cadence: the span goes on.
    m_lastOffset = chunk.offset;
    Span &span = m_spans.back();
    span.suspect = false;
    span.maxStamp = std::max(span.maxStamp, chunk.stamp);
    if (chunk.picture) {
        span.lastPicture = chunk.stamp;
        ++span.pictures;
    }
}

int64_t CRecorderClock::Present(int64_t offset, int64_t stamp) const
{
    const auto mended = std::lower_bound(m_mended.begin(), m_mended.end(), offset,
                                         [](const Mended &m, int64_t o) { return m.offset < o; });
    if (mended != m_mended.end() && mended->offset == offset)
        return mended->presented;
    const Span *span = SpanAt(offset);
    return span ? Shift(*span, stamp) : stamp;
}

CKeyCadence::CKeyCadence(const std::vector<int64_t> &keyStamps)
{
    std::vector<int64_t> steps;
    for (size_t i = 1; i < keyStamps.size(); ++i) {
        const __int128 step = Diff(keyStamps[i], keyStamps[i - 1]);
        if (step > 0 && step <= INT64_MAX)
            steps.push_back(static_cast<int64_t>(step));
    }
    if (steps.empty())
        return;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    m_typical = *middle;
}

bool CKeyCadence::Off(int64_t before, int64_t after) const
{
    const __int128 step = Diff(after, before);
    if (step <= 0 || m_typical == 0)
        return true;
    // Recorders write a key frame every so many pictures: a step a little off
    // the middle one is a stamp's jitter, not a picture of difference.
    const __int128 off = step > m_typical ? step - m_typical : m_typical - step;
    return off * 32 > m_typical;
}

bool NoteClockAlongKeys(CRecordingChain &chain, CRecorderClock &clock,
                        const std::vector<ChainChunk> &keys)
{
    if (keys.empty())
        return true;
    std::vector<int64_t> stamps(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        stamps[i] = keys[i].stamp;
    const CKeyCadence cadence(stamps);
    // The groups to walk: those whose key stamps step off the cadence, and
    // the ones around, whose pictures give the period before the step and
    // tell a correction from one damaged key stamp.
    const size_t last = keys.size() - 1;
    std::vector<bool> walk(last, false);
    for (size_t i = 0; i < last; ++i) {
        if (!cadence.Off(keys[i].stamp, keys[i + 1].stamp))
            continue;
        walk[i] = true;
        if (i > 0)
            walk[i - 1] = true;
        if (i + 1 < last)
            walk[i + 1] = true;
    }
    // A group whose clock steps right behind its key chunk takes its period
    // from the group before it.
    if (last > 0 && chain.ClockStepsBehind(keys[last]))
        walk[last - 1] = true;
    for (size_t i = last; i-- > 1;) {
        if (walk[i] && !walk[i - 1] && chain.ClockStepsBehind(keys[i]))
            walk[i - 1] = true;
    }

    bool whole = true;
    ChainChunk chunk;
    for (size_t i = 0; i <= last; ++i) {
        if (i == 0 || walk[i - 1])
            clock.Note(keys[i]);
        else
            clock.NoteAcross(keys[i]);
        if (i == last || !walk[i])
            continue;
        // Walked on from the group before, the chain knows the recording's
        // last stamp before this key chunk, as a walk from the first does.
        if (i == 0)
            chain.Forget();
        else if (!walk[i - 1])
            chain.StartAt(keys[i].offset);
        int64_t at = keys[i].offset;
        while (at < keys[i + 1].offset && chain.Next(at, &chunk)) {
            clock.Note(chunk);
            at = chunk.offset + static_cast<int64_t>(chunk.size);
        }
        whole = whole && at == keys[i + 1].offset;
    }
    chain.Forget();
    return whole;
}
