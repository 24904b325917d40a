/*
 * Runs one recording through a CSrcFile on a worker thread: Open replaces the source, Start hands
 * it the frame callback and starts SeparationProc, which reads step by step until the file ends or
 * a stop is asked, then reports done or a read error through the message callback. The message
 * pair is guarded by a lock because the worker reads it at its end; the frame pair is passed to
 * the source only at Start, so setting it later affects only the next run.
 */
#include "GpsDataSeparation.h"

#include "common/LogWriter.h"

CGPSDataSeparation::~CGPSDataSeparation()
{
    Close();
}

int CGPSDataSeparation::Open(const char *pluginName, const char *path, int channel,
                             const FilePassword *passwords)
{
    // The worker dereferences m_source, so it must be stopped before the source is replaced.
    Stop();
    m_source = std::make_unique<CSrcFile>();
    // A nonzero result drops the source, so a later Start returns 1.
    const int result = m_source->Open(pluginName, path, channel, 0, passwords, passwords ? 1 : 0);
    if (result != 0)
        m_source.reset();
    return result;
}

void CGPSDataSeparation::SetMsgCallBack(void *user, GPSDataMsgCallBack callback)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_pfnMsg = callback;
    m_pMsgUser = user;
}

void CGPSDataSeparation::SetFrameCallBack(void *user, GPSDataFrameCallBack callback)
{
    m_pfnFrame = callback;
    m_pFrameUser = user;
}

int CGPSDataSeparation::Start()
{
    if (!m_source)
        return 1;
    // A run still reading is refused; one that ended by itself is joined first.
    if (m_thread.IsRunning()) {
        if (!m_bFinished)
            return 1;
        m_thread.Stop(INFINITE); // ended by itself: collect it before starting again
    }
    m_bFinished = false;
    m_source->SetFrameCallback(m_pfnFrame, m_pFrameUser);
    return m_thread.Start(&CGPSDataSeparation::SeparationProc, this) ? 0 : 1;
}

void CGPSDataSeparation::Stop()
{
    if (m_thread.IsRunning())
        m_thread.Stop(INFINITE);
}

int CGPSDataSeparation::Close()
{
    Stop();
    m_source.reset();
    return 0;
}

DWORD CGPSDataSeparation::SeparationProc(void *context)
{
    auto *self = static_cast<CGPSDataSeparation *>(context);
    CSrcFile &source = *self->m_source;
    while (!self->m_thread.WaitStop(0)) {
        if (source.AtEnd())
            break;
        source.ReadStep(false);
    }
    // A stop request returns without any message and leaves m_bFinished false.
    if (self->m_thread.WaitStop(0))
        return 0;
    // A read error is not the end of the file: what was handed out stops
    // short of it.
    const int code =
        source.ReadFailed() ? CLIPTURN_SEPARATION_READ_ERROR : CLIPTURN_SEPARATION_DONE;
    if (code == CLIPTURN_SEPARATION_READ_ERROR)
        CLogWriter::Instance()->WriteFormat(
            2, "GPS-data separation (%s): the recording could not be read on",
            source.PluginFileName());
    GPSDataMsgCallBack callback;
    void *user;
    {
        // The pair may be replaced while the thread runs; it is called unlocked.
        std::lock_guard<std::mutex> guard(self->m_callbackLock);
        callback = self->m_pfnMsg;
        user = self->m_pMsgUser;
    }
    if (callback)
        callback(code, 0, user);
    // Set only after the callback returns, so Start refuses a new run until then.
    self->m_bFinished = true;
    return 0;
}
