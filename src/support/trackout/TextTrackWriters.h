// The two text exports: NMEA sentences of the GPS blocks, and G-sensor lines.
#pragma once

#include "TrackWriter.h"

// One "$GPRMC" sentence (CR LF) per GPS block, at the record's UTC time.
class CNmeaTrackWriter : public CTrackWriter
{
public:
    using CTrackWriter::CTrackWriter;
    void Add(const StatusBlocks &blocks, uint64_t stampUs) override;
};

// "TIME,X,Y,Z,UNIT", then one line per G-sensor block: UTC time with
// milliseconds, the three axes and the scale.
class CSensorTrackWriter : public CTrackWriter
{
public:
    using CTrackWriter::CTrackWriter;
    void Begin() override;
    void Add(const StatusBlocks &blocks, uint64_t stampUs) override;
};
