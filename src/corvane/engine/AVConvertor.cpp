/*
 * Holds one engine conversion handle. OpenConvert obtains it through the password retry,
 * StartConvert writes a time range of the recording to a file, and StopConvert and CloseConvert
 * end the job. The destructor calls both of those, in that order. While no handle is open, the
 * engine calls are skipped and the methods answer false, 0 or 1.
 */
#include "corvane/engine/AVConvertor.h"

#include "corvane/engine/EnginePassword.h"
#include "corvane/foundation/TextCodec.h"

#include <algorithm>

CAVConvertor::~CAVConvertor()
{
    StopConvert();
    CloseConvert();
}

int CAVConvertor::OpenConvert(const PluginName name, const char (*paths)[260],
                              const int *channelNumbers, int count, int type, int sourceChannel,
                              int *widths, int *heights)
{
    ClipturnConvert *handle = nullptr;
    const int result = OpenWithPasswordRetry([&](const FilePassword *list, int listCount) {
        // Each attempt starts from null, so an attempt that fails hands no handle from an earlier
        // try to the code below.
        handle = nullptr;
        return CLIPTURN_OpenConvert(name, paths, channelNumbers, count, type, sourceChannel, list,
                                    listCount, widths, heights, &handle);
    });
    // A job that is already open is closed only after the new one has opened; a failed open leaves
    // it in place.
    if (result == 0) {
        CloseConvert();
        m_pHandle = handle;
    }
    return result;
}

int CAVConvertor::SetConvertCallBack(void *user, ConvertCallBack callback)
{
    if (m_pHandle)
        CLIPTURN_SetConvertCallBack(m_pHandle, user, callback);
    return 1;
}

bool CAVConvertor::StartConvertA(int startMs, int endMs, const char *path, int option)
{
    return m_pHandle && path && CLIPTURN_StartConvert(m_pHandle, startMs, endMs, path, option) == 0;
}

bool CAVConvertor::StartConvert(int startMs, int endMs, const QString &path, int option)
{
    char buffer[260];
    if (UnicodeToAnsi(path, buffer, sizeof(buffer)) == 0)
        return false;
    return StartConvertA(startMs, endMs, buffer, option);
}

int CAVConvertor::StopConvert()
{
    if (m_pHandle)
        CLIPTURN_StopConvert(m_pHandle);
    return 1;
}

int CAVConvertor::GetFailure() const
{
    // A negative answer from the engine is reported as 0, the same as no failure.
    return m_pHandle ? std::max(CLIPTURN_GetConvertFailure(m_pHandle), 0) : 0;
}

void CAVConvertor::CloseConvert()
{
    if (m_pHandle) {
        CLIPTURN_CloseConvert(m_pHandle);
        m_pHandle = nullptr;
    }
}
