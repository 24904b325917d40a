// The clock that the channels of one player show their pictures against. It
// is not ticked: a read takes the stamp it was last set to and adds the
// monotonic time passed since, times its speed. Every change of speed or
// position re-bases it on the reading of that moment, so no rounding adds up
// however long it runs, and a thread can work out when the clock reaches a
// stamp and sleep until then.
//
// Thread-safe; its lock is innermost (nothing is called while it is held).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

class CPlayClock
{
public:
    // Clock microseconds per monotonic microsecond: direction x numerator /
    // denominator. Direction 0 stands still.
    struct Speed {
        int direction = 0;
        uint64_t numerator = 1;
        uint64_t denominator = 1;
        bool operator==(const Speed &) const = default;
    };

    uint64_t Read() const;
    // Moves the clock to stamp; the speed stays.
    void Set(uint64_t stamp);
    // Re-bases on the present reading, then runs at the new speed.
    void SetSpeed(const Speed &speed);
    Speed GetSpeed() const;
    // Monotonic time until the clock reaches target (zero when it has);
    // false when it never will at the present speed.
    bool TimeUntil(uint64_t target, std::chrono::nanoseconds *wait) const;

    // For tests: time stands until AdvanceManualTime moves it.
    void UseManualTime();
    void AdvanceManualTime(std::chrono::nanoseconds elapsed);

private:
    int64_t NowNs() const;       // m_lock
    uint64_t ReadLocked() const; // m_lock

    mutable std::mutex m_lock;
    uint64_t m_nBase = 0;    // m_lock: the reading at m_nBaseNs
    int64_t m_nBaseNs = 0;   // m_lock
    Speed m_speed;           // m_lock
    bool m_bManual = false;  // m_lock
    int64_t m_nManualNs = 0; // m_lock
};
