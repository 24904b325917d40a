/* Record-file plug-in interface: the records a plug-in hands out and the
 * REELFMT_ functions every plug-in exports (plain C names, resolved with
 * dlsym by the playback engine).
 *
 * Results: 0 success, 1 failure (NULL handle, not recognised, not opened,
 * nothing further), 2 a password is needed (open or folder check), 3 the
 * folder is recognised but handed on (folder check), -1 wrong magic number
 * (open of one reader family).
 *
 * Records are packed to 4 bytes and keep the layouts of the original 32-bit
 * interface; a 64-bit pointer takes the place of a pointer plus the reserved
 * word behind it. Texts are NUL-terminated UTF-8. Time stamps are 64-bit
 * microseconds since 1970-01-01 of the recorder's own wall clock. */
#pragma once

#include "platform/wintypes.h"

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#endif

/* ---- Result codes ------------------------------------------------------ */
enum ReelfmtResult {
    REELFMT_OK = 0,
    REELFMT_FAIL = 1,
    REELFMT_NEED_PASSWORD = 2,
    REELFMT_HAND_ON = 3,
    /* The file could not be read here (an I/O error: a card pulled, a bad
     * sector). Not the end of the file; a caller that knows only 0 and 1
     * still stops there as at the end. */
    REELFMT_READ_ERROR = 4,
    /* A search left out files named like recordings that hold data but no
     * recording that can be read (damaged). A read error (4) outranks it. */
    REELFMT_DAMAGED_LEFT_OUT = 5,
    REELFMT_BAD_MAGIC = -1
};

static inline const char *ReelfmtResultText(int result)
{
    switch (result) {
    case REELFMT_OK:
        return "ok";
    case REELFMT_FAIL:
        return "failed";
    case REELFMT_NEED_PASSWORD:
        return "password needed";
    case REELFMT_HAND_ON:
        return "recognised, handed on";
    case REELFMT_READ_ERROR:
        return "read error";
    case REELFMT_DAMAGED_LEFT_OUT:
        return "damaged files left out";
    case REELFMT_BAD_MAGIC:
        return "wrong magic number";
    default:
        return "unknown result";
    }
}

/* ---- Frame types (FileFrame.dwType) ----------------------------------- */
enum ReelfmtFrameType {
    REELFMT_FRAME_VIDEO_KEY = 0,
    REELFMT_FRAME_VIDEO_DELTA = 1,
    REELFMT_FRAME_AUDIO = 2,
    REELFMT_FRAME_STATUS = 3
};

/* ---- Audio codec ids (AudioCodecId) ----------------------------------- */
enum ReelfmtAudioCodec {
    REELFMT_AUDIO_NONE = -1,
    REELFMT_AUDIO_AAC = 4,
    REELFMT_AUDIO_G711U = 5,
    REELFMT_AUDIO_G711A = 6
    /* any other value: a voice-engine codec together with its parameter */
};

/* Voice-engine codec ids (AudioCodecId values handed to the voice engine). */
enum ReelfmtVoiceCodec {
    REELFMT_VOICE_G726_40 = 0,    /* G.726 at 40 kbit/s */
    REELFMT_VOICE_ADPCM_DVI4 = 1, /* DVI4 ADPCM */
    REELFMT_VOICE_G726 = 2,       /* G.726, rate from the codec parameter */
    REELFMT_VOICE_G726_RIGHT = 3, /* G.726 packed from the right, rate from the parameter */
    REELFMT_VOICE_G711U = 7,      /* G.711 mu-law in voice frames */
    REELFMT_VOICE_G711A = 8,      /* G.711 A-law in voice frames */
    REELFMT_VOICE_ADPCM_IMA = 9   /* IMA ADPCM */
};

/* Codec parameter of the two G.726 voice codecs; any other value: 40 kbit/s. */
enum ReelfmtG726Rate {
    REELFMT_G726_RATE_16K = 2,
    REELFMT_G726_RATE_24K = 4,
    REELFMT_G726_RATE_32K = 5
};

/* Bytes of one audio frame the decoder is fed. */
#define REELFMT_AAC_FRAME_BYTES 8192
#define REELFMT_VOICE_FRAME_BYTES 1280

/* GpsStatusRecord.wFlags */
#define GPS_STATUS_HAS_GPS 0x0001
#define GPS_STATUS_HAS_GSENSOR 0x0002
#define GPS_STATUS_HAS_IO 0x0004

