#include "TrackExport.h"

#include "ExportFilePath.h"
#include "common/LogWriter.h"

#include <algorithm>
#include <cstring>

namespace
{

// Records stored this long after the range's end stop the reading: a
// channel file is in stamp order, give or take its interleaving. One damaged
// stamp must not end it, so the reading stops only once this many records
// in a row lie past the end (pictures, sound and status agreeing).
constexpr uint64_t kReadPastEndUs = 2000000;
constexpr int kRecordsPastEnd = 8;

uint64_t StampOf(const FileFrame &frame)
{
    return uint64_t(frame.dwTimeLow) | (uint64_t(frame.dwTimeHigh) << 32);
}

} // namespace

CTrackExport::~CTrackExport()
{
    Stop();
}

int CTrackExport::Open(const std::string &pluginPath, const char (*paths)[TROUT_PATH_BYTES],
                       const int *channels, int count, const std::vector<FilePassword> &passwords)
{
    auto entity = std::make_shared<CReelfmtEntity>();
    if (entity->Load(pluginPath.c_str()) != 0)
        return 1;
    entity->Initialize();
    bool haveStamp = false;
    for (int i = 0; i < count; ++i) {
        char path[TROUT_PATH_BYTES];
        std::memcpy(path, paths[i], sizeof(path));
        path[sizeof(path) - 1] = '\0';
        void *handle = nullptr;
        const int result = entity->OpenFile(path, channels[i], passwords.data(),
                                            int(passwords.size()), 1, &handle);
        if (result != 0 || !handle) {
            CLogWriter::Instance()->WriteFormat(1, "Trackout: %s not opened (%d)", path, result);
            m_channels.clear();
            return result == 2 ? 2 : 1;
        }
        Channel channel;
        channel.file = std::make_unique<CReelfmt>(handle, entity);
        channel.number = channels[i];
        FileInfo info{};
        if (channel.file->GetFileInfo(&info) == 0 && info.llFirstStamp > 0) {
            const uint64_t first = uint64_t(info.llFirstStamp);
            m_baseStamp = haveStamp ? std::min(m_baseStamp, first) : first;
            haveStamp = true;
        }
        m_channels.push_back(std::move(channel));
    }
    return m_channels.empty() ? 1 : 0;
}

int CTrackExport::ExportFile(int kind, const char *proposedPath)
{
    const char *extension = TrackFileExtension(kind);
    if (!extension || !proposedPath || m_bStarted || m_writer)
        return 1;
    std::string proposed(proposedPath, strnlen(proposedPath, TROUT_PATH_BYTES));
    std::string chosen;
    auto file = CreateUniqueFile(proposed, extension, TROUT_PATH_BYTES - 1, &chosen);
    if (!file) {
        CLogWriter::Instance()->WriteFormat(1, "Trackout: cannot create %s%s", proposed.c_str(),
                                            extension);
        return 1;
    }
    m_writer = MakeTrackWriter(kind, std::move(file));
    m_writer->Begin();
    m_path = chosen;
    return 0;
}

int CTrackExport::SetSampleCallBack(void *user, TrackoutSampleCallBack callback)
{
    if (m_bStarted)
        return 1;
    m_pfnSample = callback;
    m_pSampleUser = user;
    return 0;
}

int CTrackExport::SetEndCallBack(void *user, TrackoutEndCallBack callback)
{
    if (m_bStarted)
        return 1;
    m_pfnEnd = callback;
    m_pEndUser = user;
    return 0;
}

int CTrackExport::Start(int startMs, int endMs)
{
    // One run per opened recording: the file of the export is written once.
    if (m_bStarted || m_channels.empty() || startMs < 0 || endMs < startMs)
        return 1;
    m_rangeFrom = m_baseStamp + uint64_t(startMs) * 1000u;
    m_rangeTo = m_baseStamp + uint64_t(endMs) * 1000u;
    m_bStarted = true;
    return m_thread.Start(&CTrackExport::ExportProc, this) ? 0 : 1;
}

void CTrackExport::Stop()
{
    if (m_thread.IsRunning())
        m_thread.Stop(INFINITE);
    if (m_writer)
        m_writer->Finish(); // a file without a run, or a run that never got going
}

DWORD CTrackExport::ExportProc(void *context)
{
    static_cast<CTrackExport *>(context)->ExportRange();
    return 0;
}

void CTrackExport::ExportRange()
{
    for (Channel &channel : m_channels) {
        if (m_thread.WaitStop(0))
            break;
        if (ExportChannel(channel))
            break; // the first channel with status records is the export's
    }
    const bool written = !m_writer || m_writer->Finish();
    int code = written ? TROUT_END_DONE : TROUT_END_WRITE_FAILED;
    if (m_bReadFailed)
        code = TROUT_END_READ_FAILED; // what was written stops short of the range
    if (!m_thread.WaitStop(0) && m_pfnEnd)
        m_pfnEnd(code, m_pEndUser);
}

bool CTrackExport::ExportChannel(Channel &channel)
{
    bool sawStatus = false;
    int pastEnd = 0; // records in a row stamped past the range
    channel.file->SeekBegin();
    while (!m_thread.WaitStop(0)) {
        FileFrame frames[2] = {};
        if (const int read = channel.file->ReadFrame(&frames[0], &frames[1]); read != 0) {
            if (read == REELFMT_READ_ERROR) {
                CLogWriter::Instance()->WriteFormat(
                    1, "Trackout: channel %d could not be read to the range's end", channel.number);
                m_bReadFailed = true;
                return true;
            }
            break;
        }
        // The second record of a read is the earlier one.
        for (int i = 1; i >= 0; --i) {
            const FileFrame &frame = frames[i];
            if (frame.dwLength == 0 || !frame.pData)
                continue;
            const uint64_t stamp = StampOf(frame);
            pastEnd = stamp > m_rangeTo + kReadPastEndUs ? pastEnd + 1 : 0;
            if (frame.dwType != REELFMT_FRAME_STATUS)
                continue;
            sawStatus = true;
            if (stamp >= m_rangeFrom && stamp <= m_rangeTo)
                Deliver(channel.number, frame, stamp);
        }
        if (pastEnd >= kRecordsPastEnd)
            break;
    }
    return sawStatus;
}

void CTrackExport::Deliver(int channel, const FileFrame &frame, uint64_t stamp)
{
    if (m_writer)
        m_writer->Add(ReadStatusBlocks(frame.pData, frame.dwLength), stamp);
    if (m_pfnSample)
        m_pfnSample(channel, reinterpret_cast<const GpsStatusRecord *>(frame.pData),
                    int(frame.dwLength), uint32_t(stamp), uint32_t(stamp >> 32), m_pSampleUser);
}
