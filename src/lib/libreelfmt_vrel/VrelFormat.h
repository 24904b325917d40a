// Layout of ".h264" record files: a 592-byte header that names the device
// family, then from 0x10000 a stream of tagged chunks. Everything here is a
// pure function over bytes, so damaged input can be tested and fuzzed alone.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace vrel
{

constexpr size_t kHeaderSize = 592;
constexpr int64_t kDataStart = 0x10000;
constexpr size_t kVideoHeaderSize = 24;
constexpr size_t kAudioHeaderSize = 8;
// A key chunk's header with the first 48 bytes of its extension: enough for
// its stamp, lengths and back distance.
constexpr size_t kKeyProbeSize = kVideoHeaderSize + 48;
// Bytes a tag must have behind it in a buffer before it is taken.
constexpr size_t kTagWindow = 16;
// Header texts are cut to this many characters.
constexpr size_t kHeaderTextChars = 19;

} // namespace vrel

enum class VrelChunkKind { None, KeyFrame, DeltaFrame, Audio };

// Kind of the 32-bit tag at p (4 bytes): a channel character "0".."?" then
// "0ip" / "1ip" (video), or two such characters then "aa" (audio).
VrelChunkKind ClassifyVrelTag(const uint8_t *p);
inline bool IsVrelVideoTag(VrelChunkKind kind)
{
    return kind == VrelChunkKind::KeyFrame || kind == VrelChunkKind::DeltaFrame;
}

struct VrelChunkHeader {
    VrelChunkKind kind = VrelChunkKind::None;
    uint32_t videoLength = 0; // video chunks
    uint16_t extLength = 0;   // video chunks: status extension in front of the video data
    uint16_t audioLength = 0; // audio chunks
    int64_t stamp = 0;        // video chunks, microseconds
};

// Header bytes of a chunk kind (24 video, 8 audio, 0 none).
size_t GetVrelHeaderSize(VrelChunkKind kind);

// Parses the chunk header at p; false when p holds no tag or fewer than the
// kind's header bytes are available.
bool ParseVrelChunkHeader(const uint8_t *p, size_t available, VrelChunkHeader *out);

// Bytes behind the header (extension + video, or audio); 64-bit so that a
// hostile length cannot wrap the chunk size.
uint64_t GetVrelChunkLength(const VrelChunkHeader &header);
inline uint64_t GetVrelChunkSize(const VrelChunkHeader &header)
{
    return GetVrelHeaderSize(header.kind) + GetVrelChunkLength(header);
}

struct VrelFileHeader {
    SYSTEMTIME start = {};    // day of week and milliseconds 0
    uint32_t dataEnd = 0;     // absolute offset; 0: the data runs to the end of the file
    bool knownFamily = false; // one of the two device-family tags
    char texts[4][20] = {};   // terminal texts in slot order 0..3, NUL-terminated
};

// The device-family tag at header offset 80, letter case ignored.
bool IsVrelDeviceFamily(const uint8_t *tagField, size_t fieldSize);

// False when fewer than 592 bytes are given.
bool ParseVrelHeader(const uint8_t *p, size_t size, VrelFileHeader *out);

// Degrees, minutes and a fraction of a minute stored as the digits of a
// decimal fraction with the given digit count.
double ParseVrelCoordinate(int degrees, int minutes, uint32_t fraction, int32_t digits);

struct VrelStatus {
    bool hasFix = false;
    int8_t speedUnit = 0;
    uint16_t speed = 0; // speed times 100
    uint16_t course = 0;
    double longitude = 0; // west negative
    double latitude = 0;  // south negative
    bool hasGSensor = false;
    int8_t gx = 0, gy = 0, gz = 0;
    uint32_t backDistance = 0; // bytes back to the previous key chunk; 0 when not stored
};

// Decodes a video chunk's status extension. A part the extension does not
// hold whole is left out: no fix, no back distance, no G-sensor sample.
VrelStatus ParseVrelStatusExtension(const uint8_t *ext, size_t extLength);
