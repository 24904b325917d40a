// Layout of ".svr" record files: a 56-byte header, a key-frame index right
// behind it, and from 0x10000 frames behind 32-byte frame headers. Pure
// functions over bytes, so damaged input can be tested and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zosk
{

constexpr size_t kHeaderSize = 56;
constexpr uint32_t kMagic = 0x68686868;
constexpr int64_t kDataStart = 0x10000;
constexpr size_t kIndexEntrySize = 16;
constexpr uint32_t kMaxIndexEntries = 4092;
constexpr size_t kFrameHeaderSize = 32;
constexpr size_t kFrameBufferSize = 512000;
// Status data shorter than this carries no GPS block.
constexpr uint32_t kMinStatusLength = 24;

// Index states written by the recorder.
constexpr uint32_t kIndexStateUnusable = 0x55AA55AA;
constexpr uint32_t kIndexStateClosedA = 0xAA55AA55;
constexpr uint32_t kIndexStateClosedB = 0xAAAA5555;

enum FrameKind : uint32_t { kKindVideo = 1, kKindAudio = 2, kKindStatus = 3 };

} // namespace zosk

struct SvrFileHeader {
    uint32_t magic = 0;
    uint32_t formatWord1 = 0;
    uint32_t frameRate = 0;
    uint32_t formatWord2 = 0;
    uint32_t indexCount = 0;
    int64_t firstStamp = 0;
    int64_t lastStamp = 0;
    uint32_t indexState = 0;
};

struct SvrIndexEntry {
    uint32_t offset = 0; // file offset of a key frame's frame header
    int64_t stamp = 0;
};

struct SvrFrameHeader {
    uint32_t kind = 0;
    uint32_t keyFlag = 0;
    uint32_t payloadLength = 0; // length reported for the frame
    uint32_t storedLength = 0;  // data bytes behind the header
    int64_t stamp = 0;
};

// False when fewer than 56 bytes are given.
bool ParseSvrHeader(const uint8_t *p, size_t size, SvrFileHeader *out);

enum class SvrIndexUse { Unusable, Read };

// Whether the file may be opened, by its index state and entry count.
SvrIndexUse ClassifySvrIndexState(uint32_t state, uint32_t count);

// Entries to read for a header count (at most 4092).
uint32_t SvrIndexEntriesToRead(uint32_t count);

// Appends every complete 16-byte entry of the bytes given.
void ParseSvrIndex(const uint8_t *p, size_t size, std::vector<SvrIndexEntry> *out);

// False when fewer than 32 bytes are given.
bool ParseSvrFrameHeader(const uint8_t *p, size_t size, SvrFrameHeader *out);

// One coordinate from degrees, minutes and a fraction (1/3600 of a
// ten-millionth of a degree per unit).
double ParseSvrCoordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction);

struct SvrStatus {
    bool hasGps = false; // the data was long enough for a GPS block
    bool hasFix = false;
    int8_t speedUnit = 0;
    uint16_t speed = 0; // speed times 100
    uint16_t course = 0;
    double longitude = 0; // west negative
    double latitude = 0;  // south negative
};

// Decodes status data; length is the number of bytes actually available.
SvrStatus ParseSvrStatus(const uint8_t *p, size_t length);
