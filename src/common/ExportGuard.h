// Keeps C++ exceptions inside a shared library. Every extern "C" export runs
// its body through GuardedExport: an exception (a failed allocation, a lock
// that cannot be taken) is logged with the export's name and answered with
// the export's failure code, never thrown into the caller.
#pragma once

#include "common/LogWriter.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace corvane_detail
{

inline void LogExportException(const char *exportName, const char *what) noexcept
{
    try {
        CLogWriter::Instance()->WriteFormat(1, "%s: exception caught at the library boundary: %s",
                                            exportName ? exportName : "?", what ? what : "");
    } catch (...) {
        // Nothing more can be done without risking another throw.
    }
}

} // namespace corvane_detail

// Runs body() and returns its result; returns `failure` if it throws.
template <typename Result, typename Body>
Result GuardedExport(const char *exportName, Result failure, Body &&body) noexcept
{
    try {
        return static_cast<Result>(std::forward<Body>(body)());
    } catch (const std::exception &e) {
        corvane_detail::LogExportException(exportName, e.what());
    } catch (...) {
        corvane_detail::LogExportException(exportName, "unknown exception");
    }
    return failure;
}

// For exports that return nothing: an exception is logged and swallowed.
template <typename Body> void GuardedExportVoid(const char *exportName, Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &e) {
        corvane_detail::LogExportException(exportName, e.what());
    } catch (...) {
        corvane_detail::LogExportException(exportName, "unknown exception");
    }
}
