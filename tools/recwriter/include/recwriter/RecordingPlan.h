// What a synthetic recording should look like: the one input of every writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace recwriter
{

enum class Format { Grec, H264, Svr };

// Audio stored in the channel files. Voice frames come from a VoiceEncoder the caller supplies.
enum class AudioKind { None, G711Mu, G711A, Aac, Voice };

// Layout of the ".grec" status chunks (the header's status type selects it).
enum class GrecStatusLayout {
    Offset, // flags + offset word (offset 4), GPS sub-block behind it
    Flag,   // flags word, GPS sub-block after the optional blocks the flags announce
    Typed,  // one chunk per kind: 1 GPS, 2 G-sensor (behind the picture after the GPS chunk)
    Packed, // fixed 48-byte record
    Opaque, // status type 21: stored, never decoded
};

// What the pictures show. Light: a flat channel-coloured background with the digits and block
// rows; it codes to very few bits. Textured: the same digits and block rows over a moving noise
// pattern with grain that changes every picture, so the encoder spends what the bitrate allows,
// as a real camera's picture does.
enum class PictureKind { Light, Textured };

// Wall-clock time of the recorder (taken as UTC when turned into stamps).
struct DateTime {
    int year = 2026;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Microseconds since 1970-01-01 00:00:00 of the given wall-clock time.
int64_t ToStamp(const DateTime &t);
DateTime FromStamp(int64_t stampUs);

// Turns 16-bit mono PCM (8000 samples per second) into one voice-codec frame: the 4-byte header
// 00 01 <payload length in 16-bit words> 00, then the payload.
using VoiceFrameEncoder = std::function<std::vector<uint8_t>(std::span<const int16_t>)>;

// Voice frames of the recorder chip. newStream makes the encoder of one channel (each channel
// keeps its own codec state); ChipVoiceEncoder (recwriter/VoiceAudio.h) gives one over the
// voice layer, tests may plug in their own.
struct VoiceEncoder {
    int samplesPerFrame = 320;
    std::function<VoiceFrameEncoder()> newStream;
    int grecAudioType = 1; // ".grec" header audio type announcing this codec
};

struct RecordingPlan {
    std::filesystem::path root; // recordings go to root/YYYY-MM-DD/
    DateTime start;             // start of the recording (and of its file names)
    int durationMs = 10000;     // pictures from start to start + duration, both included
    int channelCount = 4;       // channels firstChannel .. firstChannel + count - 1
    int firstChannel = 0;       // 0-based channel number of the first file
    int fps = 25;
    int width = 352;
    int height = 288;
    int keyInterval = 25; // frames from one key frame to the next
    PictureKind picture = PictureKind::Light;
    int videoKbps = 0; // average video bitrate; 0 codes at constant quality instead
    AudioKind audio = AudioKind::None;
    int audioRate = 8000;     // AAC samples per second (G.711 and voice: always 8000)
    double toneHz = 1000.0;   // test tone of channel 0
    double toneStepHz = 0.0;  // added per further channel
    double toneSweepHz = 0.0; // rise of the tone per second: no stretch of a sweep repeats
    VoiceEncoder voice;       // used with AudioKind::Voice
    GrecStatusLayout statusLayout = GrecStatusLayout::Flag;
    int statusIntervalMs = 1000; // one status record per interval
    bool alarm = false;
    bool grecIndex = true;         // write the key-frame index at the end of ".grec" files
    bool h264DataEnd = false;      // write where the data ends into ".h264" headers (else 0)
    bool svrHeaderFinished = true; // else the ".svr" header a recorder that lost power leaves
    // The recorder's clock jumps by clockJumpUs (back when negative) at clockJumpAtMs into the
    // recording (a recorder that sets its clock from GPS): every stamp written from there on
    // carries the jump; the pictures show the stamps written.
    int clockJumpAtMs = -1;
    int64_t clockJumpUs = 0;
    std::string deviceId = "CV0001"; // letters and digits; names and headers
    int serial = 1;                  // sequence number written into ".grec" names
    std::string h264DeviceTag = "JXB_DVR_10XX";
    double originLat = 47.3769; // start of the synthetic drive (south negative)
    double originLon = 8.5417;  // west negative
    int gpsFixAfterMs = 0;      // no GPS fix before this offset into the recording
};

// Pictures of a plan: from the start to start + duration, both included; picture i is stamped
// start + i x 1,000,000 / fps microseconds and is a key frame when i is a multiple of the key
// interval. A status record goes with the first picture at or after each status interval (a typed
// ".grec" G-sensor record with the picture after it).
int64_t VideoFrameCount(const RecordingPlan &plan);
int64_t VideoStamp(const RecordingPlan &plan, int64_t frameIndex);
// The stamp the recorder writes for a moment of the recording's own time (VideoStamp's): the
// same, or shifted by the clock jump once the jump has happened.
int64_t RecorderStamp(const RecordingPlan &plan, int64_t ownTimeUs);

// A plan for "a recording of the given seconds" with every other field at its default.
RecordingPlan MakePlan(const std::filesystem::path &root, const DateTime &start, int seconds,
                       int channels = 4);

} // namespace recwriter
