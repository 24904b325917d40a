/*
 * Runs the settings object's start-up and gives raw access to "Player.ini". ReadInt, ReadText,
 * WriteInt and WriteText go to the profile functions on m_strIniPath at each call, so only the
 * members Init fills hold values in memory. Init runs once, after the hooks are set. It fixes the
 * executable, program-folder and ini paths, seeds a missing user ini from the shipped copy, and
 * loads the language file. It then reads the map, video, OSD and folder keys, resolves the
 * command-line start item, may prompt about file associations, and finally loads the password and
 * the hidden status items.
 */
#include "corvane/foundation/Setting.h"

#include "common/CommonFunc.h"
#include "corvane/foundation/CommandLine.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/SettingPaths.h"
#include "platform/modpath.h"
#include "platform/profile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
std::unique_ptr<CSetting> g_setting;
QString g_programFolder;

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString FromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text read into a buffer of maxChars + 1 characters keeps maxChars.
QString CutText(QString text, int maxChars)
{
    // With maxChars 259, a 300-unit text keeps 259 units, or 258 when unit 259 is the high half of
    // a surrogate pair.
    if (text.size() > maxChars) {
        text.truncate(maxChars);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}
} // namespace

CSetting *CSetting::GetInstance()
{
    // Created on first call. After DestroyInstance, the next call makes a fresh object that has
    // not been through Init.
    if (!g_setting)
        g_setting.reset(new CSetting());
    return g_setting.get();
}

void CSetting::DestroyInstance()
{
    g_setting.reset();
}

CSetting::CSetting() = default;
CSetting::~CSetting() = default;

void CSetting::SetPasswordStore(std::unique_ptr<IPasswordStore> store)
{
    m_passwordStore = std::move(store);
}

// ---- raw access -----------------------------------------------------------

int CSetting::ReadInt(const char *section, const char *key, int defaultValue) const
{
    return static_cast<int>(
        GetPrivateProfileIntA(section, key, defaultValue, Utf8(m_strIniPath).c_str()));
}

QString CSetting::ReadText(const char *section, const char *key, const QString &defaultValue,
                           int maxChars) const
{
    // The default goes through CutText as well, so a long default is cut just like a stored value.
    return CutText(
        FromUtf8(ReadProfileString(Utf8(m_strIniPath), section, key, Utf8(defaultValue))),
        maxChars);
}

void CSetting::WriteInt(const char *section, const char *key, int value) const
{
    // Numbers are stored as decimal text.
    WritePrivateProfileStringA(section, key, std::to_string(value).c_str(),
                               Utf8(m_strIniPath).c_str());
}

void CSetting::WriteText(const char *section, const char *key, const QString &value) const
{
    WritePrivateProfileStringA(section, key, Utf8(value).c_str(), Utf8(m_strIniPath).c_str());
}

// ---- start-up -------------------------------------------------------------

QString CSetting::GetIniPath()
{
    return UserSettingsFolder() + "/Player.ini";
}

QString CSetting::GetProgramFolder()
{
    return g_programFolder.isEmpty() ? QString::fromUtf8(GetAppFolder()) : g_programFolder;
}

void CSetting::SetProgramFolder(const QString &folder)
{
    g_programFolder = folder;
    // Adds the trailing '/' so names can be appended directly: "/opt/app" becomes "/opt/app/", and
    // GetMapTypeIniPath then gives "/opt/app/MapType.ini".
    if (!g_programFolder.isEmpty() && !g_programFolder.endsWith('/'))
        g_programFolder += '/';
}

QString CSetting::GetMapTypeIniPath()
{
    return GetProgramFolder() + "MapType.ini";
}

