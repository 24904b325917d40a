// Replaces the program's global allocation functions with ones that can be
// told to throw std::bad_alloc on the calling thread's next allocation, so a
// test can reach the out-of-memory path of code behind a C boundary (the
// libraries it loads allocate through the same functions). Link it only into
// a test program of its own: every allocation of that program goes through it.
#pragma once

#include <gtest/gtest.h>

// Makes the calling thread's next allocation throw.
void FailNextAllocation();
// Disarms the failure; answers whether an allocation was made to fail since
// FailNextAllocation.
bool AllocationFailed();

// Runs call with the calling thread's next allocation failing and answers
// its result. The call must reach an allocation (else it tests nothing) and
// must let no exception out.
template <typename Call> int CallWithFailingAllocation(Call call)
{
    int result = -12345;
    FailNextAllocation();
    EXPECT_NO_THROW(result = call()) << "an exception crossed the library boundary";
    EXPECT_TRUE(AllocationFailed()) << "the call made no allocation to fail";
    return result;
}
