// Feeds arbitrary ".h264" files to the reader: the input's first 592 bytes
// are the file header, every field of it as given, and the rest is the chunk
// data from 0x10000 on. Reads, seeks and steps must never crash nor read
// outside their buffers.
#include "MemoryFile.h"
#include "libreelfmt_vrel/FileVrel.h"
#include "libreelfmt_vrel/VrelFileName.h"
#include "libreelfmt_vrel/VrelFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Where the header holds its device-family tag.
constexpr size_t kFamilyAt = 80;

void Exercise(CFileVrel &reader)
{
    FileFrame first{}, second{};
    FileInfo info{};
    reader.GetFileInfo(&info);
    reader.SeekBegin();
    for (int i = 0; i < 64 && reader.ReadFrame(&first, &second) == 0; ++i) {
    }
    // Unsigned: stamps from a damaged file may lie anywhere.
    const uint64_t firstStamp = static_cast<uint64_t>(info.llFirstStamp);
    const uint64_t span = static_cast<uint64_t>(info.llLastStamp) - firstStamp;
    for (uint64_t part = 0; part <= 4; ++part) {
        const uint64_t time = firstStamp + span / 4 * part;
        reader.SeekIFrame(static_cast<DWORD>(time), static_cast<DWORD>(time >> 32), 0);
        reader.ReadFrame(&first, &second);
        for (int i = 0; i < 4; ++i)
            reader.NextIFrame(&first, &second);
        reader.ReadFrame(&first, &second);
        for (int i = 0; i < 6; ++i)
            reader.PrevIFrame(&first, &second);
        reader.ReadFrame(&first, &second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The raw bytes as a header and as a status extension.
    VrelFileHeader header;
    ParseVrelHeader(data, size, &header);
    ParseVrelStatusExtension(data, size);
    const std::string name =
        "/r/" + std::string(reinterpret_cast<const char *>(data), size < 40 ? size : 40);
    SYSTEMTIME start{};
    VrelGetStartTime(name.c_str(), &start);
    VrelGetFrameRate(name.c_str());

    std::vector<uint8_t> file(vrel::kDataStart, 0);
    const size_t headerBytes = std::min(size, vrel::kHeaderSize);
    std::memcpy(file.data(), data, headerBytes);
    // A file of an unknown device family is never read on: unless the low
    // half of the first byte (which no reader looks at) is all ones, an
    // unknown tag is replaced by one of the two known ones, so that mutated
    // headers still reach the data.
    if ((file[0] & 0x0F) != 0x0F &&
        !IsVrelDeviceFamily(file.data() + kFamilyAt, vrel::kHeaderSize - kFamilyAt)) {
        std::memset(file.data() + kFamilyAt, 0, 16);
        std::memcpy(file.data() + kFamilyAt, (file[0] & 0x10) ? "ipc_350_62xx" : "JXB_DVR_10XX",
                    12);
    }
    file.insert(file.end(), data + headerBytes, data + size);

    MemoryFile memory("vrel-fuzz", file);
    if (memory.Path().empty())
        return 0;
    // One reader for every run, as its buffer is large; each open starts afresh.
    static CFileVrel reader(0);
    if (reader.OpenFile(memory.Path().c_str(), 0, nullptr, 0, 0) == REELFMT_OK)
        Exercise(reader);
    reader.CloseFile();
    // The search's read of the span only, whether the whole open took the file or not.
    if (reader.OpenSpan(memory.Path().c_str(), 0) == REELFMT_OK) {
        FileInfo info = {};
        reader.GetFileInfo(&info);
    }
    reader.CloseFile();
    return 0;
}
