/*
 * Holds the state and shared helpers that format readers build on: the default sound format,
 * copy-out getters, stamp packing into frames, and checks that keep damaged stamps off the
 * recording's time line. A reader fills m_fileInfo, m_wfx and the terminal and I/O names while it
 * opens. The getters only copy those members out, so they answer with whatever the last open left.
 */
#include "lib/libreelfmt/RecFile.h"

#include "lib/libreelfmt/BinaryFile.h"

#include <cstring>
#include <ctime>

CRecFile::CRecFile()
{
    // Until a reader's open says otherwise, sound is 8 kHz 16-bit mono PCM and pictures run at 25
    // a second.
    SetDefaultWaveFormat(&m_wfx);
    m_fileInfo.nFrameRate = 25;
}

void CRecFile::SetDefaultWaveFormat(WAVEFORMATEX *wfx)
{
    wfx->wFormatTag = WAVE_FORMAT_PCM;
    wfx->nChannels = 1;
    wfx->nSamplesPerSec = 8000;
    wfx->nAvgBytesPerSec = 16000;
    wfx->nBlockAlign = 2;
    wfx->wBitsPerSample = 16;
    wfx->cbSize = 0;
}

int CRecFile::OpenSpan(const char *path, int channel)
{
    // No lighter open here: a span open costs a full OpenFile with no passwords and open flag 0.
    return OpenFile(path, channel, nullptr, 0, 0);
}

bool CRecFile::ReopenPath(CBinaryFile &file, const char *path)
{
    // Closed before the checks, so a false answer leaves the reader with no file open.
    CloseFile();
    // The path is kept in a 260-byte field; a longer one is not ours to cut.
    if (!path || std::strlen(path) >= sizeof(m_szPath))
        return false;
    if (!file.Open(path, m_pFolder))
        return false;
    std::strcpy(m_szPath, path);
    return true;
}

int64_t CRecFile::JoinStamp(DWORD low, DWORD high)
{
    // high 1 and low 5 give 0x100000005, that is 4294967301.
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

void CRecFile::SetFrameStamp(FileFrame *frame, int64_t stamp)
{
    const auto bits = static_cast<uint64_t>(stamp);
    frame->dwTimeLow = static_cast<DWORD>(bits);
    frame->dwTimeHigh = static_cast<DWORD>(bits >> 32);
}

void CRecFile::SetFrame(FileFrame *frame, int64_t stamp, const uint8_t *data, uint32_t length,
                        DWORD type)
{
    SetFrameStamp(frame, stamp);
    frame->pData = const_cast<BYTE *>(data);
    frame->dwLength = length;
    frame->dwReserved2 = 0;
    frame->dwType = type;
}

int CRecFile::AnswerOf(const CBinaryFile &file, int result)
{
    return file.ReadFailed() ? REELFMT_READ_ERROR : result;
}

void CRecFile::SetAudioFormat(int codec, int channels, int samplesPerSec, int bitsPerSample)
{
    m_nCodec = codec;
    // The frame size follows the codec even when the format fields below are rejected.
    m_nFrameBytes =
        codec == REELFMT_AUDIO_AAC ? REELFMT_AAC_FRAME_BYTES : REELFMT_VOICE_FRAME_BYTES;
    // Header values are untrusted: a format that cannot describe sound
    // (no channels, no rate, odd sample sizes) keeps the default.
    if ((bitsPerSample != 8 && bitsPerSample != 16) || channels < 1 || channels > 8 ||
        samplesPerSec < 1 || samplesPerSec > 384000) {
        SetDefaultWaveFormat(&m_wfx);
        return;
    }
    m_wfx.wFormatTag = WAVE_FORMAT_PCM;
    m_wfx.nChannels = static_cast<WORD>(channels);
    m_wfx.nSamplesPerSec = static_cast<DWORD>(samplesPerSec);
    m_wfx.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    // Derived, not read: 2 channels of 16 bits give a 4-byte block, and at 44100 Hz that is 176400
    // bytes a second.
    m_wfx.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    m_wfx.nAvgBytesPerSec = m_wfx.nSamplesPerSec * m_wfx.nBlockAlign;
    m_wfx.cbSize = 0;
}

int CRecFile::GetWaveFormat(WAVEFORMATEX *waveFormat, int *frameBytes, int *codec, int *codecParam)
{
    if (waveFormat)
        *waveFormat = m_wfx;
    if (frameBytes)
        *frameBytes = m_nFrameBytes;
    if (codec)
        *codec = m_nCodec;
    if (codecParam)
        *codecParam = m_nCodecParam;
    return REELFMT_OK;
}

int CRecFile::GetFileInfo(FileInfo *fileInfo)
{
    if (fileInfo)
        *fileInfo = m_fileInfo;
    return REELFMT_OK;
}

int CRecFile::GetTerminalInfo(TerminalInfo *terminalInfo)
{
    if (terminalInfo)
        *terminalInfo = m_terminalInfo;
    // The copy is made even without the record, so the caller then gets the zeroed member along
    // with the fail answer.
    return m_bHasTerminalInfo ? REELFMT_OK : REELFMT_FAIL;
}

int CRecFile::GetIOName(IOName *ioName)
{
    if (ioName)
        *ioName = m_ioName;
    return m_bHasIOName ? REELFMT_OK : REELFMT_FAIL;
}

bool CRecFile::StampOfStart(const SYSTEMTIME &start, int64_t *stamp)
{
    // Day 31 passes in every month and the year is not checked; timegm carries 31 April over to 1
    // May rather than failing.
    if (start.wMonth < 1 || start.wMonth > 12 || start.wDay < 1 || start.wDay > 31 ||
        start.wHour > 23 || start.wMinute > 59 || start.wSecond > 59)
        return false;
    struct tm t {
    };
    t.tm_year = start.wYear - 1900;
    t.tm_mon = start.wMonth - 1;
    t.tm_mday = start.wDay;
    t.tm_hour = start.wHour;
    t.tm_min = start.wMinute;
    t.tm_sec = start.wSecond;
    // Read as UTC, so no local time zone shifts the stamp; stamps are microseconds, so one second
    // past the epoch gives 1000000.
    const time_t seconds = timegm(&t);
    if (seconds == static_cast<time_t>(-1))
        return false;
    *stamp = static_cast<int64_t>(seconds) * 1000000;
    return true;
}

bool CRecFile::IsInRecording(int64_t stamp) const
{
    const int64_t first = m_fileInfo.llFirstStamp;
    const int64_t last = m_fileInfo.llLastStamp;
    // A last stamp before the first marks an unknown span, in which every stamp counts as inside.
    return last < first || (stamp >= first && stamp <= last);
}

bool CRecFile::IsNearRecording(int64_t stamp) const
{
    constexpr int64_t kBeforeUs = 1000000;
    constexpr int64_t kBehindUs = 60000000;
    const int64_t first = m_fileInfo.llFirstStamp;
    const int64_t last = m_fileInfo.llLastStamp;
    // Wide, so that no stamp from the file wraps.
    const __int128 at = stamp;
    // With first 10000000 and last 20000000, stamps from 9000000 through 80000000 are near.
    return last < first || (at >= static_cast<__int128>(first) - kBeforeUs &&
                            at <= static_cast<__int128>(last) + kBehindUs);
}

int64_t CRecFile::MomentStamp(int64_t stamp, int64_t picture) const
{
    // The picture's own stamp may be a damaged index entry's.
    if (IsNearRecording(stamp))
        return stamp;
    return IsNearRecording(picture) ? picture : m_fileInfo.llFirstStamp;
}
