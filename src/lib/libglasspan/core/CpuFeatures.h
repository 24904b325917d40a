// Which vector instruction sets this CPU runs, asked once per process. The
// kernels that use them are built with per-function target attributes, so the
// library still loads on CPUs without them.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
bool CpuHasSsse3();
bool CpuHasAvx2();
#endif
