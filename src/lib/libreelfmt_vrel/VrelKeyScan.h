// Scans of a ".h264" file for chunk tags: these files have no index, so the
// first and last stamps, seeking and key-frame stepping all search the bytes.
#pragma once

#include "lib/libreelfmt/BinaryFile.h"
#include "lib/libreelfmt/RecordingChain.h"
#include "libreelfmt_vrel/VrelFormat.h"

#include <cstdint>

struct VrelKeyChunk {
    int64_t offset = 0;
    VrelChunkHeader header;
    uint32_t backDistance = 0; // from the extension; 0 when it has none
};

// Reads and checks the key chunk header at offset (with the first 48
// extension bytes); false when no complete key header stands there.
bool ReadVrelKeyProbe(const CBinaryFile &file, int64_t offset, VrelKeyChunk *out);

// From offset on: the first key chunk, skipping other chunks by their size.
bool FindVrelKeyForward(const CBinaryFile &file, int64_t offset, VrelKeyChunk *out);

// The last key chunk that starts before offset and at or after 0x10000.
bool FindVrelKeyBackward(const CBinaryFile &file, int64_t offset, VrelKeyChunk *out);

struct VrelLastPicture {
    int64_t stamp = 0;
    int64_t offset = 0;   // where its chunk starts
    uint64_t size = 0;    // header, extension and video
    bool skipped = false; // video chunks behind it were not taken
};

// The chunk headers of ".h264" files, for the chain walk. After damage
// reading goes on at a video chunk.
class VrelChainFormat : public IChainFormat
{
public:
    size_t HeaderBytes() const override { return vrel::kVideoHeaderSize; }
    bool Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const override;
    bool IsTag(const uint8_t *p, size_t n) const override;
};

// The last video chunk of the recording. From 0x10000 past the data end (or
// the end of the file when the data end is 0) a short scan back looks for
// it; a chunk stamped before the first stamp, or one that does not fit the
// file, is not the recording's (a reused file keeps an older recording's
// tail). Where the scan meets such a tail, or no video chunk near the end,
// the chain is walked from firstOffset instead of scanning back through the
// tail.
bool FindVrelLastPicture(const CBinaryFile &file, uint32_t dataEnd, int64_t firstOffset,
                         int64_t firstStamp, VrelLastPicture *out);