/* The three-character tag a watermarked frame carries (REELFMT_CheckWaterMark). */
#define REELFMT_WATERMARK_TAG "CVW"

/* Speed units of GpsInfo.nSpeedUnit (anything else: km/h). */
#define GPS_SPEED_UNIT_KMH 1
#define GPS_SPEED_UNIT_MPH 2
#define GPS_SPEED_UNIT_KNOTS 3

#define REELFMT_MAX_CHANNELS 16
#define REELFMT_PATH_LEN 260
#define REELFMT_PASSWORD_LEN 40

#pragma pack(push, 4)

/* One frame handed out by a reader. dwLength 0 means no frame in this record.
 * pData belongs to the reader and is valid until its next call on the handle. */
typedef struct FileFrame {
    DWORD dwTimeLow;  /* time stamp, microseconds, low 32 bits */
    DWORD dwTimeHigh; /* high 32 bits */
    BYTE *pData;      /* 8 bytes: pointer and the reserved word behind it */
    DWORD dwLength;
    DWORD dwReserved2;
    DWORD dwType; /* ReelfmtFrameType */
} FileFrame;

/* 44 bytes; coordinates in degrees, west and south negative. */
typedef struct GpsInfo {
    int nValid;
    int nSpeedUnit;
    WORD wCourse; /* degrees 0..359 */
    WORD wSpeed;  /* speed x 100 in the speed unit */
    double dLongitude;
    double dLatitude;
    BYTE reserved[16];
} GpsInfo;

/* 24 bytes; scale is the value that stands for 1 g (0: no usable sample). */
typedef struct GSensorInfo {
    short x;
    short y;
    short z;
    short scale;
    BYTE reserved[16];
} GSensorInfo;

/* 28 bytes of vehicle status: [0] ACC, [1] flag, [2] bits 0-3 flags,
 * [7] eight input bits (bit n = input n + 1). */
typedef struct IoStatusInfo {
    BYTE status[28];
} IoStatusInfo;

/* Data of a type-3 frame: flags, a length word, then the present blocks in
 * the order GpsInfo, GSensorInfo, IoStatusInfo. The frame's length says how
 * many bytes are valid. */
typedef struct GpsStatusRecord {
    WORD wFlags;
    WORD wLength;
    BYTE blocks[sizeof(GpsInfo) + sizeof(GSensorInfo) + sizeof(IoStatusInfo)];
} GpsStatusRecord;

/* 48 bytes: what a reader knows about its open file. */
typedef struct FileInfo {
    SYSTEMTIME stStart; /* recorder local time; day of week and ms 0 */
    int nDuration;      /* ms: (last - first) / 1000 */
    int nFormatWord1;
    int nFormatWord2;
    INT64 llFirstStamp; /* microseconds, first video frame */
    INT64 llLastStamp;  /* microseconds, last video frame */
    int nFrameRate;
} FileInfo;

/* 100 bytes: five text slots from the file header. Byte 90, as a signed
 * byte, asks for the watermark check when it is not 0. */
typedef struct TerminalInfo {
    char szText[5][20];
} TerminalInfo;
#define TERMINAL_INFO_WATERMARK_BYTE 90

/* 344 bytes: names of the recorder's I/O inputs. */
typedef struct IOName {
    char szName[16][20];
    int nCount;
    BYTE reserved[20];
} IOName;

/* 272 bytes: one recording day. szPath ends in a separator. */
typedef struct DayEntry {
    int nYear;
    int nMonth;
    int nDay;
    char szPath[REELFMT_PATH_LEN];
} DayEntry;

/* 4596 bytes: one recording, up to 16 channel files in channel order. */
typedef struct FileGroup {
    char szPath[REELFMT_MAX_CHANNELS][REELFMT_PATH_LEN];
    int nChannel[REELFMT_MAX_CHANNELS];
    int nCount;
    SYSTEMTIME stStart;
    int nDuration; /* ms */
    int nAlarm;    /* 0 normal, 1 alarm, else a bit mask of alarm types in bits 1..31 */
    IOName ioName;
} FileGroup;

/* 4856 bytes: a found recording as the main program keeps it. */
typedef struct FileGroupEx {
    FileGroup group;
    char szThumbPath[REELFMT_PATH_LEN];
} FileGroupEx;

