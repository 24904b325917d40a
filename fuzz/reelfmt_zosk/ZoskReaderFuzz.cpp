// Feeds arbitrary headers, index entries and frames to the ".svr" reader.
//   Input: the 56-byte header, every field as given (the magic is set right
//   unless the low half of its first byte is all ones); a little-endian
//   16-bit word whose low 12 bits give how many index entries follow (up to
//   the 4092 a file holds, and no more than the input has) and whose top bit
//   takes their offsets as counted from the data start, modulo 64 KiB, rather
//   than as file offsets; the entries; then the frames placed at 0x10000.
// The header's own entry count is independent of the entries given, as in a
// damaged file.
#include "LittleEndian.h"
#include "MemoryFile.h"
#include "libreelfmt_zosk/FileZOSK.h"
#include "libreelfmt_zosk/ZoskFileName.h"
#include "libreelfmt_zosk/ZoskFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void Exercise(CFileZOSK &reader)
{
    FileFrame first{}, second{};
    FileInfo info{};
    reader.GetFileInfo(&info);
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
        for (int i = 0; i < 6; ++i)
            reader.PrevIFrame(&first, &second);
        reader.ReadFrame(&first, &second);
    }
    reader.SeekBegin();
    reader.ReadFrame(&first, &second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ParseSvrStatus(data, size);
    const std::string name =
        "/r/" + std::string(reinterpret_cast<const char *>(data), size < 40 ? size : 40);
    SYSTEMTIME start{};
    ZoskGetStartTime(name.c_str(), &start);
    int channel = 0;
    ZoskGetChannel(name.c_str(), &channel);

    constexpr size_t kControl = 2;
    if (size < zosk::kHeaderSize + kControl)
        return 0;
    std::vector<uint8_t> file(zosk::kDataStart, 0);
    std::memcpy(file.data(), data, zosk::kHeaderSize);
    // Keep the magic right most of the time so that the rest gets parsed.
    if ((data[0] & 0x0F) != 0x0F)
        PutLe32(file.data(), zosk::kMagic);
    const uint16_t control = GetLe16(data + zosk::kHeaderSize);
    const bool fromDataStart = (control & 0x8000) != 0;
    size_t at = zosk::kHeaderSize + kControl;
    const size_t entries = std::min<size_t>(
        {control & 0x0FFFu, zosk::kMaxIndexEntries, (size - at) / zosk::kIndexEntrySize});
    for (size_t i = 0; i < entries; ++i) {
        uint8_t *entry = file.data() + zosk::kHeaderSize + i * zosk::kIndexEntrySize;
        std::memcpy(entry, data + at, zosk::kIndexEntrySize);
        if (fromDataStart)
            PutLe32(entry, static_cast<uint32_t>(zosk::kDataStart) + (GetLe32(data + at) & 0xFFFF));
        at += zosk::kIndexEntrySize;
    }
    file.insert(file.end(), data + at, data + size);

    MemoryFile memory("svr-fuzz", file);
    if (memory.Path().empty())
        return 0;
    // One reader for every run, as its buffer is large; each open starts afresh.
    static CFileZOSK reader;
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
