/*
 * Checks that GuardedExport returns the callable's result and turns any throw, standard exception
 * or not, into the failure value it is given, for int and pointer results alike. It also checks
 * that GuardedExportVoid runs its callable and keeps a throw from leaving it.
 */
#include "common/ExportGuard.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

TEST(ExportGuard, PassesResultsAndTurnsExceptionsIntoTheFailureCode)
{
    EXPECT_EQ(GuardedExport("ok", -1, [] { return 7; }), 7);
    EXPECT_EQ(GuardedExport("bad_alloc", -1, []() -> int { throw std::bad_alloc(); }), -1);
    EXPECT_EQ(GuardedExport("runtime", 1, []() -> int { throw std::runtime_error("x"); }), 1);
    EXPECT_EQ(GuardedExport("anything", 3, []() -> int { throw 42; }), 3);
    void *none = nullptr;
    int object = 0;
    EXPECT_EQ(GuardedExport("pointer", none, [&]() -> void * { return &object; }), &object);
    EXPECT_EQ(GuardedExport("pointer", none, []() -> void * { throw std::bad_alloc(); }), nullptr);

    bool ran = false;
    GuardedExportVoid("void", [&] { ran = true; });
    EXPECT_TRUE(ran);
    GuardedExportVoid("void", [] { throw std::bad_alloc(); }); // must not escape
}
