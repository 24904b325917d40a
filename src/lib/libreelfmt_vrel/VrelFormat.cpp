/*
 * Decodes the on-disk structures of the record files: the fixed-size file header, the four-byte
 * chunk tags with their kind-specific headers and payload lengths, and the status extension of
 * video chunks with its GPS and acceleration values. Offsets are fixed and fields are
 * little-endian; the parsers that take a length check it before reading.
 */
#include "libreelfmt_vrel/VrelFormat.h"

#include "lib/libreelfmt/GpsSubBlock.h"
#include "lib/libreelfmt/LittleEndian.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

bool IsChannelChar(uint8_t c)
{
    return c >= 0x30 && c <= 0x3F;
}

// Copies a NUL-terminated header text of at most 19 characters.
void CopyHeaderText(const uint8_t *p, char (&out)[20])
{
    size_t n = 0;
    while (n < vrel::kHeaderTextChars && p[n] != 0)
        ++n;
    std::memcpy(out, p, n);
    out[n] = '\0';
}

} // namespace

// A tag is four bytes: a channel character from '0' to '?', then "0ip" for a key frame, "1ip" for
// a delta frame, or a second channel character and "aa" for audio; the caller must supply four
// readable bytes.
VrelChunkKind ClassifyVrelTag(const uint8_t *p)
{
    if (!IsChannelChar(p[0]))
        return VrelChunkKind::None;
    if (p[2] == 'i' && p[3] == 'p') {
        if (p[1] == '0')
            return VrelChunkKind::KeyFrame;
        if (p[1] == '1')
            return VrelChunkKind::DeltaFrame;
        return VrelChunkKind::None;
    }
    if (IsChannelChar(p[1]) && p[2] == 'a' && p[3] == 'a')
        return VrelChunkKind::Audio;
    return VrelChunkKind::None;
}

size_t GetVrelHeaderSize(VrelChunkKind kind)
{
    switch (kind) {
    case VrelChunkKind::KeyFrame:
    case VrelChunkKind::DeltaFrame:
        return vrel::kVideoHeaderSize;
    case VrelChunkKind::Audio:
        return vrel::kAudioHeaderSize;
    case VrelChunkKind::None:
        break;
    }
    return 0;
}

bool ParseVrelChunkHeader(const uint8_t *p, size_t available, VrelChunkHeader *out)
{
    // Four bytes are needed to classify the tag, and then the whole kind-specific header; a buffer
    // that ends inside a header fails rather than being read past.
    if (available < 4)
        return false;
    VrelChunkHeader header;
    header.kind = ClassifyVrelTag(p);
    const size_t headerSize = GetVrelHeaderSize(header.kind);
    if (headerSize == 0 || available < headerSize)
        return false;
    if (IsVrelVideoTag(header.kind)) {
        header.videoLength = ReadLE32(p + 8);
        header.extLength = ReadLE16(p + 12);
        header.stamp = ReadStampLE(p + 16);
    } else {
        header.audioLength = ReadLE16(p + 4);
    }
    *out = header;
    return true;
}

uint64_t GetVrelChunkLength(const VrelChunkHeader &header)
{
    // The video payload is the extension plus the picture data: extLength 44 and videoLength 1000
    // give 1044; audio has no extension.
    if (IsVrelVideoTag(header.kind))
        return static_cast<uint64_t>(header.extLength) + header.videoLength;
    if (header.kind == VrelChunkKind::Audio)
        return header.audioLength;
    return 0;
}

bool IsVrelDeviceFamily(const uint8_t *tagField, size_t fieldSize)
{
    static const char *const kFamilies[] = {"JXB_DVR_10XX", "IPC_350_62XX"};
    const size_t length = strnlen(reinterpret_cast<const char *>(tagField), fieldSize);
    if (length == fieldSize)
        return false; // not terminated inside the header
    for (const char *family : kFamilies) {
        if (length == std::strlen(family) &&
            strncasecmp(reinterpret_cast<const char *>(tagField), family, length) == 0)
            return true;
    }
    return false;
}

