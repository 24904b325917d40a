// Read errors inside the three record-file readers: each input names a
// reader, a place where reads of the file fail (from there on, or one 4 KB
// stretch) and the file itself. A reader over a copy that fails is compared
// call by call with one over a copy that reads; a call that hides a failed
// read (takes it for the end, answers with another length or frame) stops
// the run. A call in which a read failed may hand out a frame only when it
// is the one the readable copy gives (read whole before a read-ahead that
// failed); any other answer than a read error stops the run even where the
// readable copy answers alike (both at the end, say).
//   Input: byte 0 the reader (modulo 3: .grec, .h264, .svr), byte 1 bit 0
//   one 4 KB stretch, bytes 2-5 the failing offset (little-endian, modulo the
//   file size), bytes 6-7 the length of the file's head (little-endian), then
//   the file: a ".grec" whole; an ".h264" or ".svr" as its head, then the data
//   that starts at 64 KiB (the zeros between are left out of the input).
#include "GrecReader.h"
#include "ReadErrorOracle.h"
#include "ReadFault.h"
#include "TempFolder.h"
#include "libreelfmt_vrel/FileVrel.h"
#include "libreelfmt_zosk/FileZOSK.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One reader, in the form the oracle drives.
class FuzzReader
{
public:
    FuzzReader(int kind, bool failing) : m_kind(kind), m_failing(failing) {}

    int Open(const std::string &path)
    {
        switch (m_kind) {
        case 0:
            m_reader = std::make_unique<CFileH264>();
            break;
        case 1:
            m_reader = std::make_unique<CFileVrel>(0);
            break;
        default:
            m_reader = std::make_unique<CFileZOSK>();
            break;
        }
        return m_reader->OpenFile(path.c_str(), 0, nullptr, 0, 0);
    }
    FileInfo Info()
    {
        FileInfo info = {};
        m_reader->GetFileInfo(&info);
        return info;
    }
    int Read(FileFrame *frame)
    {
        return Watch("read", [&] {
            FileFrame second = {};
            return m_reader->ReadFrame(frame, &second);
        });
    }
    int Next(FileFrame *frame)
    {
        return Watch("next key frame", [&] {
            FileFrame second = {};
            return m_reader->NextIFrame(frame, &second);
        });
    }
    int Prev(FileFrame *frame)
    {
        return Watch("previous key frame", [&] {
            FileFrame second = {};
            return m_reader->PrevIFrame(frame, &second);
        });
    }
    int Seek(int64_t time)
    {
        return Watch("seek", [&] {
            const auto bits = static_cast<uint64_t>(time);
            return m_reader->SeekIFrame(DWORD(bits), DWORD(bits >> 32), 0);
        });
    }
    int SeekBegin()
    {
        return Watch("seek to the start", [&] { return m_reader->SeekBegin(); });
    }

private:
    // A call of the failing reader in which a read failed answers a read
    // error or a frame (which the oracle compares); never the end, "no key
    // frame" or another failure.
    template <typename Call> int Watch(const char *name, Call &&call)
    {
        const int before = ReadFault_Count();
        const int result = call();
        if (m_failing && ReadFault_Count() > before && result != REELFMT_OK &&
            result != REELFMT_READ_ERROR) {
            std::fprintf(stderr,
                         "read error hidden (reader %d): %s answered %s after a failed read\n",
                         m_kind, name, ReelfmtResultText(result));
            std::abort();
        }
        return result;
    }

    int m_kind;
    bool m_failing;
    std::unique_ptr<CRecFile> m_reader;
};

const char *const kNames[] = {"fuzz-260307-102030-000001-0050100.grec", "ch01_20260307102030.h264",
                              "ch01_20260307102030.svr"};

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}

// The file an input stands for: its head, then its data from 64 KiB on.
std::vector<uint8_t> FileOf(int kind, size_t headLength, const uint8_t *data, size_t size)
{
    if (kind == 0)
        return std::vector<uint8_t>(data, data + size);
    constexpr size_t kDataStart = 0x10000;
    const size_t head = std::min({headLength, size, kDataStart});
    std::vector<uint8_t> file(data, data + head);
    file.resize(kDataStart);
    file.insert(file.end(), data + head, data + size);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kControl = 8;
    if (size <= kControl)
        return 0;
    const int kind = data[0] % 3;
    const bool stretch = (data[1] & 1) != 0;
    const uint32_t offset = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 |
                            uint32_t(data[5]) << 24;
    const size_t headLength = size_t(data[6]) | size_t(data[7]) << 8;
    const std::vector<uint8_t> file = FileOf(kind, headLength, data + kControl, size - kControl);
    const size_t fileSize = file.size();

    static const TempFolder cleanFolder;
    static const TempFolder failingFolder;
    const std::string clean = cleanFolder.Path() + kNames[kind];
    const std::string failing = failingFolder.Path() + kNames[kind];
    if (!WriteFile(clean, file) || !WriteFile(failing, file))
        return 0;

    FuzzReader failingReader(kind, true);
    FuzzReader cleanReader(kind, false);
    ScopedReadFault fault(failing.c_str(), offset % fileSize, stretch ? 4096 : -1);
    read_error_oracle::Compare(
        failingReader, failing, cleanReader, clean,
        [&](const std::string &finding) {
            std::fprintf(stderr, "read error hidden (reader %d, fault at %u%s): %s\n", kind,
                         unsigned(offset % fileSize), stretch ? ", 4 KB" : "", finding.c_str());
            std::abort();
        },
        2000);
    return 0;
}
