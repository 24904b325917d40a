// Writes into memory that another process reads next, such as the X server
// reading a shared-memory image. Ordinary stores first fetch every cache line
// back from the reader's cache; streaming stores write whole lines without
// reading them. The destination may have any alignment: the unaligned head
// and tail are written with ordinary stores.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glasspan
{

// Copies bytes from src (any alignment, best kept in the cache) to dst.
void StreamCopy(void *dst, const void *src, size_t bytes);

// Sets count 32-bit words at dst to value.
void StreamFill(uint32_t *dst, uint32_t value, size_t count);

// Orders the streamed stores before what follows, such as the request that
// hands the memory to the reader.
void FinishStreaming();

} // namespace glasspan
