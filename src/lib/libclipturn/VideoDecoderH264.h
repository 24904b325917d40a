// H.264 frames to pictures with FFmpeg's decoder, one thread per decoder so
// that each packet gives its picture at once.
#pragma once

#include "VideoDecoder.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVBufferPool;
struct AVBufferRef;

class CVDECH264 : public CVDEC
{
public:
    CVDECH264() = default;
    ~CVDECH264() override;

    int Init() override;
    int Decode(int type, const uint8_t *data, int length, uint32_t timeLow, uint32_t timeHigh,
               int draw) override;
    int Close() override;
    // Room for one frame of up to capacity bytes, or NULL. A frame read into
    // it and passed to Decode goes to the decoder by reference, uncopied;
    // until then the same room is handed out again.
    uint8_t *FrameBuffer(int capacity);

private:
    AVBufferPool *m_pPool = nullptr;
    int m_nPoolCapacity = 0;
    AVBufferRef *m_pFrameBuffer = nullptr; // handed out, not yet decoded
    bool m_bOpen = false;
    bool m_bInitialised = false;
    AVCodecContext *m_pContext = nullptr;
    AVFrame *m_pFrame = nullptr;
    AVFrame *m_pShown = nullptr; // the last picture handed to OnPicture
    AVPacket *m_pPacket = nullptr;
};