/* 4608 bytes: a clip of the batch conversion. */
typedef struct BatchClip {
    FileGroup group;
    int nStartSecond;
    int nEndSecond;
    int nState;
} BatchClip;

/* 32 bytes: one alarm event; codes 1001..1016 are I/O inputs 1..16. */
typedef struct EventEntry {
    SYSTEMTIME stTime;
    DWORD dwReserved;
    int nEventCode;
    BYTE reserved[8];
} EventEntry;

/* 40 bytes: a password for encrypted record files, zero padded. */
typedef struct FilePassword {
    char szPassword[REELFMT_PASSWORD_LEN];
} FilePassword;

#pragma pack(pop)

/* ---- Search callbacks -------------------------------------------------- */
/* Called on the searching thread, once per item, before the search returns.
 * The record is valid only during the call. */
typedef void (*SearchDayCallBack)(const DayEntry *day, void *user);
typedef void (*SearchFileCallBack)(const FileGroup *group, void *user);
typedef void (*SearchEventCallBack)(const EventEntry *event, void *user);

/* ---- Exports ----------------------------------------------------------- */
/* Open parameters 1 to 3 (passwords, their count, the open flag) are handed
 * through from the engine unchanged. A reader handle is the out value of
 * REELFMT_FEOpenFile and lives until REELFMT_FECloseFile. Every handle
 * function answers 1 for a NULL handle. */

#define REELFMT_EXPORT_FUNCTIONS(X)                                                                \
    X(int, REELFMT_Initialize, (void))                                                             \
    X(int, REELFMT_UnInitialize, (void))                                                           \
    X(int, REELFMT_CheckFileName, (const char *path))                                              \
    X(int, REELFMT_CheckFolder,                                                                    \
      (const char *folder, const FilePassword *passwords, int passwordCount, int openFlag,         \
       TerminalInfo *terminalInfo, IOName *ioName))                                                \
    X(int, REELFMT_SearchDay, (const char *rootFolder, void *user, SearchDayCallBack callback))    \
    X(int, REELFMT_SearchFile, (const char *dayFolder, void *user, SearchFileCallBack callback))   \
    X(int, REELFMT_SearchAlarmFile,                                                                \
      (int alarmSelection, const char *dayFolder, void *user, SearchFileCallBack callback))        \
    X(int, REELFMT_SearchEvent, (const char *dayFolder, void *user, SearchEventCallBack callback)) \
    X(int, REELFMT_FEOpenFile,                                                                     \
      (const char *path, int channel, const FilePassword *passwords, int passwordCount,            \
       int openFlag, void **handle))                                                               \
    X(int, REELFMT_FECloseFile, (void *handle))                                                    \
    X(int, REELFMT_FEGetWaveFormat,                                                                \
      (void *handle, WAVEFORMATEX *waveFormat, int *frameBytes, int *codec, int *codecParam))      \
    X(int, REELFMT_FEGetFileInfo, (void *handle, FileInfo *fileInfo))                              \
    X(int, REELFMT_FEGetIOName, (void *handle, IOName *ioName))                                    \
    X(int, REELFMT_FEGetTerminalInfo, (void *handle, TerminalInfo *terminalInfo))                  \
    X(int, REELFMT_FESeekBegin, (void *handle))                                                    \
    X(int, REELFMT_FEReadFrame, (void *handle, FileFrame *first, FileFrame *second))               \
    X(int, REELFMT_FESeekIFrame, (void *handle, DWORD timeLow, DWORD timeHigh))                    \
    X(int, REELFMT_FEBackwardIFrame, (void *handle, FileFrame *first, FileFrame *second))          \
    X(int, REELFMT_FEForwardIFrame, (void *handle, FileFrame *first, FileFrame *second))           \
    X(int, REELFMT_CheckWaterMark, (const BYTE *data, int length))                                 \
    X(int, REELFMT_FECopyFile, (const char *source, const char *target, BOOL failIfExists))

/* Function-pointer types for dlsym: PFN_REELFMT_Initialize and so on. */
#define REELFMT_DECLARE_PFN(ret, name, args) typedef ret(*PFN_##name) args;
REELFMT_EXPORT_FUNCTIONS(REELFMT_DECLARE_PFN)
#undef REELFMT_DECLARE_PFN

