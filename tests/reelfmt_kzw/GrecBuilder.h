// Builds small ".grec" files byte by byte, so that tests control every
// header field, chunk and index entry (including damaged ones).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GrecChunk {
    enum Kind { Key, Delta, Audio, AudioWb, Status } kind = Key;
    int64_t stamp = 0;
    std::vector<uint8_t> data;
    uint8_t channel = '0';
    int64_t offset = 0; // filled by Build
};

class GrecBuilder
{
public:
    uint8_t start[6] = {26, 3, 7, 10, 20, 30}; // 2026-03-07 10:20:30
    uint32_t dataStart = 0;
    int audioType = 0;
    int statusType = 0;
    int audioChannels = 0;
    int audioRate = 0;
    int audioBits = 0;
    std::string texts[4] = {"DEV-0001", "slot one", "slot two", "slot three"};

    enum class Index { None, Valid, BadMagic, Empty };
    Index index = Index::Valid;

    std::vector<GrecChunk> chunks;

    // Video frames: count frames from firstStamp, one key frame every
    // keyInterval, frameUs apart, each payloadSize bytes that carry the
    // frame number in their first 4 bytes.
    void AddVideo(int count, int64_t firstStamp, int64_t frameUs, int keyInterval,
                  size_t payloadSize = 600);
    void AddChunk(GrecChunk::Kind kind, int64_t stamp, std::vector<uint8_t> data);

    std::vector<uint8_t> Build();
    bool WriteTo(const std::string &path);

    // Offsets of the key chunks in the last Build.
    std::vector<int64_t> keyOffsets;
};

// Payload of video frame n as AddVideo makes it.
std::vector<uint8_t> VideoPayload(uint32_t frameNumber, size_t size);
uint32_t FrameNumberOf(const uint8_t *data);

void PutLE16(std::vector<uint8_t> &out, size_t at, uint16_t value);
void PutLE32(std::vector<uint8_t> &out, size_t at, uint32_t value);
void PutLE64(std::vector<uint8_t> &out, size_t at, uint64_t value);
bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// A file name that follows the ".grec" naming rules:
// "NN-YYMMDD-HHMMSS-000000-00<rate><alarm>0<channel>00.grec" (channel counted
// from 1; two digits when above 9).
std::string GrecName(int year, int month, int day, int hour, int minute, int second, int channel,
                     char alarm = '0', char rate = '5');
