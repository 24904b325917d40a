// Waiting for another thread's work without fixed sleeps.
#pragma once

#include <chrono>
#include <functional>

// Polls done() until it answers true or the timeout passes; answers its
// last result, so a caller asserts on it and a stall fails the test.
bool WaitFor(const std::function<bool()> &done,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
