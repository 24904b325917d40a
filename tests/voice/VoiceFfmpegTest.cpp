// The voice layer's streams decoded by libavcodec, a decoder written elsewhere: a packing error
// that the layer makes the same way when encoding and decoding shows up here and nowhere else.
#include "lib/libvoice/VoiceEngine.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <vector>

namespace
{

constexpr int kFrames = 25;

// A sweep from 300 to 3000 Hz with a rising level: every step size and code word gets used.
std::vector<int16_t> Sweep(int samples)
{
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / samples;
        phase += 2.0 * M_PI * (300.0 + 2700.0 * t) / 8000.0;
        pcm[size_t(i)] = static_cast<int16_t>((2000.0 + 14000.0 * t) * std::sin(phase));
    }
    return pcm;
}

struct EncodedStream {
    std::vector<std::vector<uint8_t>> payloads; // one per frame, header removed
    std::vector<int16_t> ours;                  // the layer's own decoding
};

EncodedStream EncodeWithTheLayer(int mode, int samplesPerFrame, const std::vector<int16_t> &pcm)
{
    EncodedStream s;
    HiVoiceState enc, dec;
    EXPECT_EQ(HI_VOICE_EncReset(&enc, mode), 0);
    EXPECT_EQ(HI_VOICE_DecReset(&dec, mode), 0);
    std::vector<uint8_t> frame(voice::kMaxFrameBytes);
    std::vector<int16_t> out(voice::kMaxFrameSamples);
    for (size_t at = 0; at + size_t(samplesPerFrame) <= pcm.size(); at += size_t(samplesPerFrame)) {
        const int bytes = HI_VOICE_EncodeFrame(&enc, pcm.data() + at, samplesPerFrame, frame.data(),
                                               int(frame.size()));
        if (bytes <= voice::kHeaderBytes) {
            ADD_FAILURE() << "mode " << mode << " did not encode";
            return s;
        }
        s.payloads.emplace_back(frame.begin() + voice::kHeaderBytes, frame.begin() + bytes);
        int count = int(out.size() * 2);
        EXPECT_EQ(HI_VOICE_DecodeFrame(&dec, frame.data(), bytes, out.data(), &count), 0);
        s.ours.insert(s.ours.end(), out.begin(), out.begin() + count);
    }
    return s;
}

struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// Decodes each payload as one packet with the named libavcodec decoder (8 kHz mono, 16-bit).
// Empty when the decoder is missing or refuses to open.
std::vector<int16_t> DecodeWithFfmpeg(const char *decoder, int bitsPerSample, int blockAlign,
                                      const std::vector<std::vector<uint8_t>> &payloads)
{
    std::vector<int16_t> pcm;
    const AVCodec *codec = avcodec_find_decoder_by_name(decoder);
    if (!codec)
        return pcm;
    std::unique_ptr<AVCodecContext, CodecContextFree> ctx(avcodec_alloc_context3(codec));
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->bits_per_coded_sample = bitsPerSample;
    ctx->block_align = blockAlign;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return pcm;
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (const auto &payload : payloads) {
        if (av_new_packet(packet.get(), int(payload.size())) < 0)
            return {};
        std::copy(payload.begin(), payload.end(), packet->data);
        EXPECT_GE(avcodec_send_packet(ctx.get(), packet.get()), 0) << decoder;
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(ctx.get(), frame.get()) >= 0) {
            // Mono: packed and planar hold the same bytes.
            EXPECT_TRUE(frame->format == AV_SAMPLE_FMT_S16 || frame->format == AV_SAMPLE_FMT_S16P)
                << decoder;
            const auto *samples = reinterpret_cast<const int16_t *>(frame->data[0]);
            pcm.insert(pcm.end(), samples, samples + frame->nb_samples);
            av_frame_unref(frame.get());
        }
    }
    return pcm;
}

