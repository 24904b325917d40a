// Marks the extern "C" functions a shared library exports; everything else
// is built with hidden visibility.
#pragma once

#define CORVANE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define CORVANE_EXTERN_C extern "C"
#else
#define CORVANE_EXTERN_C
#endif
