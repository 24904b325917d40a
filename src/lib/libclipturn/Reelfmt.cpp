/*
 * Passes each operation on one open record file to its plug-in, along with the file handle it
 * holds. It keeps the plug-in alive through a shared pointer and closes the handle at destruction
 * unless Close already did.
 */
#include "Reelfmt.h"

#include <cstring>

CReelfmt::~CReelfmt()
{
    // Close clears the handle, so a file closed explicitly is not closed a second time here.
    if (m_hFile != nullptr)
        Close();
}

int CReelfmt::GetFileInfo(FileInfo *info)
{
    return m_pEntity->GetFileInfo(m_hFile, info);
}

int CReelfmt::GetDuration()
{
    // Zeroed first: when the plug-in call fails without writing, the duration reads 0.
    FileInfo info = {};
    m_pEntity->GetFileInfo(m_hFile, &info);
    return info.nDuration;
}

int CReelfmt::GetWaveFormat(WAVEFORMATEX *format, int *frameBytes, int *codec, int *parameter)
{
    return m_pEntity->GetWaveFormat(m_hFile, format, frameBytes, codec, parameter);
}

int CReelfmt::GetIOName(IOName *ioName)
{
    return m_pEntity->GetIOName(m_hFile, ioName);
}
int CReelfmt::GetTerminalInfo(TerminalInfo *info)
{
    return m_pEntity->GetTerminalInfo(m_hFile, info);
}
int CReelfmt::SeekBegin()
{
    return m_pEntity->SeekBegin(m_hFile);
}

int CReelfmt::ReadFrame(FileFrame *first, FileFrame *second)
{
    // Cleared so that a frame the plug-in does not fill, or a missing entry point, reads as empty.
    first->dwLength = 0;
    second->dwLength = 0;
    return m_pEntity->ReadFrame(m_hFile, first, second);
}

int CReelfmt::SeekIFrame(uint64_t time)
{
    // The 64-bit time goes out as two 32-bit halves: 0x100000005 gives low 5 and high 1.
    return m_pEntity->SeekIFrame(m_hFile, static_cast<DWORD>(time), static_cast<DWORD>(time >> 32));
}

int CReelfmt::PreviousKeyFrame(FileFrame *first, FileFrame *second)
{
    first->dwLength = 0;
    second->dwLength = 0;
    return m_pEntity->ForwardIFrame(m_hFile, first, second);
}

int CReelfmt::IsWatermarkOn()
{
    TerminalInfo info;
    std::memset(&info, 0, sizeof(info));
    m_pEntity->GetTerminalInfo(m_hFile, &info);
    // The byte is read as a signed char, so its sign survives widening to int.
    return static_cast<signed char>(
        reinterpret_cast<const char *>(&info)[TERMINAL_INFO_WATERMARK_BYTE]);
}

int CReelfmt::CheckWatermark(const uint8_t *data, int length)
{
    // The plug-in's 0 becomes 1 here, and any other result becomes 0.
    return m_pEntity->CheckWaterMark(data, length) == 0 ? 1 : 0;
}

const char *CReelfmt::GetPluginFileName() const
{
    const char *path = m_pEntity->GetPath();
    // A backslash is looked for first, then a slash. "dir/libreelfmt_x.so" gives
    // "libreelfmt_x.so"; with neither, the result is null.
    const char *cut = strrchr(path, '\\');
    if (cut == nullptr)
        cut = strrchr(path, '/');
    return cut ? cut + 1 : nullptr;
}

int CReelfmt::Close()
{
    const int result = m_pEntity->CloseFile(m_hFile);
    m_hFile = nullptr;
    return result;
}
