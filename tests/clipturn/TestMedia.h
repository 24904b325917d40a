// Media made inside the tests: H.264 pictures that carry their frame number
// as a row of black and white blocks, AAC frames with ADTS headers, and a
// YV12 converter for the capture tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testmedia
{

struct EncodedFrame {
    std::vector<uint8_t> data;
    bool key = false;
};

// frames pictures of width x height; picture i carries the number i in its
// top block row. A key frame every gop pictures. Empty when no H.264 encoder
// is available.
// fullRange marks the stream as full-range (JPEG) YUV.
std::vector<EncodedFrame> EncodeH264(int width, int height, int frames, int gop,
                                     int firstNumber = 0, bool fullRange = false);

// Reads the number back from a luma plane (-1 when the row is unreadable).
int DecodeNumber(const uint8_t *y, int stride, int width);
// The same from packed BGR rows (green channel).
int DecodeNumberBgr(const uint8_t *bgr, int stride, int width);

// ADTS AAC frames of a 440 Hz tone; each frame 1024 samples per channel.
std::vector<std::vector<uint8_t>> EncodeAac(int sampleRate, int channels, int frames);

// BT.601 YV12 to packed BGR rows, as the output library does.
int Yv12ToBgr(unsigned char *dst, int32_t dstStride, const unsigned char *y, const unsigned char *u,
              const unsigned char *v, int32_t yStride, int32_t uvStride, int32_t width,
              int32_t height);

// "width,height" of the first video stream of a file as ffprobe reads it.
std::string ProbeSize(const std::string &path);
// A JPEG file decoded to packed BGR rows (empty on failure).
std::vector<uint8_t> DecodeJpegBgr(const std::string &path);

} // namespace testmedia
