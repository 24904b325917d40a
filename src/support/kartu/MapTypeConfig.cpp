/*
 * Reads map types from an INI-style profile file into a list of entries plus a list of language
 * names, then answers lookups by value and caption requests by language. Load only chooses the
 * path; LoadFile reads [CONFIG] COUNT, the sections MAP_0, MAP_1 and so on, and [CONFIG]
 * LANGUAGES. Caption combines Find and LanguageIndex. Entries keep file order, and Find returns
 * the first one whose value matches.
 */
#include "MapTypeConfig.h"

#include "platform/modpath.h"
#include "platform/profile.h"

#include <QFileInfo>
#include <QUrl>
#include <cstdlib>

namespace
{

// COUNT is clamped into 0..64, so COUNT=100 reads 64 sections and COUNT=-3 reads none.
constexpr int kMaxTypes = 64;
// Each type reads at most Caption_0 to Caption_15.
constexpr int kMaxCaptions = 16;

// Trimming makes a value of only spaces count as empty, so it ends the caption loop and fails the
// tile address check.
QString Read(const std::string &file, const std::string &section, const char *key)
{
    return QString::fromStdString(ReadProfileString(file, section, key)).trimmed();
}

} // namespace

bool IsUsableTileAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // Only presence is checked, not order or count of the placeholders.
    return address.contains(QLatin1String("{z}")) && address.contains(QLatin1String("{x}")) &&
           address.contains(QLatin1String("{y}"));
}

CMapTypeConfig CMapTypeConfig::Load()
{
    // Only a non-empty variable overrides; an empty one falls back to the library's folder.
    if (const char *env = std::getenv("CORVANE_MAPTYPE_INI"); env && *env)
        return LoadFile(QString::fromLocal8Bit(env));
    // A function of this library gives the module path, so MapType.ini is looked for beside the
    // library rather than in the working folder.
    const QString library = QString::fromStdString(
        GetModulePathOf(reinterpret_cast<const void *>(&IsUsableTileAddress)));
    return LoadFile(QFileInfo(library).absolutePath() + QStringLiteral("/MapType.ini"));
}

CMapTypeConfig CMapTypeConfig::LoadFile(const QString &path)
{
    CMapTypeConfig config;
    const std::string file = path.toStdString();
    const int count = std::clamp(
        static_cast<int>(GetPrivateProfileIntA("CONFIG", "COUNT", 0, file.c_str())), 0, kMaxTypes);
    for (int i = 0; i < count; ++i) {
        const std::string section = "MAP_" + std::to_string(i);
        MapTypeEntry entry;
        // A missing VALUE reads as 0; duplicate values are all kept, but Find only ever reaches
        // the first.
        entry.value =
            static_cast<int>(GetPrivateProfileIntA(section.c_str(), "VALUE", 0, file.c_str()));
        entry.tiles = Read(file, section, "TILES");
        // A cleared address makes the map treat every tile of this type as failed and show the
        // grid.
        if (!IsUsableTileAddress(entry.tiles))
            entry.tiles.clear();
        entry.attribution = Read(file, section, "ATTRIBUTION");
        for (int n = 0; n < kMaxCaptions; ++n) {
            const std::string key = "Caption_" + std::to_string(n);
            const QString caption = Read(file, section, key.c_str());
            // Numbering must have no gaps: Caption_0, Caption_1, Caption_3 keeps two captions.
            if (caption.isEmpty())
                break;
            entry.captions.push_back(caption);
        }
        config.m_entries.push_back(entry);
    }
    // "en, De,,fr" gives en, de, fr; a caption's position is its language index.
    const QString languages = Read(file, "CONFIG", "LANGUAGES");
    for (const QString &name : languages.split(QLatin1Char(','), Qt::SkipEmptyParts))
        config.m_languages.push_back(name.trimmed().toLower());
    return config;
}

const MapTypeEntry *CMapTypeConfig::Find(int value) const
{
    for (const MapTypeEntry &entry : m_entries) {
        if (entry.value == value)
            return &entry;
    }
    return nullptr;
}

int CMapTypeConfig::LanguageIndex(const QString &language) const
{
    const QString name = language.trimmed().toLower();
    for (size_t i = 0; i < m_languages.size(); ++i) {
        if (m_languages[i] == name)
            return static_cast<int>(i);
    }
    // An unknown language falls back to index 0, the first caption.
    return 0;
}

QString CMapTypeConfig::Caption(int value, const QString &language) const
{
    const MapTypeEntry *entry = Find(value);
    // No entry or no captions gives the number as text, e.g. 7 gives "7".
    if (!entry || entry->captions.empty())
        return QString::number(value);
    const size_t index = static_cast<size_t>(LanguageIndex(language));
    // An index past the captions falls back: with languages en, de, fr and two captions, "fr"
    // gives index 2 and so the first caption.
    return index < entry->captions.size() ? entry->captions[index] : entry->captions.front();
}
