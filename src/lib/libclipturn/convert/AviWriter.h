// Writes RIFF AVI 1.0 files: one video stream, PCM audio tracks and status
// chunks. The first 2048 bytes are reserved for the header, which is
// written provisionally when the streams are set (so a file cut short still
// reads) and for good at close, followed by the "idx1" index. The file is
// made under a name of its own beside the target and takes the target's
// name only when closed whole, so nothing unfinished is ever seen there.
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
    AVI_ERR_RENAME = 7,
    AVI_ERR_NO_MEMORY = 8,
};

// Status chunks are written as stream 2 data: a stream number beyond the two
// declared streams, which players skip. ("00tx" would be read as video.)
constexpr char kAviTextChunkId[5] = "02tx";

// Creates the file beside path (read/write for everyone the umask allows).
// nullptr on failure.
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
// Index, final header, close, then the file takes its name (replacing a file
// of that name). 0, or -1 when the index or header failed or the name could
// not be taken: the file is then removed and an older one of the name kept.
int AviClose(AviFile *avi);
// Closes and removes the file: nothing is left under either name.
void AviDiscard(AviFile *avi);

void AviSetClipRange(AviFile *avi, DWORD startSeconds, DWORD endSeconds);
void AviSetAudioFlags(AviFile *avi, DWORD flags);
long AviVideoFrames(const AviFile *avi);
int AviGetLastError();

// Size limit: no chunk is written past this many bytes of file.
constexpr uint64_t kAviMaxFileBytes = 0xFEFFF7FFull;
