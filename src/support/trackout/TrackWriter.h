// The file of one export: a header when created, one entry per status
// record, a closing part when finished. Writers live on one thread at a time.
#pragma once

#include "reelfmt_status.h"

#include <QFile>
#include <cstdint>
#include <memory>

class CTrackWriter
{
public:
    explicit CTrackWriter(std::unique_ptr<QFile> file) : m_file(std::move(file)) {}
    virtual ~CTrackWriter() = default;
    CTrackWriter(const CTrackWriter &) = delete;
    CTrackWriter &operator=(const CTrackWriter &) = delete;

    virtual void Begin() {}
    virtual void Add(const StatusBlocks &blocks, uint64_t stampUs) = 0;
    // Writes the closing part and closes the file (once); false when any
    // write of the file failed.
    bool Finish();
    bool IsFinished() const { return m_bFinished; }

protected:
    virtual void End() {}
    void Write(const QByteArray &bytes);
    QFile &File() { return *m_file; }
    void MarkFailed() { m_bFailed = true; }

private:
    std::unique_ptr<QFile> m_file;
    bool m_bFailed = false;
    bool m_bFinished = false;
    bool m_bResult = false;
};

// ".kml", ".txt" or ".sensor.txt" for a TROUT_KIND_ value; nullptr for any other.
const char *TrackFileExtension(int kind);
// A writer of the kind over an open file; nullptr for an unknown kind.
std::unique_ptr<CTrackWriter> MakeTrackWriter(int kind, std::unique_ptr<QFile> file);
