// The map types of "MapType.ini": value, caption per language, tile address
// and attribution. The file lies beside the library unless
// CORVANE_MAPTYPE_INI names another one.
#pragma once

#include <QString>
#include <vector>

struct MapTypeEntry {
    int value = 0;
    QString tiles;       // http(s) address with {z} {x} {y}; empty: no tiles
    QString attribution; // drawn in a corner of the map
    std::vector<QString> captions;
};

class CMapTypeConfig
{
public:
    // Reads the file found as described above.
    static CMapTypeConfig Load();
    static CMapTypeConfig LoadFile(const QString &path);

    const MapTypeEntry *Find(int value) const;
    // The caption of value in the language (index by [CONFIG] LANGUAGES);
    // the first caption, then the number, when missing.
    QString Caption(int value, const QString &language) const;
    int LanguageIndex(const QString &language) const;
    const std::vector<MapTypeEntry> &Entries() const { return m_entries; }

private:
    std::vector<MapTypeEntry> m_entries;
    std::vector<QString> m_languages;
};

// True for an http or https address that names all of {z}, {x} and {y}.
bool IsUsableTileAddress(const QString &address);
