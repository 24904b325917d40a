// Byte layouts of the status data the record files carry.
#pragma once

#include "recwriter/RecordingPlan.h"
#include "recwriter/SyntheticDrive.h"

#include <cstdint>
#include <vector>

namespace recwriter
{

// Degrees, minutes and a fraction of seconds x 10^7, as the GPS sub-blocks store a coordinate.
struct DmsCoordinate {
    uint8_t degrees;
    uint8_t minutes;
    uint32_t fraction;
};
DmsCoordinate ToDms(double degrees);

// 20-byte GPS sub-block shared by the ".grec" offset/flag layouts and ".svr" status frames.
constexpr int kGpsSubBlockBytes = 20;
void PutGpsSubBlock(uint8_t *p, const DriveSample &d);

// The status chunk of a ".grec" file for one sample; the typed layout keeps only GPS in it.
std::vector<uint8_t> GrecStatusChunk(GrecStatusLayout layout, const DriveSample &d);
// The typed layout's G-sensor chunk.
std::vector<uint8_t> GrecSensorChunk(const DriveSample &d);
int GrecStatusType(GrecStatusLayout layout);

// 24-byte status data of a ".svr" status frame.
std::vector<uint8_t> SvrStatusData(const DriveSample &d);

// 48-byte status extension of a ".h264" video chunk.
constexpr int kH264ExtensionBytes = 48;
void PutH264Extension(uint8_t *p, const DriveSample &d, uint32_t backDistance);

} // namespace recwriter
