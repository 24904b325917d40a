/*
 * Copies and fills memory with SSE2 streaming stores when the compiler targets SSE2, and with
 * memcpy and fill_n otherwise. Each routine writes ordinarily up to the destination's next 16-byte
 * boundary, streams whole 16-byte blocks from there, then writes the short tail ordinarily.
 * Streamed stores are weakly ordered, so a batch must end with FinishStreaming before anyone else
 * reads the memory.
 */
#include "StreamingStores.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glasspan
{

#if defined(__SSE2__)

namespace
{

constexpr size_t kVector = 16;

// Bytes until p reaches a 16-byte boundary.
size_t HeadBytes(const void *p, size_t bytes)
{
    // Example: p ending in 0x7 gives (16 - 7) % 16 = 9 bytes, and an aligned p gives 16 % 16 = 0;
    // min keeps the head within a buffer shorter than that.
    return std::min(bytes, (kVector - reinterpret_cast<uintptr_t>(p) % kVector) % kVector);
}

} // namespace

// SSE2 is part of x86-64 itself, so these need no check of the CPU.
void StreamCopy(void *dst, const void *src, size_t bytes)
{
    auto *to = static_cast<uint8_t *>(dst);
    const auto *from = static_cast<const uint8_t *>(src);
    const size_t head = HeadBytes(to, bytes);
    std::memcpy(to, from, head);
    to += head;
    from += head;
    bytes -= head;
    // Sixty-four bytes per pass: four unaligned loads, then four aligned streams. Example: 200
    // bytes after a 9-byte head leaves 191; two passes leave 63, three 16-byte streams leave 15,
    // and memcpy writes those.
    for (; bytes >= 4 * kVector; bytes -= 4 * kVector, to += 4 * kVector, from += 4 * kVector) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + kVector));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 2 * kVector));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 3 * kVector));
        _mm_stream_si128(reinterpret_cast<__m128i *>(to), a);
        _mm_stream_si128(reinterpret_cast<__m128i *>(to + kVector), b);
        _mm_stream_si128(reinterpret_cast<__m128i *>(to + 2 * kVector), c);
        _mm_stream_si128(reinterpret_cast<__m128i *>(to + 3 * kVector), d);
    }
    for (; bytes >= kVector; bytes -= kVector, to += kVector, from += kVector)
        _mm_stream_si128(reinterpret_cast<__m128i *>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
    std::memcpy(to, from, bytes);
}

void StreamFill(uint32_t *dst, uint32_t value, size_t count)
{
    // A 32-bit word is 4-aligned, so the head is whole words.
    const size_t head = HeadBytes(dst, count * 4) / 4;
    // Ordinary stores until dst is aligned; with a short count the head takes every word and the
    // loops below do nothing.
    std::fill_n(dst, head, value);
    dst += head;
    count -= head;
    const __m128i pattern = _mm_set1_epi32(static_cast<int>(value));
    // Each streamed store writes four copies of value.
    for (; count >= kVector / 4; count -= kVector / 4, dst += kVector / 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(dst), pattern);
    std::fill_n(dst, count, value);
}

void FinishStreaming()
{
    // Makes the earlier non-temporal stores globally visible before any later store.
    _mm_sfence();
}

#else

// Without SSE2 the same contract holds with ordinary stores, so no fence is needed.
void StreamCopy(void *dst, const void *src, size_t bytes)
{
    std::memcpy(dst, src, bytes);
}

void StreamFill(uint32_t *dst, uint32_t value, size_t count)
{
    std::fill_n(dst, count, value);
}

void FinishStreaming()
{
}

#endif

} // namespace glasspan
