// Recording folders for the search tests, written once per program by the
// recording writer: three roots of ".grec" date folders and two folders that
// test plug-ins hand on, and one a test plug-in fills with events.
#pragma once

#include <QString>

struct SearchFolders {
    // 2026-05-04: 08:30 normal, 10:00 alarm, 23:59:59 normal;
    // 2026-05-05: 00:00:00 normal, 14:00 normal.
    QString days;
    QString day4, day5;         // their date folders (with '/')
    QString file0830, file2359; // channel files of two recordings of the 4th
    QString file0000;           // channel file of the first recording of the 5th
    // An empty date folder 2026-05-03, then 2026-05-04: 08:30 normal.
    QString gap;
    // 2026-06-01: 09:00 normal.
    QString other;
    // Handed on by the sibling family's plug-in and by another plug-in.
    QString older, handedOn;
    // Input names and events of the 4th from a test plug-in, no recordings.
    QString events;
};

// Written on first use.
const SearchFolders &GetSearchFolders();
