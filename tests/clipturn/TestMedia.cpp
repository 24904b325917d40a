/*
 * Builds synthetic media for tests and reads it back. The H.264 encoder stamps each picture's
 * number as 16 black or white blocks in its top luma rows, and DecodeNumber or DecodeNumberBgr
 * recovers that number from decoded Y or BGR pixels. AAC frames of a continuous 440 Hz tone are
 * wrapped in ADTS headers. The remaining helpers convert YV12 to BGR, ask ffprobe for a video's
 * size, and decode a JPEG file to packed BGR.
 */
#include "TestMedia.h"

#include "CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <turbojpeg.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace testmedia
{

namespace
{
// Bits in the stamped number; the number is stamped in this many rows at the top of each picture.
constexpr int kBits = 16;
constexpr int kRowHeight = 16;
} // namespace

std::vector<EncodedFrame> EncodeH264(int width, int height, int frames, int gop, int firstNumber,
                                     bool fullRange)
{
    std::vector<EncodedFrame> out;
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr)
        return out;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    ctx->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    ctx->time_base = {1, 25};
    ctx->gop_size = gop;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    // With no B-frames, packets come out in picture order. A scene cut of 0 puts key frames only
    // on gop boundaries. repeat-headers makes every key frame carry the stream headers, so
    // decoding can start at any key frame.
    av_opt_set(ctx->priv_data, "x264-params", "keyint_min=1:scenecut=0:repeat-headers=1", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVFrame *frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = ctx->pix_fmt;
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            EncodedFrame f;
            f.data.assign(packet->data, packet->data + packet->size);
            f.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            out.push_back(std::move(f));
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < frames; ++i) {
        av_frame_make_writable(frame);
        // The background gray is 90 + (i*3 + row) % 60, which stays within 90..149. That keeps
        // pictures unlike each other and inside the band DecodeRow rejects as "not a stamp".
        for (int row = 0; row < height; ++row)
            std::memset(frame->data[0] + row * frame->linesize[0], 90 + (i * 3 + row) % 60, width);
        const int number = firstNumber + i;
        // Each bit fills a block of width/16 pixels, most significant bit first. At width 176 the
        // block is 11 pixels wide, so number 5 lights the blocks at x 143..153 and 165..175 with
        // 235. Only the low 16 bits of the number are stamped.
        const int block = width / kBits;
        for (int row = 0; row < kRowHeight && row < height; ++row)
            for (int bit = 0; bit < kBits; ++bit)
                std::memset(frame->data[0] + row * frame->linesize[0] + bit * block,
                            (number >> (kBits - 1 - bit)) & 1 ? 235 : 16, block);
        // Neutral chroma of 128 keeps the picture gray, so the stamp survives conversion to BGR.
        for (int row = 0; row < height / 2; ++row) {
            std::memset(frame->data[1] + row * frame->linesize[1], 128, width / 2);
            std::memset(frame->data[2] + row * frame->linesize[2], 128, width / 2);
        }
        frame->pts = i;
        avcodec_send_frame(ctx, frame);
        drain();
    }
    // A null frame flushes the encoder so that drain collects the frames it still holds.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

static int DecodeRow(const uint8_t *row, int step, int width)
{
    const int block = width / kBits;
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // Reads the middle pixel of each bit's block. A value strictly between 100 and 160 is
        // background, not a stamp, so the row yields -1. Otherwise 128 or more counts as a 1.
        const int v = row[(bit * block + block / 2) * step];
        if (v > 100 && v < 160)
            return -1;
        number = (number << 1) | (v >= 128 ? 1 : 0);
    }
    return number;
}

int DecodeNumber(const uint8_t *y, int stride, int width)
{
    // Reads the middle row of the stamp, row 8.
    return DecodeRow(y + (kRowHeight / 2) * stride, 1, width);
}

int DecodeNumberBgr(const uint8_t *bgr, int stride, int width)
{
    // The +1 and the step of 3 read the green byte of each BGR pixel.
    return DecodeRow(bgr + (kRowHeight / 2) * stride + 1, 3, width);
}

