// A thumbnail maker for the preview tests: writes a small BMP per record,
// answers a record whose first path ends in ".locked" as the engine does for
// a file wanting a password (2), counts its calls and can be held at a gate.
#pragma once

#include "corvane/foundation/TempFile.h"
#include "corvane/preview/PreviewPass.h"

#include <QImage>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

class CFakeThumbnailMaker : public IThumbnailMaker
{
public:
    int Make(const FileGroupEx &record, const char *, HWND, QString *path) override
    {
        ++opens;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            ++m_nWaiting;
            m_wake.notify_all();
            m_wake.wait(lock, [this] { return m_bOpen; });
            --m_nWaiting;
        }
        const char *first = record.group.szPath[0];
        const size_t n = std::strlen(first);
        if (n >= 7 && std::strcmp(first + n - 7, ".locked") == 0)
            return 2;
        const QString file = MakeTempFilePath("preview", ".bmp");
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(file, "BMP"))
            return 1;
        std::lock_guard<std::mutex> lock(m_lock);
        made << file;
        *path = file;
        return 0;
    }

    // Closed: Make waits until Open.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bOpen = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bOpen = true;
        m_wake.notify_all();
    }
    bool IsWaiting()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nWaiting > 0;
    }
    QStringList Made()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return made;
    }

    std::atomic<int> opens{0};

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bOpen = true; // guarded by m_lock
    int m_nWaiting = 0;  // guarded by m_lock
    QStringList made;    // guarded by m_lock
};
