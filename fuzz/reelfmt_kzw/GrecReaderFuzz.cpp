// Feeds arbitrary bytes to the ".grec" reader as a record file: open, file
// information, every frame, seeks, key-frame steps both ways, close. The
// first bytes also serve as a file name for the name rules.
#include "GrecReader.h"
#include "GrecSearch.h"
#include "TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

volatile uint8_t g_sink;

void Touch(const FileFrame &frame)
{
    // Reading both ends of the data shows a bad pointer or length at once.
    if (frame.dwLength != 0 && frame.pData) {
        g_sink = frame.pData[0];
        g_sink = frame.pData[frame.dwLength - 1];
    }
}

// The record file each input is written to, in a folder removed at exit. The
// name follows the rules, so the header's clock fallback reads it.
const std::string &InputPath()
{
    static const TempFolder folder;
    static const std::string path = folder.Path() + "fuzz-260307-102030-000001-0050100.grec";
    return path;
}

void ExerciseNameRules(const uint8_t *data, size_t size)
{
    std::string name;
    for (size_t i = 0; i < size && i < 64; ++i)
        name += (data[i] == '/' || data[i] == 0) ? '-' : char(data[i]);
    std::string path = "/r/" + name;
    CFileSearchKZW *search = CFileSearchKZW::Instance();
    search->MatchFileName(path.c_str());
    std::vector<int> channels;
    search->GetChannels(path.c_str(), channels);
    SYSTEMTIME st = {};
    search->GetStartTime(path.c_str(), &st);
    search->GetAlarmType(path.c_str());
    int rate = 0;
    search->GetFrameRate(path.c_str(), &rate);
}

void ReadSome(CRecFile &reader, int limit)
{
    for (int i = 0; i < limit; ++i) {
        FileFrame first = {}, second = {};
        if (reader.ReadFrame(&first, &second) != 0)
            break;
        Touch(first);
        Touch(second);
    }
}

void Step(CRecFile &reader, bool later, int count)
{
    for (int i = 0; i < count; ++i) {
        FileFrame first = {}, second = {};
        int result =
            later ? reader.NextIFrame(&first, &second) : reader.PrevIFrame(&first, &second);
        if (result != 0)
            break;
        Touch(first);
    }
}

void Seek(CRecFile &reader, uint64_t time)
{
    reader.SeekIFrame(DWORD(time & 0xFFFFFFFFu), DWORD(time >> 32), 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ExerciseNameRules(data, size);

    const std::string &path = InputPath();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    int result = 1;
    std::unique_ptr<CRecFile> reader(
        CFileSearchKZW::Instance()->CreateReader(path.c_str(), 0, nullptr, 0, 0, &result));
    if (!reader)
        return 0;
    FileInfo info = {};
    reader->GetFileInfo(&info);
    WAVEFORMATEX wfx = {};
    int frameBytes = 0, codec = 0, param = 0;
    reader->GetWaveFormat(&wfx, &frameBytes, &codec, &param);

    reader->SeekBegin();
    ReadSome(*reader, 2000);
    Step(*reader, false, 4);
    ReadSome(*reader, 3);

    // Stamps come from the file: compute around them without signed overflow.
    uint64_t first = uint64_t(info.llFirstStamp);
    uint64_t last = uint64_t(info.llLastStamp);
    uint64_t middle = first + (last - first) / 2;
    for (uint64_t t : {first, middle, last, last + 1}) {
        Seek(*reader, t);
        ReadSome(*reader, 5);
        Step(*reader, true, 3);
        Step(*reader, false, 3);
        Seek(*reader, t);
        Step(*reader, false, 2);
        Step(*reader, true, 2);
        ReadSome(*reader, 5);
    }
    reader->CloseFile();
    // The search's read of the span only: header, index and the last key chunk.
    if (reader->OpenSpan(path.c_str(), 0) == REELFMT_OK)
        reader->GetFileInfo(&info);
    reader->CloseFile();
    return 0;
}
