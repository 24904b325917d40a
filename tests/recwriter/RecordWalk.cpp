/*
 * Reads a recorded file into memory and walks its chunk sequence by the rules of one of three
 * layouts, filling a Walk with the chunks, their stamps, back distances and payloads, and any
 * key-frame index. Each walker stops at the first header it cannot read or that runs past the data
 * end, and keeps what it parsed so far. complete is set only when the last chunk ends exactly at
 * the data end, so a cut or damaged file shows as complete == false.
 */
#include "RecordWalk.h"

#include "LittleEndian.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace walk
{

// A file that cannot be opened gives an empty vector, which each walker then rejects through its
// size check. istreambuf_iterator copies every byte without skipping whitespace.
std::vector<uint8_t> ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Walk WalkGrec(const std::filesystem::path &path)
{
    Walk w;
    w.file = ReadAll(path);
    const auto &f = w.file;
    // A file shorter than the 512-byte header gives an empty walk with complete false.
    if (f.size() < 512)
        return w;
    const uint64_t indexOffset = GetLe32(&f[68]);
    // The value at 68 is the index offset and also where chunk data ends. Zero means the chunks
    // run to the end of the file.
    const uint64_t end = indexOffset ? indexOffset : f.size();
    // Chunk data starts 512 bytes in, plus the extra length stored at 72.
    uint64_t pos = 512 + GetLe32(&f[72]);
    while (pos + 16 <= end) {
        const uint8_t *h = &f[pos];
        // The first header byte is the channel. A value above 0x3F ends the walk.
        if (h[0] > 0x3F)
            return w;
        const bool video = !std::memcmp(h + 1, "0dc", 3) || !std::memcmp(h + 1, "1dc", 3);
        // Video headers are 32 bytes, with the back distance at 12 and the stamp at 16. Audio and
        // status headers are 16 bytes, with the stamp at 8.
        const uint64_t headerSize = video ? 32 : 16;
        const uint32_t length = GetLe32(h + 4);
        // A chunk whose payload would run past the data end stops the walk before anything is
        // copied.
        if (pos + headerSize + length > end)
            return w;
        Chunk c;
        c.offset = pos;
        if (!std::memcmp(h + 1, "0dc", 3))
            c.kind = Kind::Key;
        else if (!std::memcmp(h + 1, "1dc", 3))
            c.kind = Kind::Delta;
        else if (!std::memcmp(h + 1, "2dc", 3) || !std::memcmp(h + 1, "1wb", 3))
            c.kind = Kind::Audio;
        else if (!std::memcmp(h + 1, "9dc", 3))
            c.kind = Kind::Status;
        else
            return w;
        c.stamp = static_cast<int64_t>(video ? GetLe64(h + 16) : GetLe64(h + 8));
        c.backDistance = video ? GetLe32(h + 12) : 0;
        c.data.assign(h + headerSize, h + headerSize + length);
        w.chunks.push_back(std::move(c));
        pos += headerSize + length;
    }
    w.complete = pos == end;
    // The index is read only when its marker sits at the index offset. Entries are 64 bytes from
    // indexOffset + 8, with the chunk offset at +4 and the stamp at +8, and a partial entry at the
    // end is ignored.
    if (indexOffset && indexOffset + 8 <= f.size() && GetLe32(&f[indexOffset]) == 0x08070620) {
        for (uint64_t e = indexOffset + 8; e + 64 <= f.size(); e += 64)
            w.index.push_back({GetLe32(&f[e + 4]), static_cast<int64_t>(GetLe64(&f[e + 8]))});
    }
    return w;
}

Walk WalkH264(const std::filesystem::path &path)
{
    Walk w;
    w.file = ReadAll(path);
    const auto &f = w.file;
    if (f.size() < 65536)
        return w;
    // The value at 68 again marks the data end, and zero means the end of the file. Chunks start
    // at 65536.
    const uint64_t end = GetLe32(&f[68]) ? GetLe32(&f[68]) : f.size();
    uint64_t pos = 65536;
    while (pos + 8 <= end) {
        const uint8_t *h = &f[pos];
        Chunk c;
        c.offset = pos;
        // A video header is 24 bytes: a channel byte in 0x30 to 0x3F, "0ip" for a key frame or
        // "1ip" for a delta, the payload length at 8, the extension length at 12 and the stamp at
        // 16. The extension comes next, then the payload.
        if ((h[0] & 0xF0) == 0x30 &&
            (!std::memcmp(h + 1, "0ip", 3) || !std::memcmp(h + 1, "1ip", 3))) {
            if (pos + 24 > end)
                return w;
            c.kind = h[1] == '0' ? Kind::Key : Kind::Delta;
            const uint32_t length = GetLe32(h + 8);
            const uint16_t extension = GetLe16(h + 12);
            if (pos + 24 + extension + length > end)
                return w;
            c.stamp = static_cast<int64_t>(GetLe64(h + 16));
            c.extension.assign(h + 24, h + 24 + extension);
            c.data.assign(h + 24 + extension, h + 24 + extension + length);
            // The back distance is read from bytes 32 to 35 of the extension, only when the
            // extension is at least 36 bytes long. Otherwise it stays 0.
            if (extension >= 36)
                c.backDistance = GetLe32(h + 24 + 32);
            pos += 24 + extension + length;
        } else if (h[0] >= '0' && h[0] <= '?' && h[1] >= '0' && h[1] <= '?' && h[2] == 'a' &&
                   h[3] == 'a') {
            const uint16_t length = GetLe16(h + 4);
            if (pos + 8 + length > end)
                return w;
            c.kind = Kind::Audio;
            c.data.assign(h + 8, h + 8 + length);
            pos += 8 + length;
        } else {
            return w;
        }
        w.chunks.push_back(std::move(c));
    }
    w.complete = pos == end;
    return w;
}

Walk WalkSvr(const std::filesystem::path &path)
{
    Walk w;
    w.file = ReadAll(path);
    const auto &f = w.file;
    // Needs the full 65536-byte header and the magic value at 0.
    if (f.size() < 65536 || GetLe32(&f[0]) != 0x68686868)
        return w;
    const uint32_t count = GetLe32(&f[28]);
    // The entry count is at 28, with 16-byte entries from 56. The cap of 4092 keeps the last entry
    // at or below 56 + 16 * 4092 = 65528, inside the header.
    for (uint32_t i = 0; i < count && i < 4092; ++i) {
        const uint8_t *e = &f[56 + 16 * i];
        w.index.push_back({GetLe32(e), static_cast<int64_t>(GetLe64(e + 8))});
    }
    uint64_t pos = 65536;
    while (pos + 32 <= f.size()) {
        const uint8_t *h = &f[pos];
        // The walk moves on by the stored size at 20, while the payload is the length at 16, so
        // each chunk may have padding after its payload.
        const uint32_t stored = GetLe32(h + 20);
        if (pos + 32 + stored > f.size())
            return w;
        Chunk c;
        c.offset = pos;
        switch (GetLe32(h)) {
        case 1:
            // Type 1 is video, and a non-zero word at 4 marks a key frame.
            c.kind = GetLe32(h + 4) ? Kind::Key : Kind::Delta;
            break;
        case 2:
            c.kind = Kind::Audio;
            break;
        case 3:
            c.kind = Kind::Status;
            break;
        default:
            return w;
        }
        c.stamp = static_cast<int64_t>(GetLe64(h + 24));
        c.data.assign(h + 32, h + 32 + GetLe32(h + 16));
        w.chunks.push_back(std::move(c));
        pos += 32 + stored;
    }
    // Here the data end is the end of the file, because this layout has no trailing index offset.
    w.complete = pos == f.size();
    return w;
}

} // namespace walk
