// Scans of a ".h264" file for key chunks (these files have no index: seeking
// and key-frame stepping search the bytes), and its chunks for the chain walk.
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

// The chunk headers of ".h264" files, for the chain walk. After damage
// reading goes on at a video chunk.
class VrelChainFormat : public IChainFormat
{
public:
    size_t HeaderBytes() const override { return vrel::kVideoHeaderSize; }
    bool Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const override;
    bool IsTag(const uint8_t *p, size_t n) const override;
};
