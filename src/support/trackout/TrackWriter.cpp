/*
 * Holds the file handling shared by the export writers and the factory that picks a writer by
 * kind. Finish runs the subclass's End, flushes and closes the file once, and caches whether every
 * write succeeded.
 */
#include "TrackWriter.h"

#include "KmlTrackWriter.h"
#include "TextTrackWriters.h"
#include "trackout_api.h"

bool CTrackWriter::Finish()
{
    // Later calls return the first result without touching the closed file.
    if (m_bFinished)
        return m_bResult;
    m_bFinished = true;
    // End runs first so that its closing part is flushed along with the rest.
    End();
    if (!m_file->flush())
        m_bFailed = true;
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        m_bFailed = true;
    m_bResult = !m_bFailed;
    return m_bResult;
}

void CTrackWriter::Write(const QByteArray &bytes)
{
    // A short write only marks the failure; later writes are still attempted.
    if (m_file->write(bytes) != bytes.size())
        m_bFailed = true;
}

const char *TrackFileExtension(int kind)
{
    // The kinds here must match MakeTrackWriter's; ExportFile checks the extension before it
    // builds the writer.
    switch (kind) {
    case TROUT_KIND_KML:
        return ".kml";
    case TROUT_KIND_NMEA:
        return ".txt";
    case TROUT_KIND_SENSOR:
        return ".sensor.txt";
    default:
        return nullptr;
    }
}

std::unique_ptr<CTrackWriter> MakeTrackWriter(int kind, std::unique_ptr<QFile> file)
{
    switch (kind) {
    case TROUT_KIND_KML:
        return std::make_unique<CKmlTrackWriter>(std::move(file));
    case TROUT_KIND_NMEA:
        return std::make_unique<CNmeaTrackWriter>(std::move(file));
    case TROUT_KIND_SENSOR:
        return std::make_unique<CSensorTrackWriter>(std::move(file));
    default:
        return nullptr;
    }
}
