// Independent walkers over the three record-file layouts, written from the layouts alone, so
// that the tests check the writers' output rather than the writers' own code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace walk
{

enum class Kind { Key, Delta, Audio, Status };

struct Chunk {
    Kind kind;
    uint64_t offset;
    int64_t stamp = 0; // 0 where the layout stores none
    uint32_t backDistance = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> extension; // ".h264" status extension
};

struct IndexEntry {
    uint64_t offset;
    int64_t stamp;
};

struct Walk {
    std::vector<uint8_t> file;
    std::vector<Chunk> chunks;
    std::vector<IndexEntry> index;
    bool complete = false; // the chunks ran exactly up to the data end
};

std::vector<uint8_t> ReadAll(const std::filesystem::path &path);

Walk WalkGrec(const std::filesystem::path &path);
Walk WalkH264(const std::filesystem::path &path);
Walk WalkSvr(const std::filesystem::path &path);

} // namespace walk