void CSetting::Init(const QStringList &arguments)
{
    m_szExePath = QString::fromStdString(GetExecutablePath());
    m_strAppFolder = GetProgramFolder();
    m_strIniPath = GetIniPath();

    // Only a start with no user ini copies the shipped one, so a user's existing file is never
    // overwritten.
    if (!QFileInfo::exists(m_strIniPath)) {
        const QString shipped = m_strAppFolder + "Player.ini";
        if (QFileInfo::exists(shipped)) {
            // QFile::copy does not overwrite, so anything left at the path is removed first.
            QFile::remove(m_strIniPath);
            QFile::copy(shipped, m_strIniPath);
            QFile::setPermissions(m_strIniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }

    // Needs m_strAppFolder and m_strIniPath set above, because the language file's path is read
    // from the ini and resolved in the program folder.
    CLanguage::GetInstance()->Load(ResolveLanguageFile());

    m_nMapType = ReadInt("MAP", "TYPE", 0);
    m_bFixGps = ReadInt("MAP", "FIXGPS", 0);
    m_nCarTimeout = ReadInt("MAP", "CARTIMEOUT", 2000);
    m_bTrackGps = ReadInt("MAP", "TRACKGPS", 0);
    m_nRgb16 = ReadInt("VIDEO", "RGB16", 0);
    ApplyRgb16();
    m_nWatermark = ReadInt("VIDEO", "WATERMARK", 0);
    ApplyWatermark();
    LoadOsd(m_osdIo, "IOALARM", "", 1, 10);
    LoadOsd(m_osdAcc, "ACC", "ACC", 0, 50);
    LoadOsd(m_osdDriver, "DRIVER", "DRIVER", 0, 30);
    LoadOsd(m_osdPlate, "LICENSENUM", "LICENSENUM", 0, 70);
    m_nFilmMode = ReadInt("VIDEO", "FILMMODE", 1);
    m_nWndNum = ReadInt("VIDEO", "WNDNUM", 2);
    // Any count outside 1..3 falls back to 2; for example, 0 or 4 become 2.
    if (m_nWndNum < 1 || m_nWndNum > 3)
        m_nWndNum = 2;

    m_bAutoCheck = ReadInt("SYSTEM", "AUTOCHK", 1);

    m_strOutputFolder = ReadText("CONFIG", "PATH", QString());
    // An empty PATH means the default folder is used and m_bOutputChosen stays false; the chosen
    // flag decides how GetOutputFolder may substitute folders.
    m_bOutputChosen = !m_strOutputFolder.isEmpty();
    if (!m_bOutputChosen)
        m_strOutputFolder = DefaultFolder("Output");
    m_strGpsFolder = ReadText("CONFIG", "GPSPATH", QString());
    m_bGpsChosen = !m_strGpsFolder.isEmpty();
    if (!m_bGpsChosen)
        m_strGpsFolder = DefaultFolder("GPSDATA");
    m_strLastFolder = ReadText("CONFIG", "LAST_FOLDER", QString());

    ResolveStartItem(arguments);
    // The association check runs only when nothing was given to open and AUTOCHK is non-zero.
    if (m_strStartFolder.isEmpty() && m_strStartFile.isEmpty() && m_bAutoCheck)
        CheckAssociationsAtStart();

    LoadAuthzFile();
    LoadStatusItems();
}

void CSetting::ResolveStartItem(const QStringList &arguments)
{
    // Both fields are cleared, so an item from an earlier call never survives.
    m_strStartFolder.clear();
    m_strStartFile.clear();
    QString item;
    // A single argument is used as the start item only when it is not the program itself. With two
    // or more, only the second is taken; for example, ["/usr/bin/player", "clip.264"] gives
    // "clip.264".
    if (arguments.size() == 1) {
        item = arguments.at(0);
        // The program itself, however it was started (relative path, symlink,
        // "." or ".." on the way), is no start item.
        const QString target = QFileInfo(item).canonicalFilePath();
        if (item == m_szExePath ||
            (!target.isEmpty() && target == QFileInfo(m_szExePath).canonicalFilePath()))
            item.clear();
    } else if (arguments.size() >= 2) {
        item = arguments.at(1);
    }
    if (item.isEmpty())
        return;
    const QFileInfo info(item);
    // A start item that does not exist is ignored without any message.
    if (!info.exists())
        return;
    // A relative item is taken against this process's working folder now:
    // the search and the last folder remembered in the settings need the
    // whole path.
    const QString absolute = info.isAbsolute() ? item : QDir::cleanPath(info.absoluteFilePath());
    if (info.isDir())
        m_strStartFolder = absolute;
    else
        m_strStartFile = absolute;
}

void CSetting::CheckAssociationsAtStart()
{
    static const char *const kExtensions[] = {".264", ".avi", ".h264", ".grec", ".qln", ".qlnx"};
    // The first extension that is not associated shows the prompt once and ends the scan; no
    // prompt is shown when none was set.
    for (const char *ext : kExtensions) {
        if (!IsFileAssociated(QString::fromLatin1(ext))) {
            if (m_associationPrompt)
                m_associationPrompt();
            return;
        }
    }
}
