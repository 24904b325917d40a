/*
 * Builds grec test files byte by byte. AddVideo and AddChunk queue chunks, and Build lays out a
 * fixed header, then the chunks in order, then an optional key-frame index. Build records each
 * chunk's offset and the key offsets, so tests can check a reader against where things were
 * written. Video payloads carry their frame number in their first bytes.
 */
#include "GrecBuilder.h"

#include "LittleEndian.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace
{
// Room for size bytes at at, growing the buffer as needed.
uint8_t *Room(std::vector<uint8_t> &out, size_t at, size_t size)
{
    // The buffer only grows, and bytes beyond at+size stay as they are.
    if (out.size() < at + size)
        out.resize(at + size);
    return out.data() + at;
}
} // namespace

void PutLE16(std::vector<uint8_t> &out, size_t at, uint16_t value)
{
    PutLe16(Room(out, at, 2), value);
}

void PutLE32(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    PutLe32(Room(out, at, 4), value);
}

void PutLE64(std::vector<uint8_t> &out, size_t at, uint64_t value)
{
    PutLe64(Room(out, at, 8), value);
}

bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> VideoPayload(uint32_t frameNumber, size_t size)
{
    std::vector<uint8_t> data(size, 0xEE);
    // The frame number goes little-endian into up to four leading bytes. A shorter payload keeps
    // only its low bytes, and the rest is 0xEE filler.
    for (size_t i = 0; i < 4 && i < size; ++i)
        data[i] = (frameNumber >> (8 * i)) & 0xFF;
    return data;
}

uint32_t FrameNumberOf(const uint8_t *data)
{
    return GetLe32(data);
}

void GrecBuilder::AddVideo(int count, int64_t firstStamp, int64_t frameUs, int keyInterval,
                           size_t payloadSize)
{
    for (int n = 0; n < count; ++n) {
        // Frame 0 and every keyInterval-th frame after it are keys: an interval of 3 gives Key,
        // Delta, Delta, Key.
        GrecChunk::Kind kind = (n % keyInterval) == 0 ? GrecChunk::Key : GrecChunk::Delta;
        AddChunk(kind, firstStamp + n * frameUs, VideoPayload(uint32_t(n), payloadSize));
    }
}

void GrecBuilder::AddChunk(GrecChunk::Kind kind, int64_t stamp, std::vector<uint8_t> data)
{
    GrecChunk chunk;
    chunk.kind = kind;
    chunk.stamp = stamp;
    chunk.data = std::move(data);
    chunks.push_back(std::move(chunk));
}

std::vector<uint8_t> GrecBuilder::Build()
{
    // The first chunk starts right after this zeroed header, at 512 + dataStart.
    std::vector<uint8_t> out(512 + dataStart, 0);
    PutLE32(out, 0, 0x12345678);
    auto putText = [&](size_t at, const std::string &text) {
        // Each text is cut to 19 bytes, so the zero fill behind it ends it.
        std::memcpy(out.data() + at, text.data(), std::min<size_t>(text.size(), 19));
    };
    putText(4, texts[0]);
    putText(132, texts[1]);
    putText(152, texts[2]);
    putText(112, texts[3]);
    std::memcpy(out.data() + 37, start, 6);
    PutLE32(out, 72, dataStart);
    PutLE32(out, 180, uint32_t(audioType));
    PutLE32(out, 184, uint32_t(statusType));
    PutLE32(out, 188, uint32_t(audioChannels));
    PutLE32(out, 192, uint32_t(audioRate));
    PutLE32(out, 196, uint32_t(audioBits));

    keyOffsets.clear();
    int64_t previousKey = -1;
    for (GrecChunk &chunk : chunks) {
        size_t at = out.size();
        chunk.offset = int64_t(at);
        static const char *const kTags[] = {"0dc", "1dc", "2dc", "1wb", "9dc"};
        bool video = chunk.kind == GrecChunk::Key || chunk.kind == GrecChunk::Delta;
        // Video headers are 32 bytes with the stamp at 16, and other headers are 16 bytes with the
        // stamp at 8. The size at 4 counts only the payload.
        size_t header = video ? 32 : 16;
        out.resize(at + header, 0);
        out[at] = chunk.channel;
        std::memcpy(out.data() + at + 1, kTags[chunk.kind], 3);
        PutLE32(out, at + 4, uint32_t(chunk.data.size()));
        if (video) {
            if (chunk.kind == GrecChunk::Key) {
                // Each key stores its distance back to the previous key, and the first key stores
                // 0: keys at 600 and 900 give 300.
                PutLE32(out, at + 12, previousKey < 0 ? 0 : uint32_t(int64_t(at) - previousKey));
                previousKey = int64_t(at);
                keyOffsets.push_back(int64_t(at));
            }
            PutLE64(out, at + 16, uint64_t(chunk.stamp));
        } else {
            PutLE64(out, at + 8, uint64_t(chunk.stamp));
        }
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }

    if (index != Index::None) {
        size_t at = out.size();
        PutLE32(out, 68, uint32_t(at));
        // Header field 68 points here. BadMagic writes another magic value, and Empty writes this
        // header with no entries.
        PutLE32(out, at, index == Index::BadMagic ? 0x08070621 : 0x08070620);
        PutLE32(out, at + 4, 0);
        if (index != Index::Empty) {
            for (const GrecChunk &chunk : chunks) {
                if (chunk.kind != GrecChunk::Key)
                    continue;
                size_t e = out.size();
                // Each key gets one 64-byte entry, with its offset at 4, its stamp at 8 and the
                // rest zero.
                out.resize(e + 64, 0);
                PutLE32(out, e + 4, uint32_t(chunk.offset));
                PutLE64(out, e + 8, uint64_t(chunk.stamp));
            }
        }
    }
    return out;
}

bool GrecBuilder::WriteTo(const std::string &path)
{
    return WriteFileBytes(path, Build());
}

std::string GrecName(int year, int month, int day, int hour, int minute, int second, int channel,
                     char alarm, char rate)
{
    char name[128];
    // Channels above 9 take two digits in the name, and the others take one.
    if (channel > 9)
        std::snprintf(name, sizeof name, "NN-%02d%02d%02d-%02d%02d%02d-000000-00%c%c0%02d00.grec",
                      year % 100, month, day, hour, minute, second, rate, alarm, channel);
    else
        std::snprintf(name, sizeof name, "NN-%02d%02d%02d-%02d%02d%02d-000000-00%c%c0%d00.grec",
                      year % 100, month, day, hour, minute, second, rate, alarm, channel);
    return name;
}
