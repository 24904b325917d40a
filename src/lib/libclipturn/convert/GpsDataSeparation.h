// Reads one record file from start to end on a worker thread and hands out
// every audio frame as stored and every status record as a text record.
#pragma once

#include "SrcFile.h"
#include "clipturn_api.h"
#include "common/ThreadBase.h"

#include <atomic>
#include <memory>
#include <mutex>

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
