/*
 * Polls done every 2 ms; past the deadline it asks once more, so a late success still counts.
 */
#include "WaitFor.h"

#include <thread>

bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
