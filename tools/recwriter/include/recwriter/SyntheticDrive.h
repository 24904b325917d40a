// A deterministic drive: position, speed, course, G-sensor and inputs as functions of time, so
// that a test can compute what a status record at a given stamp must show.
#pragma once

#include "recwriter/RecordingPlan.h"

#include <cstdint>

namespace recwriter
{

struct DriveSample {
    bool valid = true;     // GPS fix
    double lat = 0.0;      // degrees, south negative
    double lon = 0.0;      // degrees, west negative
    uint16_t speed100 = 0; // km/h x 100
    uint16_t course = 0;   // degrees 0..359
    int16_t gx = 0;        // G-sensor, 1/100 g
    int16_t gy = 0;
    int16_t gz = 100;
    uint8_t inputs = 0; // bit n = input n + 1
};

class SyntheticDrive
{
public:
    explicit SyntheticDrive(const RecordingPlan &plan);
    // The state at a stamp (microseconds) at or after the recording start.
    DriveSample At(int64_t stampUs) const;

    static constexpr int kGScale = 100; // G-sensor value standing for one g

private:
    int64_t m_startUs;
    double m_lat0;
    double m_lon0;
    int m_fixAfterMs;
};

} // namespace recwriter
