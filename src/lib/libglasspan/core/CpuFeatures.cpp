/*
 * Reports SSSE3 and AVX2 support, each probed once and kept in a function-local static.
 */
#include "core/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
bool CpuHasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