/* Prototypes, for the plug-ins that define them.
 *  REELFMT_Initialize / REELFMT_UnInitialize: 0.
 *  REELFMT_CheckFileName: 0 when the name follows the plug-in's rule, else 1.
 *  REELFMT_CheckFolder: 0 and both records filled from the first file that
 *    opens; else the last attempt's result (1 when nothing matched), 4 (read
 *    error) when nothing opened and a folder or a file could not be read.
 *  REELFMT_SearchDay / SearchFile / SearchEvent: callbacks, then 0;
 *    SearchDay / SearchFile: 4 (read error) when part of the folder or of
 *    its files could not be read, after calling back what was found;
 *    SearchFile: else 5 when files named like recordings were left out as
 *    damaged (the plug-in logs each one).
 *  REELFMT_SearchAlarmFile: optional; no plug-in here exports it.
 *  REELFMT_FEOpenFile: 0 and a handle, else the reader's result (4 when the
 *    file could not be read), no handle.
 *  REELFMT_FECloseFile: 0 (1 for NULL).
 *  REELFMT_FEGetWaveFormat / GetFileInfo: 0.
 *  REELFMT_FEGetIOName / GetTerminalInfo: copy always; 0 when read from the
 *    file, else 1.
 *  REELFMT_FESeekBegin: 0, 1 when no file is open.
 *  REELFMT_FEReadFrame: next frame in file order; 1 at the end or on
 *    damage, 4 when the file could not be read there.
 *  REELFMT_FESeekIFrame: next read gives the key frame nearest the time;
 *    1 when the time lies outside the file.
 *  REELFMT_FEBackwardIFrame: the NEXT (later) key frame; 1 when none.
 *  REELFMT_FEForwardIFrame: the PREVIOUS (earlier) key frame; 1 when none.
 *    Both: 4 when the file could not be read.
 *  REELFMT_CheckWaterMark: 0 when the block carries the watermark tag.
 *  REELFMT_FECopyFile: 0 copied, 1 failed (not exported by every plug-in). */
#define REELFMT_DECLARE_PROTO(ret, name, args) CORVANE_EXPORT ret name args;
REELFMT_EXPORT_FUNCTIONS(REELFMT_DECLARE_PROTO)
#undef REELFMT_DECLARE_PROTO

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(FileFrame) == 28, "FileFrame layout");
static_assert(offsetof(FileFrame, dwLength) == 16, "FileFrame layout");
static_assert(offsetof(FileFrame, dwType) == 24, "FileFrame layout");
static_assert(sizeof(GpsInfo) == 44, "GpsInfo layout");
static_assert(offsetof(GpsInfo, dLongitude) == 12, "GpsInfo layout");
static_assert(offsetof(GpsInfo, dLatitude) == 20, "GpsInfo layout");
static_assert(sizeof(GSensorInfo) == 24, "GSensorInfo layout");
static_assert(sizeof(IoStatusInfo) == 28, "IoStatusInfo layout");
static_assert(sizeof(GpsStatusRecord) == 100, "GpsStatusRecord layout");
static_assert(sizeof(FileInfo) == 48, "FileInfo layout");
static_assert(offsetof(FileInfo, llFirstStamp) == 28, "FileInfo layout");
static_assert(offsetof(FileInfo, nFrameRate) == 44, "FileInfo layout");
static_assert(sizeof(TerminalInfo) == 100, "TerminalInfo layout");
static_assert(sizeof(IOName) == 344, "IOName layout");
static_assert(offsetof(IOName, nCount) == 320, "IOName layout");
static_assert(sizeof(DayEntry) == 272, "DayEntry layout");
static_assert(sizeof(FileGroup) == 4596, "FileGroup layout");
static_assert(offsetof(FileGroup, nChannel) == 4160, "FileGroup layout");
static_assert(offsetof(FileGroup, nCount) == 4224, "FileGroup layout");
static_assert(offsetof(FileGroup, stStart) == 4228, "FileGroup layout");
static_assert(offsetof(FileGroup, nAlarm) == 4248, "FileGroup layout");
static_assert(offsetof(FileGroup, ioName) == 4252, "FileGroup layout");
static_assert(sizeof(FileGroupEx) == 4856, "FileGroupEx layout");
static_assert(sizeof(BatchClip) == 4608, "BatchClip layout");
static_assert(sizeof(EventEntry) == 32, "EventEntry layout");
static_assert(offsetof(EventEntry, nEventCode) == 20, "EventEntry layout");
static_assert(sizeof(FilePassword) == 40, "FilePassword layout");
#endif
