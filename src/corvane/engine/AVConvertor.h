// One conversion job of the playback engine (a time range of a recording
// written as an AVI file).
#pragma once

#include "clipturn_api.h"

#include <QString>

class CAVConvertor
{
public:
    CAVConvertor() = default;
    virtual ~CAVConvertor();
    CAVConvertor(const CAVConvertor &) = delete;
    CAVConvertor &operator=(const CAVConvertor &) = delete;

    // The engine's result, with the password prompt of an open.
    int OpenConvert(const PluginName name, const char (*paths)[260], const int *channelNumbers,
                    int count, int type, int sourceChannel, int *widths, int *heights);
    int SetConvertCallBack(void *user, ConvertCallBack callback);
    bool StartConvertA(int startMs, int endMs, const char *path, int option);
    // A path that does not fit the engine's buffer is refused.
    bool StartConvert(int startMs, int endMs, const QString &path, int option);
    int StopConvert();
    // Why the run failed: CLIPTURN_CONVERT_WRITE_ERROR or _READ_ERROR, else 0.
    int GetFailure() const;
    void CloseConvert();
    bool IsOpen() const { return m_pHandle != nullptr; }

private:
    ClipturnConvert *m_pHandle = nullptr;
};
