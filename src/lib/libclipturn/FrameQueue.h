// Read-ahead queue of one channel: frames of varying length, their type,
// length and stamp, in a fixed ring of slots. Each frame's bytes are copied
// once, into a reference-counted FFmpeg buffer of their own (with the zeroed
// padding the decoder reads past the end), which a consumer may take out
// whole and hand to the decoder without copying them again. The bytes held
// are limited to the size given at creation. Every operation takes the
// queue's own lock, so one producer and one consumer on different threads
// may use it at once.
#pragma once

#include "common/MutexLock.h"

#include <cstdint>
#include <memory>

struct AVBufferRef;

struct QueuedFrame {
    int type = 0;
    int length = 0;
    uint64_t stamp = 0;
};

struct FrameBufferUnref {
    void operator()(AVBufferRef *buffer) const;
};
// The bytes of one frame, followed by padding.
using FrameBuffer = std::unique_ptr<AVBufferRef, FrameBufferUnref>;

class CFrameQueue
{
public:
    CFrameQueue() = default;
    CFrameQueue(const CFrameQueue &) = delete;
    CFrameQueue &operator=(const CFrameQueue &) = delete;

    // Room for frames frames and bytes bytes; frees what was held. 1, or 0
    // when the storage could not be had (every push is then refused).
    int Create(int frames, int bytes);
    void Free();
    // 1 stored; 0 refused (no slot, not enough free bytes, or no memory).
    int Push(const QueuedFrame &frame, const uint8_t *data);
    // 1 and the head frame; 0 when empty. data may be NULL to skip the bytes.
    // A frame longer than capacity is taken out without copying: -1.
    int Pop(QueuedFrame *frame, uint8_t *data, int capacity);
    // 1 and the head frame with its buffer (NULL for an empty frame); 0 when
    // empty.
    int Pop(QueuedFrame *frame, FrameBuffer *data);
    int Clear();
    int GetCount();
    int GetFreeBytes();
    int PeekHeadStamp(uint64_t *stamp);
    // 1 and the head frame's type, length and stamp; 0 when empty.
    int PeekHead(QueuedFrame *frame);
    // 1 and the stamp (and type, when asked) of the first frame of one of
    // the k types; 0 when none is queued.
    int FindFirstOfTypes(const int *types, int k, uint64_t *stamp, int *type = nullptr);
    // The same among the frames stamped at or after from.
    int FindFirstOfTypesFrom(const int *types, int k, uint64_t from, uint64_t *stamp);
    void DropToCount(int k);
    void DropUntil(uint64_t stamp);
    // Every frame of the type goes; the others stay, in their order.
    void DropType(int type);

private:
    struct Slot {
        QueuedFrame frame;
        FrameBuffer data;
    };
    // The head slot's frame and buffer taken out (m_lock held, not empty).
    void TakeHead(QueuedFrame *frame, FrameBuffer *data);

    CMutexLock m_lock;
    std::unique_ptr<Slot[]> m_pSlots; // m_lock
    int m_nSlots = 0;                 // m_lock
    int m_nCapacity = 0;              // m_lock
    int m_nFreeBytes = 0;             // m_lock
    int m_nCount = 0;                 // m_lock
    int m_nHead = 0;                  // m_lock
};