std::vector<std::vector<uint8_t>> EncodeAac(int sampleRate, int channels, int frames)
{
    std::vector<std::vector<uint8_t>> out;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr)
        return out;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = sampleRate;
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = 32000 * channels;
    ctx->profile = FF_PROFILE_AAC_LOW;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
    // A rate missing from the table gives index 13 in the header.
    const int rateIndex =
        int(std::find(std::begin(kRates), std::end(kRates), sampleRate) - std::begin(kRates));
    AVFrame *frame = av_frame_alloc();
    frame->nb_samples = ctx->frame_size;
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    frame->sample_rate = sampleRate;
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            // The ADTS length counts the 7 header bytes and is spread as 13 bits over bytes 3 to
            // 5. For a 200-byte payload, len is 207: byte 3 gets 0 from len>>11, byte 4 gets 25,
            // and byte 5 gets 7<<5 | 0x1F.
            const int len = packet->size + 7;
            std::vector<uint8_t> adts(7);
            adts[0] = 0xFF;
            adts[1] = 0xF1;
            adts[2] = uint8_t((1 << 6) | (rateIndex << 2) | (channels >> 2));
            adts[3] = uint8_t(((channels & 3) << 6) | (len >> 11));
            adts[4] = uint8_t((len >> 3) & 0xFF);
            adts[5] = uint8_t(((len & 7) << 5) | 0x1F);
            adts[6] = 0xFC;
            adts.insert(adts.end(), packet->data, packet->data + packet->size);
            out.push_back(std::move(adts));
            av_packet_unref(packet);
        }
    };
    int64_t n = 0;
    // Two frames more than asked are encoded. n carries the sample index across frames, so the
    // sine runs on without a break.
    for (int f = 0; f < frames + 2; ++f) {
        av_frame_make_writable(frame);
        for (int c = 0; c < channels; ++c) {
            float *s = reinterpret_cast<float *>(frame->data[c]);
            for (int i = 0; i < frame->nb_samples; ++i)
                s[i] = 0.3f * std::sin(2 * M_PI * 440.0 * double(n + i) / sampleRate);
        }
        frame->pts = n;
        n += frame->nb_samples;
        avcodec_send_frame(ctx, frame);
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

int Yv12ToBgr(unsigned char *dst, int32_t dstStride, const unsigned char *y, const unsigned char *u,
              const unsigned char *v, int32_t yStride, int32_t uvStride, int32_t width,
              int32_t height)
{
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Integer limited-range conversion. Chroma is read at half resolution, so each U/V
            // pair serves a 2×2 block of pixels. dstStride counts pixels, not bytes, since it is
            // multiplied by 3 with the column.
            const int c = y[row * yStride + col] - 16;
            const int d = u[(row / 2) * uvStride + col / 2] - 128;
            const int e = v[(row / 2) * uvStride + col / 2] - 128;
            auto clip = [](int x) { return uint8_t(std::clamp(x, 0, 255)); };
            uint8_t *p = dst + (size_t(row) * dstStride + col) * 3;
            p[0] = clip((298 * c + 516 * d + 128) >> 8);
            p[1] = clip((298 * c - 100 * d - 208 * e + 128) >> 8);
            p[2] = clip((298 * c + 409 * e + 128) >> 8);
        }
    }
    return 0;
}

std::string ProbeSize(const std::string &path)
{
    std::string s = CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                  "stream=width,height -of csv=p=0 " +
                                  ShellQuote(path) + " 2>/dev/null");
    // Keeps only the first line of ffprobe's output, such as "176,144".
    s = s.substr(0, s.find_first_of("\r\n"));
    return s;
}

std::vector<uint8_t> DecodeJpegBgr(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> pixels;
    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, sub = 0, space = 0;
    if (tj &&
        tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &sub, &space) == 0) {
        // Rows are packed at width*3 bytes. A failed header read leaves the result empty, and so
        // does a failed decompression.
        pixels.resize(size_t(width) * height * 3);
        if (tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.data(), width, width * 3, height,
                          TJPF_BGR, 0) != 0)
            pixels.clear();
    }
    if (tj)
        tjDestroy(tj);
    return pixels;
}

} // namespace testmedia
