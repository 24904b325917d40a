/*
 * Decodes the fixed little-endian layouts of ".svr" files from byte buffers: the file header,
 * index entries, frame headers, and status data with its GPS block. Each parser reads fixed
 * offsets and skips the bytes between them. None of them touches the file, so the length checks
 * are the only guard against short input.
 */
#include "libreelfmt_zosk/ZoskFormat.h"

#include "lib/libreelfmt/GpsSubBlock.h"
#include "lib/libreelfmt/LittleEndian.h"

bool ParseSvrHeader(const uint8_t *p, size_t size, SvrFileHeader *out)
{
    if (!p || size < zosk::kHeaderSize)
        return false;
    SvrFileHeader header;
    // The magic is stored as read; no field is checked against expected values here.
    header.magic = ReadLE32(p);
    header.formatWord1 = ReadLE32(p + 4);
    header.frameRate = ReadLE32(p + 12);
    header.formatWord2 = ReadLE32(p + 20);
    header.indexCount = ReadLE32(p + 28);
    header.firstStamp = ReadStampLE(p + 32);
    header.lastStamp = ReadStampLE(p + 40);
    header.indexState = ReadLE32(p + 52);
    *out = header;
    return true;
}

SvrIndexUse ClassifySvrIndexState(uint32_t state, uint32_t count)
{
    if (state == zosk::kIndexStateUnusable)
        return SvrIndexUse::Unusable;
    // A closed state with no entries is refused; every other state, known or not, lets the index
    // be read.
    if ((state == zosk::kIndexStateClosedA || state == zosk::kIndexStateClosedB) && count == 0)
        return SvrIndexUse::Unusable;
    return SvrIndexUse::Read;
}

uint32_t SvrIndexEntriesToRead(uint32_t count)
{
    // For example a count of 5000 reads 4092 entries.
    return count < zosk::kMaxIndexEntries ? count : zosk::kMaxIndexEntries;
}

void ParseSvrIndex(const uint8_t *p, size_t size, std::vector<SvrIndexEntry> *out)
{
    // A trailing partial entry is dropped, so 40 bytes give two entries. Entries are appended to
    // what out already holds.
    for (size_t at = 0; at + zosk::kIndexEntrySize <= size; at += zosk::kIndexEntrySize) {
        SvrIndexEntry entry;
        entry.offset = ReadLE32(p + at);
        entry.stamp = ReadStampLE(p + at + 8);
        out->push_back(entry);
    }
}

bool ParseSvrFrameHeader(const uint8_t *p, size_t size, SvrFrameHeader *out)
{
    if (!p || size < zosk::kFrameHeaderSize)
        return false;
    SvrFrameHeader header;
    header.kind = ReadLE32(p);
    header.keyFlag = ReadLE32(p + 4);
    header.payloadLength = ReadLE32(p + 16);
    header.storedLength = ReadLE32(p + 20);
    header.stamp = ReadStampLE(p + 24);
    *out = header;
    return true;
}

double ParseSvrCoordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction)
{
    // The GPS block shared with other recorder families.
    return GpsBlockCoordinate(degrees, minutes, fraction);
}

SvrStatus ParseSvrStatus(const uint8_t *p, size_t length)
{
    SvrStatus status;
    if (!p || length < zosk::kMinStatusLength)
        return status;
    // The GPS block counts as present once the data is long enough, even without a fix, so speed
    // and unit are kept either way.
    status.hasGps = true;
    status.speedUnit = static_cast<int8_t>(p[1]);
    status.speed = ReadLE16(p + 2);
    // Only 'A' marks a fix; with any other byte the coordinates stay zero.
    if (p[0] != 'A')
        return status;
    status.latitude = ParseSvrCoordinate(p[4], p[5], ReadLE32(p + 8));
    status.longitude = ParseSvrCoordinate(p[6], p[7], ReadLE32(p + 12));
    // Positions off the earth are zeroed and reported without a fix.
    if (!IsOnEarth(status.latitude, status.longitude)) {
        status.latitude = status.longitude = 0;
        return status;
    }
    status.hasFix = true;
    // Any byte but 'N' (or 'E' below) makes the coordinate negative, that is south or west.
    if (p[18] != 'N')
        status.latitude = -status.latitude;
    if (p[19] != 'E')
        status.longitude = -status.longitude;
    uint16_t course = ReadLE16(p + 16);
    // Courses above 360 are taken as hundredths: 9050 becomes 90.
    if (course > 360)
        course = static_cast<uint16_t>(course / 100);
    status.course = course;
    return status;
}
