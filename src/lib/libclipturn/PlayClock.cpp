/*
 * Reads a clock that is never ticked: a reading is the last set stamp plus the elapsed nanoseconds
 * scaled to microseconds by the speed. Set and SetSpeed re-base it on the present reading, and
 * TimeUntil inverts the same scaling. Manual time swaps the monotonic source for a counter that
 * tests move.
 */
#include "PlayClock.h"

#include <algorithm>

int64_t CPlayClock::NowNs() const
{
    if (m_bManual)
        return m_nManualNs;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t CPlayClock::ReadLocked() const
{
    if (m_speed.direction == 0)
        return m_nBase;
    const int64_t elapsedNs = NowNs() - m_nBaseNs;
    // A negative difference counts as no time passed.
    const uint64_t elapsed = elapsedNs > 0 ? static_cast<uint64_t>(elapsedNs) : 0;
    // Nanoseconds to clock microseconds: at speed 2/1, 5,000,000 ns gives 5,000,000 x 2 / 1000 =
    // 10,000 us.
    const uint64_t moved = elapsed * m_speed.numerator / (m_speed.denominator * 1000);
    if (m_speed.direction > 0)
        return m_nBase + moved;
    // Backwards the reading stops at 0 instead of wrapping.
    return moved < m_nBase ? m_nBase - moved : 0;
}

uint64_t CPlayClock::Read() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return ReadLocked();
}

void CPlayClock::Set(uint64_t stamp)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nBase = stamp;
    m_nBaseNs = NowNs();
}

void CPlayClock::SetSpeed(const Speed &speed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An unchanged speed skips the re-base, which would drop the fraction of a microsecond cut off
    // by the division.
    if (speed == m_speed)
        return;
    // Read at the old speed before switching, so the reading carries on without a jump.
    m_nBase = ReadLocked();
    m_nBaseNs = NowNs();
    m_speed = speed;
}

CPlayClock::Speed CPlayClock::GetSpeed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_speed;
}

bool CPlayClock::TimeUntil(uint64_t target, std::chrono::nanoseconds *wait) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t now = ReadLocked();
    if (m_speed.direction > 0 ? now >= target : m_speed.direction < 0 && now <= target) {
        *wait = std::chrono::nanoseconds(0);
        return true;
    }
    if (m_speed.direction == 0)
        return false;
    // A day is as far as anyone waits at once; it also keeps the sum below in range.
    constexpr uint64_t kFarUs = 86400ull * 1000000ull;
    const uint64_t distance = std::min(m_speed.direction > 0 ? target - now : now - target, kFarUs);
    // Rounded up, so that the clock has reached the target when the wait ends.
    const uint64_t ns =
        (distance * 1000 * m_speed.denominator + m_speed.numerator - 1) / m_speed.numerator;
    *wait = std::chrono::nanoseconds(static_cast<int64_t>(ns));
    return true;
}

void CPlayClock::UseManualTime()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bManual)
        return;
    // Read from real time first, then based on the manual counter, so the reading carries on from
    // the same value and stands until AdvanceManualTime moves it.
    m_nBase = ReadLocked();
    m_bManual = true;
    m_nBaseNs = m_nManualNs;
}

void CPlayClock::AdvanceManualTime(std::chrono::nanoseconds elapsed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nManualNs += elapsed.count();
}
