// Test helper: the chunks of an AVI file's "movi" list, read by walking the
// RIFF structure (not trusting the index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RiffChunk {
    std::string id;
    std::vector<uint8_t> data;
};

std::vector<RiffChunk> ReadMoviChunks(const std::string &path);
