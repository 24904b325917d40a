/*
 * Computes a synthetic drive that depends only on the stamp. Time since the plan's start, clamped
 * at zero, sets a speed and a course that move as sine waves. Integrating those from the plan's
 * origin gives latitude and longitude. Speed, course, three g values and eight input bits come
 * from the same time, and the fix turns valid once the plan's fix delay has passed.
 */
#include "recwriter/SyntheticDrive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace recwriter
{
namespace
{

constexpr double kMetresPerDegree = 111320.0;
constexpr double kStepSeconds = 0.5;

double SpeedKmh(double t)
{
    // Speed swings between 10 and 80 km/h with a 90-second period.
    return 45.0 + 35.0 * std::sin(2 * std::numbers::pi * t / 90.0);
}

double CourseDeg(double t)
{
    const double c = 60.0 + 120.0 * std::sin(2 * std::numbers::pi * t / 600.0);
    // The raw course runs from -60 to 180 degrees over 600 seconds; adding 360 before fmod folds
    // -60 to 300.
    return std::fmod(c + 360.0, 360.0);
}

} // namespace

SyntheticDrive::SyntheticDrive(const RecordingPlan &plan)
    : m_startUs(ToStamp(plan.start)), m_lat0(plan.originLat), m_lon0(plan.originLon),
      m_fixAfterMs(plan.gpsFixAfterMs)
{
}

DriveSample SyntheticDrive::At(int64_t stampUs) const
{
    const int64_t offsetUs = std::max<int64_t>(0, stampUs - m_startUs);
    const double t = static_cast<double>(offsetUs) / 1e6;

    // Integrate the track in fixed steps from the start: the same stamp always gives the
    // same position, whatever was asked before.
    double lat = m_lat0;
    double lon = m_lon0;
    // Each call walks every half-second step from the start, so a stamp one hour in costs 7,200
    // iterations.
    for (double s = 0.0; s < t; s += kStepSeconds) {
        const double dt = std::min(kStepSeconds, t - s);
        const double metres = SpeedKmh(s) / 3.6 * dt;
        const double course = CourseDeg(s) * std::numbers::pi / 180.0;
        lat += metres * std::cos(course) / kMetresPerDegree;
        lon += metres * std::sin(course) /
               (kMetresPerDegree * std::cos(lat * std::numbers::pi / 180.0));
    }

    DriveSample d;
    d.valid = offsetUs / 1000 >= m_fixAfterMs;
    d.lat = lat;
    d.lon = lon;
    d.speed100 = static_cast<uint16_t>(std::lround(SpeedKmh(t) * 100.0));
    d.course = static_cast<uint16_t>(static_cast<int>(CourseDeg(t)) % 360);
    d.gx = static_cast<int16_t>(std::lround(25.0 * std::sin(2 * std::numbers::pi * t / 7.0)));
    d.gy = static_cast<int16_t>(std::lround(15.0 * std::sin(2 * std::numbers::pi * t / 11.0 + 1)));
    d.gz =
        static_cast<int16_t>(kGScale + std::lround(5.0 * std::sin(2 * std::numbers::pi * t / 3.0)));
    uint8_t inputs = 0;
    for (int n = 0; n < 8; ++n) {
        // Input bit n is set in every other span of 5(n+1) seconds: bit 0 during 5–10 s and 15–20
        // s, bit 1 during 10–20 s and 30–40 s.
        if ((offsetUs / (5000000LL * (n + 1))) % 2 == 1)
            inputs |= static_cast<uint8_t>(1u << n);
    }
    d.inputs = inputs;
    return d;
}

} // namespace recwriter
