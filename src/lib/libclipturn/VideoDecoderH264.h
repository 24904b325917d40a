// H.264 frames to pictures with FFmpeg's decoder, one thread per decoder so
// that each packet gives its picture at once. Pictures may be decoded ahead
// of their time into a small ring, held there by reference, and shown from
// it when due: a run of pictures decoded back to back finds the decoder's
// tables and code still in the caches.
#pragma once

#include "FrameQueue.h"
#include "VideoDecoder.h"

#include <array>
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CVDECH264 : public CVDEC
{
public:
    CVDECH264() = default;
    ~CVDECH264() override;

    int Init() override;
    int Decode(int type, const uint8_t *data, int length, uint32_t timeLow, uint32_t timeHigh,
               int draw) override;
    int Close() override;
    // As Decode, for a frame whose bytes (length of them, then padding) the
    // decoder takes over by reference, uncopied.
    int DecodeBuffer(int type, FrameBuffer data, int length, uint32_t timeLow, uint32_t timeHigh,
                     int draw);

    static constexpr int kAheadPictures = 3;
    // Decodes a frame (taken over as for DecodeBuffer) into the ring instead
    // of showing it. 1 when a picture went in; 0 when the ring is full, the
    // decoder waits for a key frame or nothing came out.
    int DecodeAhead(int type, FrameBuffer data, int length, uint64_t time);
    int AheadCount() const { return m_nAheadCount; }
    // The stamp of the oldest picture in the ring, and whether it is a key
    // frame (when asked); false when the ring is empty.
    bool PeekAhead(uint64_t *time, bool *key = nullptr) const;
    // Takes the oldest picture out of the ring and shows it, or with draw 0
    // passes over it. 1 when it was shown.
    int ShowAhead(int draw);
    void ClearAhead();

private:
    struct AheadPicture {
        AVFrame *frame = nullptr;
        bool key = false;
        uint64_t time = 0;
    };
    // The frame's buffer into the packet to send; false when the decoder
    // waits for a key frame that this is not, or the buffer is unfit.
    bool TakePacket(int type, FrameBuffer data, int length);
    // Sends the packet (taken over) and shows what comes out.
    int DecodePacket(int type, uint64_t time, int draw);
    // Sends the packet (taken over); true when a picture came out into
    // m_pFrame that can be shown.
    bool SendPacket();
    // Hands the picture to OnPicture and keeps it, by reference, as shown.
    void Show(AVFrame *frame, bool key, uint64_t time);
    // False while the decoder waits for a key frame that this is not.
    bool AcceptsFrame(int type);

    bool m_bOpen = false;
    bool m_bInitialised = false;
    AVCodecContext *m_pContext = nullptr;
    AVFrame *m_pFrame = nullptr;
    AVFrame *m_pShown = nullptr; // the last picture handed to OnPicture
    AVPacket *m_pPacket = nullptr;
    std::array<AheadPicture, kAheadPictures> m_ahead; // oldest at m_nAheadFirst
    int m_nAheadFirst = 0;
    int m_nAheadCount = 0;
};
