// One record file opened through a plug-in.
#pragma once

#include "ReelfmtEntity.h"

#include <cstdint>

class CReelfmt
{
public:
    CReelfmt(void *handle, CReelfmtEntity *entity) : m_hFile(handle), m_pEntity(entity) {}
    virtual ~CReelfmt() = default;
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
    int Close();

private:
    void *m_hFile;
    CReelfmtEntity *m_pEntity;
};
