// H.264 frames to pictures with FFmpeg's decoder, one thread per decoder so
// that each packet gives its picture at once.
#pragma once

#include "FrameQueue.h"
#include "VideoDecoder.h"

#include <vector>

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

private:
    // Sends the packet (taken over) and shows what comes out.
    int DecodePacket(int type, uint64_t time, int draw);
    // False while the decoder waits for a key frame that this is not.
    bool AcceptsFrame(int type);

    bool m_bOpen = false;
    bool m_bInitialised = false;
    AVCodecContext *m_pContext = nullptr;
    AVFrame *m_pFrame = nullptr;
    AVFrame *m_pShown = nullptr; // the last picture handed to OnPicture
    AVPacket *m_pPacket = nullptr;
};
