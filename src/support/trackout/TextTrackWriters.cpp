/*
 * Implements the NMEA and G-sensor writers. Each Add formats one block of the record as text and
 * hands it to the base Write, which tracks failures; records without the needed block are skipped.
 */
#include "TextTrackWriters.h"

#include "GpsTextRecord.h"

#include <cstdio>
#include <ctime>

void CNmeaTrackWriter::Add(const StatusBlocks &blocks, uint64_t stampUs)
{
    if (!blocks.gps)
        return;
    const std::string sentence = BuildGprmc(*blocks.gps, int64_t(stampUs / 1000000u));
    Write(QByteArray(sentence.data(), qsizetype(sentence.size())));
}

void CSensorTrackWriter::Begin()
{
    Write("TIME,X,Y,Z,UNIT\n");
}

void CSensorTrackWriter::Add(const StatusBlocks &blocks, uint64_t stampUs)
{
    if (!blocks.sensor)
        return;
    const time_t seconds = time_t(stampUs / 1000000u);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char line[128];
    // A stamp of 1,500,250,000 µs gives 1500 s and 250 ms, so the line starts "1970-01-01
    // 00:25:00.250".
    const int n =
        std::snprintf(line, sizeof(line), "%04d-%02d-%02d %02d:%02d:%02d.%03d,%d,%d,%d,%d\n",
                      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                      utc.tm_sec, int(stampUs / 1000u % 1000u), blocks.sensor->x, blocks.sensor->y,
                      blocks.sensor->z, blocks.sensor->scale);
    Write(QByteArray(line, n));
}
