// The built ".grec" plug-in, loaded once for the whole test run, and the
// helpers the tests share: a temp folder, an open reader, reads and searches.
#pragma once

#include "FrameStamp.h"
#include "PluginLoader.h"
#include "TempFolder.h"
#include "reelfmt_api.h"

#include <string>
#include <vector>

// The process-wide loaded plug-in (loaded once, never unloaded while tests run).
const PluginLoader &Kzw();

// An open reader, closed at destruction.
class ReaderHandle
{
public:
    explicit ReaderHandle(const std::string &path);
    ~ReaderHandle();
    ReaderHandle(const ReaderHandle &) = delete;
    ReaderHandle &operator=(const ReaderHandle &) = delete;
    void *Get() const { return m_handle; }
    int OpenResult() const { return m_result; }

private:
    void *m_handle = nullptr;
    int m_result = 1;
};

// A frame as the tests compare them.
struct ReadFrameInfo {
    int type;
    int64_t stamp;
    uint32_t length;
    uint32_t frameNumber; // first 4 data bytes (video frames of GrecBuilder)
};
// Reads up to limit frames from the current position.
std::vector<ReadFrameInfo> ReadAll(void *handle, size_t limit = 100000);

std::vector<DayEntry> SearchDays(const std::string &root);
std::vector<FileGroup> SearchFiles(const std::string &day);
