// Language choice, map keys and the map-type list of the settings.
#include "corvane/foundation/Setting.h"
#include "platform/profile.h"

#include <QComboBox>
#include <QFileInfo>

namespace
{
// Each call re-reads "MapType.ini" from the program folder; a missing key gives an empty text.
QString MapTypeText(const char *section, const char *key)
{
    return QString::fromStdString(
        ReadProfileString(CSetting::GetMapTypeIniPath().toStdString(), section, key, ""));
}

int MapTypeInt(const std::string &section, const char *key, int defaultValue)
{
    return static_cast<int>(GetPrivateProfileIntA(
        section.c_str(), key, defaultValue, CSetting::GetMapTypeIniPath().toStdString().c_str()));
}
} // namespace

// ---- [LANGUAGE] -----------------------------------------------------------

int CSetting::GetLanguageIndex() const
{
    // Language indices start at 1, and 1 is the default.
    return ReadInt("LANGUAGE", "LANG", 1);
}

BOOL CSetting::SetLanguageIndex(int n)
{
    // Choosing the current language writes nothing and returns FALSE, so callers can tell whether
    // the choice changed.
    if (n == GetLanguageIndex())
        return FALSE;
    WriteInt("LANGUAGE", "LANG", n);
    return TRUE;
}

int CSetting::GetLanguageCount() const
{
    return ReadInt("LANGUAGE", "COUNT", 1);
}

QString CSetting::GetLanguageFilePath(int n) const
{
    const std::string key = "FILE" + std::to_string(n);
    // Index 2 with FILE2=english gives "<program folder>language/english"; a missing key falls
    // back to "chinese". The result relies on m_strAppFolder, which Init sets.
    return m_strAppFolder + "language/" + ReadText("LANGUAGE", key.c_str(), "chinese");
}

QString CSetting::GetLanguageName() const
{
    const std::string key = "FILE" + std::to_string(GetLanguageIndex());
    return ReadText("LANGUAGE", key.c_str(), "chinese");
}

bool CSetting::IsLanguageEnglish() const
{
    return GetLanguageName() == QLatin1String("english");
}

QString CSetting::ResolveLanguageFile() const
{
    return GetLanguageFilePath(GetLanguageIndex());
}

QStringList CSetting::GetLanguageNames() const
{
    QStringList names;
    const int current = GetLanguageIndex();
    const int count = GetLanguageCount();
    for (int i = 1; i <= count; ++i) {
        // The key joins the current index and i with no separator; for example, current 1 and i 2
        // give "NAME12".
        const std::string key = "NAME" + std::to_string(current) + std::to_string(i);
        names << ReadText("LANGUAGE", key.c_str(), "chinese");
    }
    return names;
}

void CSetting::FillLanguageCombo(QComboBox *combo) const
{
    if (!combo)
        return;
    combo->clear();
    const int current = GetLanguageIndex();
    const QStringList names = GetLanguageNames();
    for (int i = 0; i < names.size(); ++i) {
        combo->addItem(names.at(i));
        // Combo positions start at 0 and language indices at 1, so position i is selected when i +
        // 1 is the current index; an index beyond the list leaves the selection as the combo set
        // it.
        if (i + 1 == current)
            combo->setCurrentIndex(i);
    }
}

// ---- [MAP] ----------------------------------------------------------------

void CSetting::SetMapOptions(int type, int track, int fix)
{
    // The members are updated before the writes, so the getters show the new values at once.
    m_nMapType = type;
    m_bTrackGps = track;
    m_bFixGps = fix;
    WriteInt("MAP", "TYPE", type);
    WriteInt("MAP", "FIXGPS", fix);
    WriteInt("MAP", "TRACKGPS", track);
}

void CSetting::GetMapStart(int &type, QString &page, QString &longitude, QString &latitude,
                           int &zoom) const
{
    type = m_nMapType;
    page = ReadText("MAP", "ADDR", QString());
    // An ADDR that is empty or not an existing file falls back to the program folder. Only type 0
    // gets the bundled page appended; other types get the bare folder.
    if (page.isEmpty() || !QFileInfo(page).isFile()) {
        page = m_strAppFolder;
        if (type == 0)
            page += "Map/google/gmap.html";
    }
    // These defaults are used only when the ini lacks the keys; the values are kept as text.
    longitude = ReadText("MAP", "LONGITUDE", "113.93428055555556");
    latitude = ReadText("MAP", "LATITUDE", "22.553338888888891");
    zoom = ReadInt("MAP", "ZOOM", 16);
}

// No member holds the centre, so GetMapStart reads it back from the ini.
void CSetting::SetMapCentre(const QString &longitude, const QString &latitude)
{
    WriteText("MAP", "LONGITUDE", longitude);
    WriteText("MAP", "LATITUDE", latitude);
}

// ---- "MapType.ini" --------------------------------------------------------

int CSetting::GetMapTypeCount() const
{
    return MapTypeInt("CONFIG", "COUNT", 1);
}

int CSetting::GetMapTypeValue(int i) const
{
    // Each map type has its own section; for example, i = 3 reads VALUE from [MAP_3].
    return MapTypeInt("MAP_" + std::to_string(i), "VALUE", 0);
}

QString CSetting::GetMapTypeCaption(int i, int n) const
{
    const std::string section = "MAP_" + std::to_string(i);
    const std::string key = "Caption_" + std::to_string(n);
    QString caption = MapTypeText(section.c_str(), key.c_str());
    // Captions are kept to 259 UTF-16 units, the same limit as the other texts.
    if (caption.size() > 259)
        caption.truncate(259);
    return caption;
}

int CSetting::GetSeekGraphs() const
{
    return MapTypeInt("CONFIG", "SeekGraphs", 1);
}
