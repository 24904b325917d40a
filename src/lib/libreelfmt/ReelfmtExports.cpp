// The REELFMT_ exports every plug-in shares: thin forwards to the plug-in's
// search object and to the reader behind a handle, each run through the
// export guard so that no exception leaves the plug-in.
#include "lib/libreelfmt/ReelfmtExports.h"

#include "common/ExportGuard.h"
#include "common/LogWriter.h"
#include "lib/libreelfmt/LittleEndian.h"
#include "lib/libreelfmt/RecSearch.h"
#include "reelfmt_api.h"

#include <cstring>
#include <filesystem>
#include <new>

namespace
{

// Turns a handle back into the reader REELFMT_FEOpenFile stored in it; the handle's type is not
// checked, so only handles from that export, not yet closed, may be passed.
CRecFile *Reader(void *handle)
{
    return static_cast<CRecFile *>(handle);
}

} // namespace

void ReelfmtOnLoad(const char *pluginName)
{
    // Gives the shared log writer the plug-in's name before any export logs.
    CLogWriter::Instance()->SetModuleName(pluginName);
}

void ReelfmtOnUnload()
{
    // Releases the log writer that ReelfmtOnLoad named; it pairs with that call at unload.
    CLogWriter::FreeInstance();
}

int CopyRecordFile(const char *source, const char *target, BOOL failIfExists)
{
    // Null paths fail before the filesystem is touched.
    if (!source || !target)
        return REELFMT_FAIL;
    namespace fs = std::filesystem;
    std::error_code ec;
    // With failIfExists set, copy_options::none makes copy_file fail when the target already
    // exists; otherwise overwrite_existing replaces it.
    fs::copy_options options =
        failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    // The error_code overload reports failures through its result and ec instead of throwing, so
    // both are checked.
    if (!fs::copy_file(source, target, options, ec) || ec)
        return REELFMT_FAIL;
    return REELFMT_OK;
}

extern "C" {

int REELFMT_Initialize(void)
{
    // There is nothing to set up; the guard still wraps the call so every export behaves the same.
    return GuardedExport(__func__, int(REELFMT_FAIL), [] { return int(REELFMT_OK); });
}

int REELFMT_UnInitialize(void)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [] { return int(REELFMT_OK); });
}

int REELFMT_CheckFileName(const char *path)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        // A null path fails without asking the search object; otherwise the answer is whether the
        // name matches the plug-in's file names.
        return path && ReelfmtSearchInstance()->MatchFileName(path) ? REELFMT_OK : REELFMT_FAIL;
    });
}

int REELFMT_CheckFolder(const char *folder, const FilePassword *passwords, int passwordCount,
                        int openFlag, TerminalInfo *terminalInfo, IOName *ioName)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        return ReelfmtSearchInstance()->CheckFolder(folder, passwords, passwordCount, openFlag,
                                                    terminalInfo, ioName, 1);
    });
}

int REELFMT_SearchDay(const char *rootFolder, void *user, SearchDayCallBack callback)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        return ReelfmtSearchInstance()->SearchDay(rootFolder, user, callback);
    });
}

int REELFMT_SearchFile(const char *dayFolder, void *user, SearchFileCallBack callback)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        CRecSearch *search = ReelfmtSearchInstance();
        // The plug-in's own file pattern goes with the day folder, so callers give only the
        // folder.
        return search->SearchFile(dayFolder, search->SearchPattern(), user, callback);
    });
}

int REELFMT_SearchEvent(const char *dayFolder, void *user, SearchEventCallBack callback)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        return ReelfmtSearchInstance()->SearchEvent(dayFolder, user, callback);
    });
}

int REELFMT_FEOpenFile(const char *path, int channel, const FilePassword *passwords,
                       int passwordCount, int openFlag, void **handle)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        // Without a place to put the handle, there is nothing to open.
        if (!handle)
            return REELFMT_FAIL;
        *handle = nullptr;
        int result = REELFMT_FAIL;
        CRecFile *reader = ReelfmtSearchInstance()->CreateReader(path, channel, passwords,
                                                                 passwordCount, openFlag, &result);
        // A failed open that left the result at OK is still reported as FAIL; any other code from
        // CreateReader is passed on as it is.
        if (!reader)
            return result == REELFMT_OK ? int(REELFMT_FAIL) : result;
        *handle = reader;
        return REELFMT_OK;
    });
}

int REELFMT_FECloseFile(void *handle)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        // The reader is freed here, and the handle must not be used after this call.
        delete Reader(handle);
        return REELFMT_OK;
    });
}

int REELFMT_FEGetWaveFormat(void *handle, WAVEFORMATEX *waveFormat, int *frameBytes, int *codec,
                            int *codecParam)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        return Reader(handle)->GetWaveFormat(waveFormat, frameBytes, codec, codecParam);
    });
}

int REELFMT_FEGetFileInfo(void *handle, FileInfo *fileInfo)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        return Reader(handle)->GetFileInfo(fileInfo);
    });
}

int REELFMT_FEGetIOName(void *handle, IOName *ioName)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        return Reader(handle)->GetIOName(ioName);
    });
}

int REELFMT_FEGetTerminalInfo(void *handle, TerminalInfo *terminalInfo)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        return Reader(handle)->GetTerminalInfo(terminalInfo);
    });
}

int REELFMT_FESeekBegin(void *handle)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        return Reader(handle)->SeekBegin();
    });
}

int REELFMT_FEReadFrame(void *handle, FileFrame *first, FileFrame *second)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        // Both frame slots are required, because the reader may fill either of them.
        if (!handle || !first || !second)
            return REELFMT_FAIL;
        return Reader(handle)->ReadFrame(first, second);
    });
}

int REELFMT_FESeekIFrame(void *handle, DWORD timeLow, DWORD timeHigh)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle)
            return REELFMT_FAIL;
        return Reader(handle)->SeekIFrame(timeLow, timeHigh, 0);
    });
}

int REELFMT_FEBackwardIFrame(void *handle, FileFrame *first, FileFrame *second)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle || !first || !second)
            return REELFMT_FAIL;
        return Reader(handle)->NextIFrame(first, second);
    });
}

int REELFMT_FEForwardIFrame(void *handle, FileFrame *first, FileFrame *second)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        if (!handle || !first || !second)
            return REELFMT_FAIL;
        return Reader(handle)->PrevIFrame(first, second);
    });
}

int REELFMT_CheckWaterMark(const BYTE *data, int length)
{
    return GuardedExport(__func__, int(REELFMT_FAIL), [&]() -> int {
        // The check reads the last four bytes, so anything shorter fails.
        if (!data || length < 4)
            return REELFMT_FAIL;
        // The trailing four bytes, read little-endian, hold the tag plus the count of bytes before
        // them. Subtracting that count leaves the tag. For example, with length 10, 6 is
        // subtracted from the 32-bit value read at offset 6.
        const DWORD word = ReadLE32(data + length - 4) - static_cast<DWORD>(length - 4);
        const char *tag = REELFMT_WATERMARK_TAG;
        // The low three bytes of the word must match the first three characters of the tag, in
        // order from the lowest byte. The top byte is not checked.
        for (int i = 0; i < 3; ++i) {
            if (static_cast<char>((word >> (8 * i)) & 0xFF) != tag[i])
                return REELFMT_FAIL;
        }
        return REELFMT_OK;
    });
}

} // extern "C"
