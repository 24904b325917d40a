// Feeds arbitrary chunk data to the ".h264" reader: a valid header, then the
// fuzzer's bytes from 0x10000 on. Reads, seeks and steps must never crash
// nor read outside their buffers.
#include "MemoryFile.h"
#include "libreelfmt_vrel/FileVrel.h"
#include "libreelfmt_vrel/VrelFileName.h"
#include "libreelfmt_vrel/VrelFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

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

    if (size < 4)
        return 0;
    // The first four bytes choose the header's data end (0 most of the time).
    uint32_t dataEnd = 0;
    if (data[0] & 1)
        dataEnd = static_cast<uint32_t>(vrel::kDataStart) + ((data[1] | (data[2] << 8)) << 2);
    std::vector<uint8_t> file(vrel::kDataStart, 0);
    std::memcpy(file.data() + 80, (data[0] & 2) ? "ipc_350_62xx" : "JXB_DVR_10XX", 12);
    std::memcpy(file.data() + 68, &dataEnd, sizeof(dataEnd));
    file.insert(file.end(), data + 4, data + size);

    MemoryFile memory("vrel-fuzz", file);
    if (memory.Path().empty())
        return 0;
    // One reader for every run, as its buffer is large; each open starts afresh.
    static CFileVrel reader(0);
    if (reader.OpenFile(memory.Path().c_str(), 0, nullptr, 0, 0) == REELFMT_OK)
        Exercise(reader);
    reader.CloseFile();
    return 0;
}
