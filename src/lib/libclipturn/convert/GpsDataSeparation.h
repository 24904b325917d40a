// Reads one record file from start to end on a worker thread and hands out
// every audio frame as stored and every status record as a text record.
#pragma once

#include "SrcFile.h"
#include "common/ThreadBase.h"

#include <atomic>
#include <memory>
#include <mutex>

typedef void (*GPSDataMsgCallBack)(int code, int reserved, void *user);
typedef void (*GPSDataFrameCallBack)(int type, const void *data, int length, uint32_t timeLow,
                                     uint32_t timeHigh, void *user);

class CGPSDataSeparation
{
public:
    CGPSDataSeparation() = default;
    ~CGPSDataSeparation();
    CGPSDataSeparation(const CGPSDataSeparation &) = delete;
    CGPSDataSeparation &operator=(const CGPSDataSeparation &) = delete;

    int Open(const char *pluginName, const char *path, int channel, const FilePassword *passwords);
    void SetMsgCallBack(void *user, GPSDataMsgCallBack callback);
    void SetFrameCallBack(void *user, GPSDataFrameCallBack callback);
    int Start();
    void Stop();
    int Close();

private:
    static DWORD SeparationProc(void *context);

    std::mutex m_callbackLock;
    GPSDataMsgCallBack m_pfnMsg = nullptr; // m_callbackLock
    void *m_pMsgUser = nullptr;            // m_callbackLock
    GPSDataFrameCallBack m_pfnFrame = nullptr;
    void *m_pFrameUser = nullptr;
    std::unique_ptr<CSrcFile> m_source;
    CThreadBase m_thread;
    std::atomic<bool> m_bFinished{false}; // the thread read the file to its end
};
