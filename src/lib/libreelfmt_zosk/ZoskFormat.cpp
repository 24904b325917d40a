#include "libreelfmt_zosk/ZoskFormat.h"

#include "libreelfmt_zosk/ZoskBytes.h"

#include <cmath>

bool ParseSvrHeader(const uint8_t *p, size_t size, SvrFileHeader *out)
{
    if (!p || size < zosk::kHeaderSize)
        return false;
    SvrFileHeader header;
    header.magic = zosk::ReadLe32(p);
    header.formatWord1 = zosk::ReadLe32(p + 4);
    header.frameRate = zosk::ReadLe32(p + 12);
    header.formatWord2 = zosk::ReadLe32(p + 20);
    header.indexCount = zosk::ReadLe32(p + 28);
    header.firstStamp = zosk::ReadLe64(p + 32);
    header.lastStamp = zosk::ReadLe64(p + 40);
    header.indexState = zosk::ReadLe32(p + 52);
    *out = header;
    return true;
}

SvrIndexUse ClassifySvrIndexState(uint32_t state, uint32_t count)
{
    if (state == zosk::kIndexStateUnusable)
        return SvrIndexUse::Unusable;
    if ((state == zosk::kIndexStateClosedA || state == zosk::kIndexStateClosedB) && count == 0)
        return SvrIndexUse::Unusable;
    return SvrIndexUse::Read;
}

uint32_t SvrIndexEntriesToRead(uint32_t count)
{
    return count < zosk::kMaxIndexEntries ? count : zosk::kMaxIndexEntries;
}

void ParseSvrIndex(const uint8_t *p, size_t size, std::vector<SvrIndexEntry> *out)
{
    for (size_t at = 0; at + zosk::kIndexEntrySize <= size; at += zosk::kIndexEntrySize) {
        SvrIndexEntry entry;
        entry.offset = zosk::ReadLe32(p + at);
        entry.stamp = zosk::ReadLe64(p + at + 8);
        out->push_back(entry);
    }
}

bool ParseSvrFrameHeader(const uint8_t *p, size_t size, SvrFrameHeader *out)
{
    if (!p || size < zosk::kFrameHeaderSize)
        return false;
    SvrFrameHeader header;
    header.kind = zosk::ReadLe32(p);
    header.keyFlag = zosk::ReadLe32(p + 4);
    header.payloadLength = zosk::ReadLe32(p + 16);
    header.storedLength = zosk::ReadLe32(p + 20);
    header.stamp = zosk::ReadLe64(p + 24);
    *out = header;
    return true;
}

double ParseSvrCoordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction)
{
    // In units of 10^-7 degree: the minutes as a part of a degree plus the
    // fraction, cut toward zero as the recorder's own software does.
    const double units = minutes / 60.0 * 10000000.0 + fraction / 3600.0;
    return degrees + std::trunc(units) * 1e-7;
}

SvrStatus ParseSvrStatus(const uint8_t *p, size_t length)
{
    SvrStatus status;
    if (!p || length < zosk::kMinStatusLength)
        return status;
    status.hasGps = true;
    status.speedUnit = static_cast<int8_t>(p[1]);
    status.speed = zosk::ReadLe16(p + 2);
    if (p[0] != 'A')
        return status;
    status.hasFix = true;
    status.latitude = ParseSvrCoordinate(p[4], p[5], zosk::ReadLe32(p + 8));
    status.longitude = ParseSvrCoordinate(p[6], p[7], zosk::ReadLe32(p + 12));
    if (p[18] != 'N')
        status.latitude = -status.latitude;
    if (p[19] != 'E')
        status.longitude = -status.longitude;
    uint16_t course = zosk::ReadLe16(p + 16);
    if (course > 360)
        course = static_cast<uint16_t>(course / 100);
    status.course = course;
    return status;
}
