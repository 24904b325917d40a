// KML 2.2: one placemark whose line runs through the valid GPS fixes.
#pragma once

#include "TrackWriter.h"

#include <QXmlStreamWriter>

class CKmlTrackWriter : public CTrackWriter
{
public:
    explicit CKmlTrackWriter(std::unique_ptr<QFile> file);

    void Begin() override;
    void Add(const StatusBlocks &blocks, uint64_t stampUs) override;

protected:
    void End() override;

private:
    QXmlStreamWriter m_xml;
};
