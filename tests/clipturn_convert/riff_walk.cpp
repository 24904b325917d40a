/*
 * Reads the whole file into memory and, if it starts with "RIFF", steps over the top-level chunks
 * after the 12-byte header until the first LIST of type "movi". It returns that list's subchunks
 * as id and payload pairs. A missing file, a non-RIFF file or a file with no movi list gives an
 * empty vector.
 */
#include "riff_walk.h"

#include "LittleEndian.h"

#include <cstdio>
#include <fstream>
#include <iterator>

std::vector<RiffChunk> ReadMoviChunks(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
    std::vector<RiffChunk> chunks;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF")
        return chunks;
    size_t at = 12;
    while (at + 12 <= b.size()) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = GetLe32(b.data() + at + 4);
        if (id == "LIST" &&
            std::string(b.begin() + long(at) + 8, b.begin() + long(at) + 12) == "movi") {
            size_t c = at + 12;
            // Clamped to the file size, so a list that claims more bytes than the file holds still
            // yields the chunks that fit.
            const size_t end = std::min(b.size(), at + 8 + size);
            while (c + 8 <= end) {
                const uint32_t len = GetLe32(b.data() + c + 4);
                if (c + 8 + len > end)
                    break;
                chunks.push_back(
                    {std::string(b.begin() + long(c), b.begin() + long(c) + 4),
                     std::vector<uint8_t>(b.begin() + long(c) + 8, b.begin() + long(c + 8 + len))});
                // An odd length is followed by one pad byte, so a 5-byte chunk advances c by 14.
                c += 8 + len + (len & 1);
            }
            return chunks;
        }
        at += 8 + size + (size & 1);
    }
    return chunks;
}
