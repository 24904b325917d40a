/*
 * Routes all global new and delete forms through malloc and free, with a per-thread switch that
 * makes one allocation throw. FailNextAllocation arms the switch, Allocate consumes it on the next
 * request and notes the failure, and AllocationFailed disarms it and reports.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace
{

// Both flags are thread_local, so allocations on other threads neither consume the armed failure
// nor trip it.
thread_local bool t_failNext = false;
thread_local bool t_failed = false;

void *Allocate(std::size_t size)
{
    if (t_failNext) {
        t_failNext = false;
        t_failed = true;
        throw std::bad_alloc();
    }
    // A zero-size request is served as 1 byte, so a successful malloc gives a non-null pointer.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void FailNextAllocation()
{
    t_failed = false;
    t_failNext = true;
}

bool AllocationFailed()
{
    // Disarming here keeps an unconsumed failure from striking some later, unrelated allocation.
    t_failNext = false;
    return t_failed;
}

void *operator new(std::size_t size)
{
    return Allocate(size);
}
void *operator new[](std::size_t size)
{
    return Allocate(size);
}
// The no-throw forms too: otherwise the sanitizer's own allocator serves them
// and their blocks come back through the free() below, a mismatch it reports.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    // The no-throw forms turn the same failure into a nullptr result.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
