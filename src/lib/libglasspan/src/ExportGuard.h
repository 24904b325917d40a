// Keeps C++ exceptions inside the library: an export that throws answers
// with its failure code instead.
#pragma once

#include <exception>

namespace glasspan
{

template <typename Body> int Guarded(int failure, Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace glasspan
