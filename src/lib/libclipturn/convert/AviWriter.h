// Writes RIFF AVI 1.0 files: one video stream, PCM audio tracks and status
// chunks. The first 2048 bytes are reserved for the header, which is
// written provisionally when the streams are set (so a file cut short still
// reads) and for good at close, followed by the "idx1" index.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct AviFile;

// Process-wide code of the last failure.
enum AviError {
    AVI_ERR_NONE = 0,
    AVI_ERR_SIZE_LIMIT = 1,
    AVI_ERR_OPEN = 2,
    AVI_ERR_WRITE = 4,
    AVI_ERR_INDEX = 5,
    AVI_ERR_HEADER = 6,
    AVI_ERR_NO_MEMORY = 8,
};

// Status chunks are written as stream 2 data: a stream number beyond the two
// declared streams, which players skip. ("00tx" would be read as video.)
constexpr char kAviTextChunkId[5] = "02tx";

// The file is created or truncated (owner read/write). nullptr on failure.
AviFile *AviOpenOutput(const char *path);
// fourcc "RGB" is stored as 0.
void AviSetVideo(AviFile *avi, int width, int height, double frameRate, const char *fourcc);
void AviSetAudio(AviFile *avi, int channels, long samplesPerSecond, int bits, int format,
                 long bitRate);
// Each append returns 0, or -1 with the last error set; a chunk that does not
// fit or cannot be written in full leaves the file as it was.
int AviWriteFrame(AviFile *avi, const void *data, long length, bool key);
int AviWriteAudio(AviFile *avi, const void *data, long length);
int AviWriteText(AviFile *avi, const void *data, long length);
// Index, final header, close. 0, or -1 when the index or header failed.
int AviClose(AviFile *avi);

void AviSetClipRange(AviFile *avi, DWORD startSeconds, DWORD endSeconds);
void AviSetAudioFlags(AviFile *avi, DWORD flags);
long AviVideoFrames(const AviFile *avi);
int AviGetLastError();

// Size limit: no chunk is written past this many bytes of file.
constexpr uint64_t kAviMaxFileBytes = 0xFEFFF7FFull;