double SnrDb(std::span<const int16_t> ref, std::span<const int16_t> got)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(ref.size(), got.size()); ++i) {
        signal += double(ref[i]) * ref[i];
        noise += (double(ref[i]) - got[i]) * (double(ref[i]) - got[i]);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

TEST(VoiceAgainstFfmpeg, FfmpegDecodesTheLayersStreams)
{
    // G.726 packed from the most significant bit (left) is FFmpeg's "g726"; packed from the
    // least significant bit (right, as in RTP) is "g726le". IMA ADPCM: each frame is one
    // WAV-style block (predictor and step index, then nibbles low first), "adpcm_ima_wav".
    // DVI4 as the layer frames it (a header per frame, nibbles high first, the header's sample
    // not repeated) has no decoder in FFmpeg.
    struct Case {
        const char *what;
        int mode;
        const char *decoder;
        int bitsPerSample;
        int samplesPerFrame; // 40 ms, as the recorders write; IMA blocks add the header's sample
    } cases[] = {
        {"G.726 16 kbit/s", voice::kG726_16, "g726", 2, 320},
        {"G.726 24 kbit/s", voice::kG726_24, "g726", 3, 320},
        {"G.726 32 kbit/s", voice::kG726_32, "g726", 4, 320},
        {"G.726 16 kbit/s, right", voice::kG726_16Right, "g726le", 2, 320},
        {"G.726 24 kbit/s, right", voice::kG726_24Right, "g726le", 3, 320},
        {"G.726 32 kbit/s, right", voice::kG726_32Right, "g726le", 4, 320},
        {"IMA ADPCM", voice::kAdpcmIma, "adpcm_ima_wav", 4, 321},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> source = Sweep(c.samplesPerFrame * kFrames);
        const EncodedStream stream = EncodeWithTheLayer(c.mode, c.samplesPerFrame, source);
        ASSERT_EQ(stream.payloads.size(), size_t(kFrames));
        const std::vector<int16_t> theirs = DecodeWithFfmpeg(
            c.decoder, c.bitsPerSample, int(stream.payloads[0].size()), stream.payloads);
        if (theirs.empty()) {
            ADD_FAILURE() << "libavcodec has no usable " << c.decoder << " decoder";
            continue;
        }
        EXPECT_EQ(theirs.size(), stream.ours.size());
        // Both follow the same standard and differ only in rounding (measured 42-65 dB); a
        // code word read out of place makes noise of the signal's own level (about 0 dB).
        EXPECT_GE(SnrDb(stream.ours, theirs), 35.0);
    }
}

TEST(VoiceAgainstFfmpeg, G726At40kbitBothPackingsReadAlike)
{
    // FFmpeg's 40 kbit/s G.726 decoder does not follow the standard on loud passages: it gives
    // peaks about a fifth too low, where the layer and a reference decoder of the standard
    // (checked once by hand) both follow the source at 39 dB SNR. So at this rate FFmpeg checks
    // the packing only: the left-packed stream through "g726" and the right-packed one through
    // "g726le" must give the same samples, and those must still follow the source.
    const std::vector<int16_t> source = Sweep(320 * kFrames);
    const EncodedStream left = EncodeWithTheLayer(voice::kG726_40, 320, source);
    const EncodedStream right = EncodeWithTheLayer(voice::kG726_40Right, 320, source);
    ASSERT_EQ(left.payloads.size(), size_t(kFrames));
    ASSERT_EQ(right.payloads.size(), size_t(kFrames));
    EXPECT_NE(left.payloads, right.payloads);
    const std::vector<int16_t> fromLeft = DecodeWithFfmpeg("g726", 5, 0, left.payloads);
    const std::vector<int16_t> fromRight = DecodeWithFfmpeg("g726le", 5, 0, right.payloads);
    ASSERT_FALSE(fromLeft.empty());
    ASSERT_EQ(fromLeft.size(), source.size());
    EXPECT_EQ(fromLeft, fromRight);
    EXPECT_GE(SnrDb(source, fromLeft), 3.0);
    // Crossed packings read as noise: the check above tells the two apart.
    EXPECT_LT(SnrDb(source, DecodeWithFfmpeg("g726le", 5, 0, left.payloads)), 1.0);
}

} // namespace
