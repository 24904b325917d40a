#include "RecordingChain.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

constexpr size_t kScanWindow = 65536;
constexpr size_t kPeekWindow = 65536;
// Pictures further apart than this are not taken for one picture period.
constexpr int64_t kLongestPicturePeriodUs = 1000000;

// Stamps come from the file: differences are taken wide.
__int128 Diff(int64_t a, int64_t b)
{
    return static_cast<__int128>(a) - b;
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
    Forget();
}

void CRecordingChain::Forget()
{
    m_hasLast = false;
    m_scanFrom = -1;
    m_scanTo = -1;
    m_scanFound = false;
    m_broke = false;
    m_awaitKey = false;
    m_checkStep = false;
    m_hasPicture = false;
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
    if (chunk.stamped) {
        m_last = chunk;
        m_hasLast = true;
    }
}

bool CRecordingChain::FindResume(int64_t from, ChainChunk *out)
{
    if (m_scanFrom >= 0 && from >= m_scanFrom &&
        from <= (m_scanFound ? m_scanResult.offset : m_scanTo)) {
        if (m_scanFound)
            *out = m_scanResult;
        return m_scanFound;
    }
    m_scanFrom = from;
    m_scanFound = false;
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
    while (pos < limit) {
        const size_t n = m_file.ReadAt(pos, window.get(), kScanWindow + overlap);
        if (n == 0)
            break;
        const size_t span =
            static_cast<size_t>(std::min<int64_t>(std::min(n, kScanWindow), limit - pos));
        int64_t jumpTo = -1;
        for (size_t p = 0; p < span; ++p) {
            if (!m_format.IsTag(window.get() + p, n - p))
                continue;
            ChainChunk found;
            const int64_t at = pos + static_cast<int64_t>(p);
            if (!m_format.Parse(window.get() + p, n - p, at, &found) || !Fits(found, m_end) ||
                !Anchored(found))
                continue;
            if (!m_format.MayResumeAt(found)) {
                // A chunk stamped outside the recording tells already that
                // the chain behind the break is another's.
                if (found.stamped && m_hasLast && !ContinuesRecording(m_last, found)) {
                    m_scanTo = at;
                    return answer(false);
                }
                // Follow the chain from here to a chunk reading may go on at,
                // inside this window where it lies there.
                const int64_t next = at + static_cast<int64_t>(found.size);
                if (next - pos < static_cast<int64_t>(span)) {
                    p = static_cast<size_t>(next - pos) - 1;
                    continue;
                }
                jumpTo = next;
                break;
            }
            // The first such chunk decides: what follows a break either goes
            // on with this recording or is not this recording's.
            m_scanTo = at;
            m_scanFound = !m_hasLast || ContinuesRecording(m_last, found);
            m_scanResult = found;
            if (m_scanFound)
                *out = found;
            return answer(m_scanFound);
        }
        pos = jumpTo >= 0 ? jumpTo : pos + static_cast<int64_t>(span);
    }
    m_scanTo = limit;
    return answer(false);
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

bool CRecordingChain::ClockJumpsBehind(const ChainChunk &key) const
{
    constexpr int kMostChunks = 8;
    uint8_t bytes[64];
    const size_t want = std::min(m_format.HeaderBytes(), sizeof(bytes));
    ChainChunk chunk;
    int64_t at = key.offset;
    for (int i = 0; i <= kMostChunks && at < m_end; ++i) {
        const size_t n = m_file.ReadAt(at, bytes, want);
        if (n == 0 || !m_format.Parse(bytes, n, at, &chunk) || !Fits(chunk, m_end))
            return false;
        if (i > 0 && chunk.stamped && CRecorderClock::Jumps(key.stamp, chunk.stamp))
            return true;
        if (i > 0 && chunk.picture)
            return false;
        at += static_cast<int64_t>(chunk.size);
    }
    return false;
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

bool CRecorderClock::Jumps(int64_t before, int64_t after)
{
    const __int128 step = Diff(after, before);
    return step < -kJumpBackUs || step > kJumpAheadUs;
}

CRecorderClock::Span CRecorderClock::SpanLeaving(const Span &before, const ChainChunk &chunk)
{
    Span next;
    next.offset = chunk.offset;
    next.firstStamp = next.maxStamp = next.lastPicture = chunk.stamp;
    next.hasPicture = chunk.picture;
    next.period = before.period;
    next.suspect = true;
    // The recording's own time runs on one picture after the span before.
    const int64_t end = before.hasPicture ? before.lastPicture : before.maxStamp;
    next.startsAt = static_cast<int64_t>(static_cast<uint64_t>(Shift(before, end)) +
                                         static_cast<uint64_t>(before.period));
    return next;
}

void CRecorderClock::Note(const ChainChunk &chunk)
{
    if (!chunk.stamped)
        return;
    if (m_spans.empty() || chunk.offset < m_spans.back().offset) {
        if (!m_spans.empty())
            return; // notes come in chain order
        Span first;
        first.offset = chunk.offset;
        first.firstStamp = first.startsAt = first.maxStamp = chunk.stamp;
        first.lastPicture = chunk.stamp;
        first.hasPicture = chunk.picture;
        m_spans.push_back(first);
        return;
    }
    if (m_spans.back().suspect && chunk.offset > m_spans.back().offset) {
        m_spans.back().suspect = false;
        const Span before = m_spans[m_spans.size() - 2];
        const __int128 step = Diff(chunk.stamp, before.maxStamp);
        if (step >= -kJumpBackUs && step <= kLongestPicturePeriodUs) {
            // Back on the line before it: one damaged stamp, which takes
            // its place on that line, and the recording goes on there.
            Span &damaged = m_spans.back();
            damaged.startsAt = SpanLeaving(before, chunk).startsAt;
            Span on = before;
            on.offset = chunk.offset;
            on.firstStamp = chunk.stamp;
            on.startsAt = Shift(before, chunk.stamp);
            m_spans.push_back(on);
        }
    }
    Span &span = m_spans.back();
    if (Jumps(span.maxStamp, chunk.stamp)) {
        m_spans.push_back(SpanLeaving(span, chunk));
        return;
    }
    if (Diff(chunk.stamp, span.maxStamp) > kLongestPicturePeriodUs) {
        // A gap in the stamps: its time is kept unless it is one damaged stamp.
        Span gap = SpanLeaving(span, chunk);
        gap.startsAt = Shift(span, chunk.stamp);
        m_spans.push_back(gap);
        return;
    }
    span.maxStamp = std::max(span.maxStamp, chunk.stamp);
    if (!chunk.picture)
        return;
    if (span.hasPicture && chunk.stamp > span.lastPicture &&
        Diff(chunk.stamp, span.lastPicture) <= kLongestPicturePeriodUs)
        span.period = chunk.stamp - span.lastPicture;
    span.lastPicture = chunk.stamp;
    span.hasPicture = true;
}

int64_t CRecorderClock::Present(int64_t offset, int64_t stamp) const
{
    const Span *span = SpanAt(offset);
    return span ? Shift(*span, stamp) : stamp;
}

bool NoteClockAlongKeys(CRecordingChain &chain, CRecorderClock &clock,
                        const std::vector<ChainChunk> &keys)
{
    if (keys.empty())
        return true;
    // The groups to walk: those whose key chunks' stamps jump, the group
    // before each, whose pictures give the period before the jump, and the
    // one behind, whose pictures tell a jump from one damaged key stamp.
    const size_t last = keys.size() - 1;
    std::vector<bool> walk(last, false);
    for (size_t i = 0; i < last; ++i) {
        const __int128 step = static_cast<__int128>(keys[i + 1].stamp) - keys[i].stamp;
        if (step >= 0 && step <= CRecorderClock::kJumpAheadUs)
            continue;
        walk[i] = true;
        if (i > 0)
            walk[i - 1] = true;
        if (i + 1 < last)
            walk[i + 1] = true;
    }
    // A group whose clock jumps right behind its key chunk takes its period
    // from the group before it.
    if (last > 0 && chain.ClockJumpsBehind(keys[last]))
        walk[last - 1] = true;
    for (size_t i = last; i-- > 1;) {
        if (walk[i] && !walk[i - 1] && chain.ClockJumpsBehind(keys[i]))
            walk[i - 1] = true;
    }

    bool whole = true;
    ChainChunk chunk;
    for (size_t i = 0; i < last; ++i) {
        clock.Note(keys[i]);
        if (!walk[i])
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