bool ParseVrelHeader(const uint8_t *p, size_t size, VrelFileHeader *out)
{
    if (!p || size < vrel::kHeaderSize)
        return false;
    VrelFileHeader header;
    // The start time is six single bytes, with the year byte added to 2000; the data end is a
    // 32-bit offset.
    header.start.wYear = static_cast<WORD>(2000 + p[37]);
    header.start.wMonth = p[38];
    header.start.wDay = p[39];
    header.start.wHour = p[40];
    header.start.wMinute = p[41];
    header.start.wSecond = p[42];
    header.dataEnd = ReadLE32(p + 68);
    header.knownFamily = IsVrelDeviceFamily(p + 80, vrel::kHeaderSize - 80);
    // The four texts are copied from fixed offsets in this order, not in file order; each stops at
    // a NUL or after 19 characters.
    CopyHeaderText(p + 372, header.texts[0]);
    CopyHeaderText(p + 532, header.texts[1]);
    CopyHeaderText(p + 512, header.texts[2]);
    CopyHeaderText(p + 388, header.texts[3]);
    *out = header;
    return true;
}

double ParseVrelCoordinate(int degrees, int minutes, uint32_t fraction, int32_t digits)
{
    // The recorder stores the fraction as the digits behind "0."; reading the
    // same text back keeps its rounding (and its quirks for odd digit counts).
    char text[32];
    const int value = static_cast<int>(fraction);
    // With degrees 31, minutes 12 and fraction 345 at 4 digits, the text is "0.0345", so the
    // result is 31 + 12.0345 / 60 = 31.200575; with any other digit count, 345 reads as 0.345.
    switch (digits) {
    case 4:
        std::snprintf(text, sizeof(text), "0.%04d", value);
        break;
    case 5:
        std::snprintf(text, sizeof(text), "0.%05d", value);
        break;
    case 6:
        std::snprintf(text, sizeof(text), "0.%06d", value);
        break;
    default:
        std::snprintf(text, sizeof(text), "0.%d", value);
        break;
    }
    const double f = std::strtod(text, nullptr);
    return degrees + (minutes + f) / 60.0;
}

VrelStatus ParseVrelStatusExtension(const uint8_t *ext, size_t extLength)
{
    // Each part is read only when the extension holds it whole.
    constexpr size_t kGpsEnd = 29, kBackDistanceEnd = 36, kGSensorEnd = 44;
    VrelStatus status;
    if (!ext)
        return status;
    uint8_t b[kGSensorEnd] = {};
    // Copying into a zeroed 44-byte buffer keeps the fixed-offset reads below within bounds for a
    // short extension, with zeros where the extension ends.
    std::memcpy(b, ext, std::min(extLength, sizeof(b)));

    if (extLength >= kBackDistanceEnd)
        status.backDistance = ReadLE32(b + 32);
    // A fix requires all 29 GPS bytes and the letter 'A' at +8; the hemisphere letters 'S' and 'W'
    // negate, and a position off the globe clears the fix and both coordinates.
    if (extLength >= kGpsEnd && b[8] == 'A') {
        status.hasFix = true;
        status.speedUnit = static_cast<int8_t>(b[9]);
        status.speed = ReadLE16(b + 10);
        status.course = ReadLE16(b + 24);
        // The digit count is one byte in the field at +28.
        const int32_t digits = b[28];
        status.latitude = ParseVrelCoordinate(b[12], b[13], ReadLE32(b + 16), digits);
        status.longitude = ParseVrelCoordinate(b[14], b[15], ReadLE32(b + 20), digits);
        if (b[26] == 'S')
            status.latitude = -status.latitude;
        if (b[27] == 'W')
            status.longitude = -status.longitude;
        if (!IsOnEarth(status.latitude, status.longitude)) {
            status.hasFix = false;
            status.latitude = status.longitude = 0;
        }
    }
    // The acceleration triple counts only when all 44 bytes are there and the flag byte at +43 is
    // nonzero; each axis is a signed byte.
    if (extLength >= kGSensorEnd && b[43] != 0) {
        status.hasGSensor = true;
        status.gx = static_cast<int8_t>(b[40]);
        status.gy = static_cast<int8_t>(b[41]);
        status.gz = static_cast<int8_t>(b[42]);
    }
    return status;
}
