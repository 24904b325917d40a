// One record file opened through a plug-in. It shares ownership of the
// plug-in, so the plug-in stays loaded while the file is open even when the
// manager has let it go, and it closes its file handle when it is destroyed.
#pragma once

#include "ReelfmtEntity.h"

#include <cstdint>
#include <memory>

class CReelfmt
{
public:
    CReelfmt(void *handle, std::shared_ptr<CReelfmtEntity> entity)
        : m_hFile(handle), m_pEntity(std::move(entity))
    {
    }
    virtual ~CReelfmt();
    CReelfmt(const CReelfmt &) = delete;
    CReelfmt &operator=(const CReelfmt &) = delete;

    int GetFileInfo(FileInfo *info);
    int GetDuration();
    int GetWaveFormat(WAVEFORMATEX *format, int *frameBytes, int *codec, int *parameter);
    int GetIOName(IOName *ioName);
    int GetTerminalInfo(TerminalInfo *info);
    int SeekBegin();
    int ReadFrame(FileFrame *first, FileFrame *second);
    int SeekIFrame(uint64_t time);
    int PreviousKeyFrame(FileFrame *first, FileFrame *second);
    int IsWatermarkOn();
    int CheckWatermark(const uint8_t *data, int length);
    const char *GetPluginFileName() const;
    // Closes the file handle (once); later calls on this file fail.
    int Close();

private:
    void *m_hFile;
    std::shared_ptr<CReelfmtEntity> m_pEntity;
};
