// One open record file. A format reader derives from CRecFile, parses the
// file in OpenFile and fills the members below; the exported REELFMT_FE*
// functions call these operations on the handle.
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <cstdint>

class CBinaryFile;
class COpenFolder;

class CRecFile
{
public:
    CRecFile();
    // A derived reader's destructor closes its file.
    virtual ~CRecFile() = default;
    CRecFile(const CRecFile &) = delete;
    CRecFile &operator=(const CRecFile &) = delete;

    // Opens and parses the file; 0 when opened, else the reader's result.
    virtual int OpenFile(const char *path, int channel, const FilePassword *passwords,
                         int passwordCount, int openFlag) = 0;
    // Opens for the recording's span alone (a search listing it): the file
    // info and names as OpenFile gives them, read from what the file's own
    // structure points to where it says enough. Frames cannot be read after
    // it. By default the whole open.
    virtual int OpenSpan(const char *path, int channel);
    // Files right in folder are opened there from now on (null: by their
    // paths); the folder outlives the reader's opens.
    void OpenFilesIn(const COpenFolder *folder) { m_pFolder = folder; }
    virtual int CloseFile() = 0;
    // Back to the first frame; 1 when no file is open.
    virtual int SeekBegin() = 0;
    // The next frame in file order into first (second only when one chunk
    // yields two frames); 1 at the end or on a read failure.
    virtual int ReadFrame(FileFrame *first, FileFrame *second) = 0;
    // The next ReadFrame gives the key frame at or nearest the time.
    virtual int SeekIFrame(DWORD timeLow, DWORD timeHigh, int reserved) = 0;
    // The next (later) key frame.
    virtual int NextIFrame(FileFrame *first, FileFrame *second) = 0;
    // The previous (earlier) key frame.
    virtual int PrevIFrame(FileFrame *first, FileFrame *second) = 0;
    virtual void SetAudioFormat(int codec, int channels, int samplesPerSec, int bitsPerSample);

    int GetWaveFormat(WAVEFORMATEX *waveFormat, int *frameBytes, int *codec, int *codecParam);
    int GetFileInfo(FileInfo *fileInfo);
    // Copy always; 0 when the file carried the record, else 1.
    int GetTerminalInfo(TerminalInfo *terminalInfo);
    int GetIOName(IOName *ioName);
    // After an open that answered 0: a read failed on the way, and the file
    // info tells what the readable part, the header and the index give (the
    // recording may be longer).
    bool PartlyRead() const { return m_bPartlyRead; }
    // What reading, a step forward or a seek answers where it finds nothing
    // more: the end of the recording, unless a read failed now or at the open.
    int EndResult(bool readFailed) const
    {
        return readFailed || m_bPartlyRead ? REELFMT_READ_ERROR : REELFMT_FAIL;
    }

protected:
    static void SetDefaultWaveFormat(WAVEFORMATEX *wfx);
    // Closes what the reader has open, opens path into file and keeps it as
    // the reader's path; false when the path is null, longer than the path
    // field holds, or does not open.
    bool ReopenPath(CBinaryFile &file, const char *path);
    // A frame's time stamp is carried as two 32-bit halves.
    static int64_t JoinStamp(DWORD low, DWORD high);
    static void SetFrameStamp(FileFrame *frame, int64_t stamp);
    static void SetFrame(FileFrame *frame, int64_t stamp, const uint8_t *data, uint32_t length,
                         DWORD type);
    // A call's answer once a read in it failed: what it found (a length, a
    // key frame, an index) may lie in the bytes it could not read.
    static int AnswerOf(const CBinaryFile &file, int result);
    // A key frame a step may hand out: its stamp lies within the recording.
    // A damaged index entry or back distance can name a picture of an older
    // recording that a reused cluster still holds.
    bool IsInRecording(int64_t stamp) const;
    // Whether a stamp lies near the recording: from a second before its
    // first picture to a minute behind its last stamp (which may be the last
    // key frame's, with the pictures of a key interval behind it). A picture
    // further off is another recording's, or one the open never put on the
    // recording's time line.
    bool IsNearRecording(int64_t stamp) const;
    // The stamp a sound or status frame is handed out with: its own where it
    // lies near the recording, else (a damaged stamp) that of the picture
    // before it, or the first stamp where that one is no nearer. One stamp
    // far ahead would otherwise pass over every later record of the recording.
    int64_t MomentStamp(int64_t stamp, int64_t picture) const;
    // The stamp of the start a file's header gives as a date and time (to
    // the second, on the stamps' clock); false when the fields are no time.
    static bool StampOfStart(const SYSTEMTIME &start, int64_t *stamp);

    CMutexLock m_lock;
    bool m_bPartlyRead = false;
    const COpenFolder *m_pFolder = nullptr;
    char m_szPath[MAX_PATH] = {};
    WAVEFORMATEX m_wfx = {};
    int m_nFrameBytes = REELFMT_VOICE_FRAME_BYTES;
    int m_nCodec = 0;
    int m_nCodecParam = 1;
    FileInfo m_fileInfo = {};
    BOOL m_bHasTerminalInfo = FALSE;
    TerminalInfo m_terminalInfo = {};
    BOOL m_bHasIOName = FALSE;
    IOName m_ioName = {};
};
