/*
 * Damages finished recordings in place for reader tests. WriteDamagedRecording writes the intact
 * files, then applies each requested damage in turn: appending data from an older recording,
 * overwriting a byte range with data from another recording, and flipping one bit of a picture's
 * length or stamp field. Pictures are found by WalkPictures, which steps chunk by chunk from the
 * fixed data start using each format's length fields and stops at the ".grec" index when one is
 * recorded. Every step reads the whole file and writes it back, so later steps see earlier damage.
 */
#include "recwriter/Damage.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace recwriter
{
namespace
{

std::vector<uint8_t> ReadAll(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path &file, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

uint32_t Get32(const std::vector<uint8_t> &b, size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("chunk header beyond the end of the file");
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

size_t DataStart(Format format)
{
    // Chunks begin at byte 512 in ".grec" files and at 65536 in the other formats.
    return format == Format::Grec ? 512 : 65536;
}

// The pictures' chunks, walking the chunks as the writers lay them out, up to the data end.
std::vector<PictureChunk> WalkPictures(Format format, const std::vector<uint8_t> &b, size_t end)
{
    std::vector<PictureChunk> pictures;
    switch (format) {
    case Format::Grec:
        for (size_t at = DataStart(format); at + 8 <= end;) {
            // A ".grec" picture chunk has 'd' in byte 2 and '0' or '1' in byte 1; '0' marks a key
            // picture.
            const bool video = b[at + 2] == 'd' && (b[at + 1] == '0' || b[at + 1] == '1');
            // Picture chunks have a 32-byte header, others 16, each followed by the length stored
            // at offset 4.
            const size_t size = (video ? 32 : 16) + size_t{Get32(b, at + 4)};
            if (video)
                pictures.push_back({at, size, b[at + 1] == '0'});
            at += size;
        }
        break;
    case Format::H264:
        for (size_t at = DataStart(format); at + 8 <= end;) {
            if (b[at + 2] == 'i') {
                // A picture spans 24 header bytes plus the low 16 bits of the field at 12 plus the
                // length at 8; any other chunk spans 8 bytes plus the low 16 bits at 4.
                const size_t size =
                    24 + size_t{uint16_t(Get32(b, at + 12))} + size_t{Get32(b, at + 8)};
                pictures.push_back({at, size, b[at + 1] == '0'});
                at += size;
            } else {
                at += 8 + size_t{uint16_t(Get32(b, at + 4))};
            }
        }
        break;
    case Format::Svr:
        for (size_t at = DataStart(format); at + 32 <= end;) {
            const size_t size = 32 + size_t{Get32(b, at + 20)};
            // A chunk whose first field is 1 is a picture; a nonzero second field marks it key.
            if (Get32(b, at) == 1)
                pictures.push_back({at, size, Get32(b, at + 4) != 0});
            at += size;
        }
        break;
    }
    return pictures;
}

// Where the data end: the ".grec" index stands behind them.
size_t DataEnd(Format format, const std::vector<uint8_t> &b)
{
    if (format == Format::Grec && b.size() >= 512) {
        // The index offset is read from byte 68; zero or an offset past the end leaves the whole
        // file as data.
        const size_t index = Get32(b, 68);
        if (index != 0 && index <= b.size())
            return index;
    }
    return b.size();
}

size_t PictureChunkAt(Format format, const std::vector<uint8_t> &b, int picture)
{
    const std::vector<PictureChunk> pictures = WalkPictures(format, b, DataEnd(format, b));
    if (picture < 0 || static_cast<size_t>(picture) >= pictures.size())
        throw std::runtime_error("no such picture");
    return pictures[static_cast<size_t>(picture)].at;
}

size_t LengthField(Format format)
{
    switch (format) {
    case Format::Grec:
        return 4;
    case Format::H264:
        return 8;
    case Format::Svr:
        return 20;
    }
    return 0;
}

size_t StampField(Format format)
{
    return format == Format::Svr ? 24 : 16;
}

void FlipPictureBit(Format format, const std::filesystem::path &file, int picture, size_t field,
                    int bit)
{
    std::vector<uint8_t> bytes = ReadAll(file);
    // Bits count from the low bit of the field's first byte: bit 9 flips mask 0x02 in the second
    // byte.
    const size_t at = PictureChunkAt(format, bytes, picture) + field + size_t(bit / 8);
    if (at >= bytes.size())
        throw std::runtime_error("picture header beyond the end of the file");
    bytes[at] ^= static_cast<uint8_t>(1u << (bit % 8));
    WriteAll(file, bytes);
}

} // namespace

std::vector<PictureChunk> PictureChunks(Format format, const std::filesystem::path &file)
{
    const std::vector<uint8_t> bytes = ReadAll(file);
    return WalkPictures(format, bytes, DataEnd(format, bytes));
}

std::pair<size_t, size_t> ClusterPlace(Format format, const std::filesystem::path &file,
                                       const Damage &damage)
{
    const std::vector<uint8_t> bytes = ReadAll(file);
    // A place of 1 or more puts the cluster past the end, so the file grows by clusterBytes.
    if (damage.clusterAt >= 1)
        return {bytes.size(), bytes.size() + damage.clusterBytes};
    const size_t start = DataStart(format);
    const size_t end = DataEnd(format, bytes);
    // The place is a fraction of the data area rounded down to 4096 bytes: start 65536, end 165536
    // and 0.5 give 115536, rounded to 114688; the range is clipped at the data end.
    size_t at = start + static_cast<size_t>(static_cast<double>(end - start) * damage.clusterAt);
    at = std::max(start, at / 4096 * 4096);
    return {at, std::min(end, at + damage.clusterBytes)};
}

void FlipPictureLengthBit(Format format, const std::filesystem::path &file, int picture, int bit)
{
    FlipPictureBit(format, file, picture, LengthField(format), bit);
}

void FlipPictureStampBit(Format format, const std::filesystem::path &file, int picture, int bit)
{
    FlipPictureBit(format, file, picture, StampField(format), bit);
}

PathList WriteDamagedRecording(Format format, const RecordingPlan &plan, const Damage &damage)
{
    PathList paths = WriteRecording(format, plan);
    if (damage.behindStart) {
        RecordingPlan behind = plan;
        behind.start = *damage.behindStart;
        behind.durationMs = damage.behindSeconds * 1000;
        behind.clockJumpAtMs = -1;
        // The older recording always differs in picture size from the main one.
        behind.width = plan.width > 176 ? 176 : 352;
        behind.height = plan.height > 144 ? 144 : 288;
        behind.svrHeaderFinished = true;
        // A per-process scratch directory, removed once its files are copied.
        behind.root = plan.root / (".behind-" + std::to_string(getpid()));
        const PathList olderPaths = WriteRecording(format, behind);
        // Files are paired by their position in the two path lists.
        for (size_t i = 0; i < paths.size(); ++i) {
            std::vector<uint8_t> bytes = ReadAll(paths[i]);
            const std::vector<uint8_t> older = ReadAll(olderPaths[i]);
            // With behindAtChunk the older file's chunks from its data start are appended;
            // otherwise only its bytes beyond the main file's length.
            const size_t from = damage.behindAtChunk ? DataStart(format) : bytes.size();
            if (older.size() > from)
                bytes.insert(bytes.end(), older.begin() + static_cast<ptrdiff_t>(from),
                             older.end());
            WriteAll(paths[i], bytes);
        }
        std::filesystem::remove_all(behind.root);
    }
    if (damage.clusterFrom) {
        // The places are taken before the cluster is written: the data end stays.
        std::vector<std::pair<size_t, size_t>> places;
        for (const auto &path : paths)
            places.push_back(ClusterPlace(format, path, damage));
        RecordingPlan other = plan;
        other.start = *damage.clusterFrom;
        // The other recording runs 20 s longer so it has bytes wherever the cluster may lie.
        other.durationMs = plan.durationMs + 20000;
        other.clockJumpAtMs = -1;
        other.root = plan.root / (".cluster-" + std::to_string(getpid()));
        const PathList otherPaths = WriteRecording(format, other);
        for (size_t i = 0; i < paths.size(); ++i) {
            std::vector<uint8_t> bytes = ReadAll(paths[i]);
            const std::vector<uint8_t> from = ReadAll(otherPaths[i]);
            const auto [begin, end] = places[i];
            if (end > from.size())
                throw std::runtime_error("the other recording is too short for the cluster");
            // A cluster past the end extends the file; otherwise bytes are overwritten in place.
            bytes.resize(std::max(bytes.size(), end));
            std::copy(from.begin() + static_cast<ptrdiff_t>(begin),
                      from.begin() + static_cast<ptrdiff_t>(end),
                      bytes.begin() + static_cast<ptrdiff_t>(begin));
            WriteAll(paths[i], bytes);
        }
        std::filesystem::remove_all(other.root);
    }
    // Pictures are counted in the file as it now stands, after any appended or overwritten data.
    if (damage.flipLengthOfPicture >= 0) {
        for (const auto &path : paths)
            FlipPictureLengthBit(format, path, damage.flipLengthOfPicture, damage.flipLengthBit);
    }
    // Walks the file again after any length flip, which can change where later chunks are found.
    if (damage.flipStampOfPicture >= 0) {
        for (const auto &path : paths)
            FlipPictureStampBit(format, path, damage.flipStampOfPicture, damage.flipStampBit);
    }
    return paths;
}

} // namespace recwriter
