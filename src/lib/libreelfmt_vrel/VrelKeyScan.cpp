/*
 * Finds key chunks in a ".h264" file by searching its bytes, and parses chunk headers for the
 * chain walk. Both searches confirm a tag with ReadVrelKeyProbe. A failed probe ends a forward
 * search but is skipped by a backward one. Forward hops over other chunks by their size; backward
 * steps tag by tag through windows from the end toward 0x10000.
 */
#include "libreelfmt_vrel/VrelKeyScan.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr size_t kForwardWindow = 65536;
constexpr size_t kBackwardWindow = 32768;
// Kept from one window to the next so that a header across the border is
// seen whole: one byte less than a video chunk header.
constexpr size_t kOverlap = vrel::kVideoHeaderSize - 1;

} // namespace

bool ReadVrelKeyProbe(const CBinaryFile &file, int64_t offset, VrelKeyChunk *out)
{
    uint8_t probe[vrel::kKeyProbeSize] = {};
    const size_t n = file.ReadAt(offset, probe, sizeof(probe));
    VrelChunkHeader header;
    if (!ParseVrelChunkHeader(probe, n, &header) || header.kind != VrelChunkKind::KeyFrame)
        return false;
    // ParseVrelChunkHeader succeeded, so n is at least 24 and the subtraction cannot wrap; an
    // extension longer than the 48 probe bytes is cut, and its later parts are left out.
    const size_t extAvailable = std::min<size_t>(header.extLength, n - vrel::kVideoHeaderSize);
    const VrelStatus status =
        ParseVrelStatusExtension(probe + vrel::kVideoHeaderSize, extAvailable);
    out->offset = offset;
    out->header = header;
    out->backDistance = status.backDistance;
    return true;
}

bool FindVrelKeyForward(const CBinaryFile &file, int64_t offset, VrelKeyChunk *out)
{
    // Not cleared first: only the bytes read are looked at.
    const size_t capacity = kForwardWindow;
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    int64_t windowStart = offset;
    for (;;) {
        const size_t n = file.ReadAt(windowStart, buffer.get(), capacity);
        if (n < vrel::kTagWindow)
            return false;
        size_t p = 0;
        bool jumped = false;
        // A tag is taken only with 16 bytes behind it in the window, so a tag among the last 15
        // bytes waits for the next window.
        while (p + vrel::kTagWindow <= n) {
            const VrelChunkKind kind = ClassifyVrelTag(buffer.get() + p);
            if (kind == VrelChunkKind::None) {
                ++p;
                continue;
            }
            const int64_t chunkOffset = windowStart + static_cast<int64_t>(p);
            if (kind == VrelChunkKind::KeyFrame) {
                if (ReadVrelKeyProbe(file, chunkOffset, out))
                    return true;
                return false; // a key header cut off by the end of the file
            }
            VrelChunkHeader header;
            uint8_t headerBytes[vrel::kVideoHeaderSize] = {};
            const size_t got = file.ReadAt(chunkOffset, headerBytes, sizeof(headerBytes));
            if (!ParseVrelChunkHeader(headerBytes, got, &header))
                return false;
            const uint64_t next = static_cast<uint64_t>(chunkOffset) + GetVrelChunkSize(header);
            // A chunk that reaches the end of the file leaves nothing behind it to search.
            if (next >= static_cast<uint64_t>(file.Size()))
                return false;
            const uint64_t inWindow = next - static_cast<uint64_t>(windowStart);
            if (inWindow + vrel::kTagWindow <= n) {
                p = static_cast<size_t>(inWindow);
                continue;
            }
            // The next chunk lies beyond this window's usable bytes, so reading restarts right at
            // it.
            windowStart = static_cast<int64_t>(next);
            jumped = true;
            break;
        }
        if (jumped)
            continue;
        if (n < capacity)
            return false; // the end of the file, no key frame behind it
        // Backs off 15 bytes so the positions not taken here start the next window; e.g. a full
        // window at 0x10000 leads to 0x1FFF1.
        windowStart += static_cast<int64_t>(n - (vrel::kTagWindow - 1));
    }
}

bool FindVrelKeyBackward(const CBinaryFile &file, int64_t offset, VrelKeyChunk *out)
{
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kBackwardWindow + kOverlap);
    int64_t windowEnd = std::min(offset, file.Size());
    bool first = true;
    while (windowEnd > vrel::kDataStart) {
        const int64_t windowStart =
            std::max<int64_t>(vrel::kDataStart, windowEnd - static_cast<int64_t>(kBackwardWindow));
        // Later windows also read the 23 bytes behind windowEnd, so tags starting in this window's
        // last 3 bytes have all 4 bytes read.
        const size_t want = static_cast<size_t>(windowEnd - windowStart) + (first ? 0 : kOverlap);
        const size_t n = file.ReadAt(windowStart, buffer.get(), want);
        // Goes from n-4 down to 0, so the first probe that succeeds is the key chunk nearest
        // before windowEnd.
        for (size_t p = n >= 4 ? n - 4 + 1 : 0; p-- > 0;) {
            if (ClassifyVrelTag(buffer.get() + p) != VrelChunkKind::KeyFrame)
                continue;
            if (ReadVrelKeyProbe(file, windowStart + static_cast<int64_t>(p), out))
                return true;
        }
        windowEnd = windowStart;
        first = false;
    }
    return false;
}

bool VrelChainFormat::Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const
{
    VrelChunkHeader header;
    if (!ParseVrelChunkHeader(p, n, &header))
        return false;
    out->offset = offset;
    out->size = GetVrelChunkSize(header);
    out->picture = IsVrelVideoTag(header.kind);
    out->key = header.kind == VrelChunkKind::KeyFrame;
    out->stamped = out->picture; // sound carries no stamp of its own
    out->stamp = header.stamp;
    out->stream = p[0];
    // Video headers carry a little-endian 32-bit number at byte 4; audio chunks get -1.
    out->number = out->picture ? int64_t{ReadLE32(p + 4)} : -1;
    return true;
}

bool VrelChainFormat::IsTag(const uint8_t *p, size_t n) const
{
    // Only the 4 tag bytes are looked at, whatever the kind's header size.
    return n >= 4 && ClassifyVrelTag(p) != VrelChunkKind::None;
}
