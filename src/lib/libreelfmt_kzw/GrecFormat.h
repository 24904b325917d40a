// Layout constants of ".grec" record files and the chunk-tag test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace grec
{

constexpr uint32_t kFileMagic = 0x12345678;
constexpr uint32_t kIndexMagic = 0x08070620;
constexpr size_t kHeaderSize = 200;
constexpr int64_t kDataBase = 512; // the header's data start counts from here
constexpr size_t kIndexEntrySize = 64;
constexpr size_t kVideoHeaderSize = 32;
constexpr size_t kOtherHeaderSize = 16;
constexpr size_t kTagSize = 4;
constexpr size_t kMinChunkBytes = 8; // tag and data length

// Header field offsets.
constexpr size_t kHdrText0 = 4;
constexpr size_t kHdrStart = 37;
constexpr size_t kHdrIndexOffset = 68;
constexpr size_t kHdrDataStart = 72;
constexpr size_t kHdrText3 = 112;
constexpr size_t kHdrText1 = 132;
constexpr size_t kHdrText2 = 152;
constexpr size_t kHdrAudioType = 180;
constexpr size_t kHdrStatusType = 184;
constexpr size_t kHdrAudioChannels = 188;
constexpr size_t kHdrAudioRate = 192;
constexpr size_t kHdrAudioBits = 196;

// Chunk header field offsets.
constexpr size_t kChunkLength = 4;
constexpr size_t kVideoBackDistance = 12;
constexpr size_t kVideoStamp = 16;
constexpr size_t kOtherStamp = 8;

// Index entry field offsets.
constexpr size_t kEntryOffset = 4;
constexpr size_t kEntryStamp = 8;

enum class ChunkKind { None, VideoKey, VideoDelta, Audio, Status };

// The chunk a 4-byte tag stands for: a channel byte 0x00..0x3F followed by
// "0dc", "1dc", "2dc", "1wb" or "9dc".
inline ChunkKind ClassifyTag(const uint8_t *p)
{
    if (p[0] > 0x3F)
        return ChunkKind::None;
    if (p[2] == 'd' && p[3] == 'c') {
        switch (p[1]) {
        case '0':
            return ChunkKind::VideoKey;
        case '1':
            return ChunkKind::VideoDelta;
        case '2':
            return ChunkKind::Audio;
        case '9':
            return ChunkKind::Status;
        default:
            return ChunkKind::None;
        }
    }
    if (p[1] == '1' && p[2] == 'w' && p[3] == 'b')
        return ChunkKind::Audio;
    return ChunkKind::None;
}

inline bool IsVideoKind(ChunkKind kind)
{
    return kind == ChunkKind::VideoKey || kind == ChunkKind::VideoDelta;
}

inline size_t HeaderSizeOf(ChunkKind kind)
{
    return IsVideoKind(kind) ? kVideoHeaderSize : kOtherHeaderSize;
}

} // namespace grec
