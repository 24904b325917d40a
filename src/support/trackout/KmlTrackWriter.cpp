/*
 * Writes KML through a QXmlStreamWriter on the base class's file. Begin opens the elements down to
 * the coordinates text, each Add appends one "lon,lat,0" line, and End closes the document and
 * reports any stream error as a failure of the file.
 */
#include "KmlTrackWriter.h"

#include <QFileInfo>

CKmlTrackWriter::CKmlTrackWriter(std::unique_ptr<QFile> file) : CTrackWriter(std::move(file))
{
    m_xml.setDevice(&File());
    m_xml.setAutoFormatting(true);
}

void CKmlTrackWriter::Begin()
{
    // "trip.kml" gives "trip", which serves as both the document name and the placemark name.
    const QString name = QFileInfo(File().fileName()).completeBaseName();
    m_xml.writeStartDocument();
    m_xml.writeStartElement("kml");
    m_xml.writeDefaultNamespace("http://www.opengis.net/kml/2.2");
    m_xml.writeStartElement("Document");
    m_xml.writeTextElement("name", name);
    m_xml.writeStartElement("Placemark");
    m_xml.writeTextElement("name", name);
    m_xml.writeStartElement("LineString");
    m_xml.writeTextElement("tessellate", "1");
    m_xml.writeStartElement("coordinates");
    m_xml.writeCharacters("\n");
}

void CKmlTrackWriter::Add(const StatusBlocks &blocks, uint64_t)
{
    if (!blocks.gps || !blocks.gps->nValid)
        return;
    const double lon = blocks.gps->dLongitude;
    const double lat = blocks.gps->dLatitude;
    // The test is written as a negation so that a NaN coordinate, which fails every comparison, is
    // also skipped.
    if (!(lon >= -180.0 && lon <= 180.0 && lat >= -90.0 && lat <= 90.0))
        return;
    // QString::number ignores the locale: always a full stop.
    m_xml.writeCharacters(QString::number(lon, 'f', 6) + ',' + QString::number(lat, 'f', 6) +
                          ",0\n");
}

void CKmlTrackWriter::End()
{
    m_xml.writeEndDocument(); // closes every open element
    if (m_xml.hasError())
        MarkFailed();
}
