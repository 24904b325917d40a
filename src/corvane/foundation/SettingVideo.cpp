// Video, picker, folder and other plain keys of the settings.
#include "common/LogWriter.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/SettingPaths.h"
#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// The scramble key of the private password file, unless the settings name
// another one.
const char kDefaultPasswordKey[] = "7305918264057391846207519384620573918462";
} // namespace

// ---- [VIDEO] --------------------------------------------------------------

void CSetting::ApplyRgb16() const
{
    // The engine callbacks are optional; without one, the value is only kept and not applied.
    if (m_engine.setDDrawParam)
        m_engine.setDDrawParam(m_nRgb16);
}

void CSetting::ApplyWatermark() const
{
    if (m_engine.setVideoParam)
        m_engine.setVideoParam(m_nWatermark);
}

void CSetting::SetWatermark(int v)
{
    // Stored, saved, then applied, so the engine gets the value just written.
    m_nWatermark = v;
    WriteInt("VIDEO", "WATERMARK", v);
    ApplyWatermark();
}

void CSetting::LoadOsd(OsdOption &osd, const char *enabledKey, const char *prefix,
                       int defaultEnabled, int defaultTop) const
{
    // The position keys are the prefix plus OSDPOS, OSDTOP and OSDLEFT: prefix "ACC" reads
    // ACCOSDPOS, ACCOSDTOP and ACCOSDLEFT, with defaults 0, defaultTop and 10; the enabled flag
    // has its own key.
    const std::string p(prefix);
    osd.enabled = ReadInt("VIDEO", enabledKey, defaultEnabled);
    osd.pos = ReadInt("VIDEO", (p + "OSDPOS").c_str(), 0);
    osd.top = ReadInt("VIDEO", (p + "OSDTOP").c_str(), defaultTop);
    osd.left = ReadInt("VIDEO", (p + "OSDLEFT").c_str(), 10);
}

// The enabled key is named apart from the position prefix; for the IO overlay they differ (IOALARM
// against an empty prefix).
void CSetting::SetOsdEnabled(OsdOption &osd, const char *key, int enabled)
{
    osd.enabled = enabled;
    WriteInt("VIDEO", key, enabled);
}

void CSetting::SetOsdPlace(OsdOption &osd, const char *prefix, int left, int top, int pos)
{
    // The members are updated together with the three keys that LoadOsd reads back.
    const std::string p(prefix);
    osd.left = left;
    osd.top = top;
    osd.pos = pos;
    WriteInt("VIDEO", (p + "OSDLEFT").c_str(), left);
    WriteInt("VIDEO", (p + "OSDTOP").c_str(), top);
    WriteInt("VIDEO", (p + "OSDPOS").c_str(), pos);
}

void CSetting::SetIoOsd(int enabled)
{
    SetOsdEnabled(m_osdIo, "IOALARM", enabled);
}
void CSetting::SetAccOsd(int enabled)
{
    SetOsdEnabled(m_osdAcc, "ACC", enabled);
}
void CSetting::SetDriverOsd(int enabled)
{
    SetOsdEnabled(m_osdDriver, "DRIVER", enabled);
}
void CSetting::SetPlateOsd(int enabled)
{
    SetOsdEnabled(m_osdPlate, "LICENSENUM", enabled);
}
void CSetting::SetIoOsdPlace(int left, int top, int pos)
{
    // An empty prefix makes the plain keys OSDLEFT, OSDTOP and OSDPOS.
    SetOsdPlace(m_osdIo, "", left, top, pos);
}
void CSetting::SetAccOsdPlace(int left, int top, int pos)
{
    SetOsdPlace(m_osdAcc, "ACC", left, top, pos);
}
void CSetting::SetDriverOsdPlace(int left, int top, int pos)
{
    SetOsdPlace(m_osdDriver, "DRIVER", left, top, pos);
}
void CSetting::SetPlateOsdPlace(int left, int top, int pos)
{
    SetOsdPlace(m_osdPlate, "LICENSENUM", left, top, pos);
}

void CSetting::SetFilmMode(int mode)
{
    m_nFilmMode = mode;
    WriteInt("VIDEO", "FILMMODE", mode);
}

void CSetting::SetWndNum(int n)
{
    // Only 1 to 3 are kept in memory; anything else, such as 0 or 4, becomes 2.
    m_nWndNum = (n >= 1 && n <= 3) ? n : 2;
    WriteInt("VIDEO", "WNDNUM", n);
}

int CSetting::GetShowMap() const
{
    // These getters read the settings file on every call; no member caches them.
    return ReadInt("VIDEO", "ShowMap", 1);
}
void CSetting::SetShowMap(int v)
{
    WriteInt("VIDEO", "ShowMap", v);
}
int CSetting::GetShowCurve() const
{
    return ReadInt("VIDEO", "ShowCurve", 1);
}
void CSetting::SetShowCurve(int v)
{
    WriteInt("VIDEO", "ShowCurve", v);
}
int CSetting::GetShowBar() const
{
    return ReadInt("VIDEO", "ShowBar", 1);
}
void CSetting::SetShowBar(int v)
{
    WriteInt("VIDEO", "ShowBar", v);
}
int CSetting::GetShowAlarmType() const
{
    return ReadInt("VIDEO", "ShowAlarmType", 1);
}
int CSetting::GetLoop() const
{
    return ReadInt("VIDEO", "LOOP", 1);
}
void CSetting::SetLoop(int v)
{
    WriteInt("VIDEO", "LOOP", v);
}
int CSetting::GetMinPlayRate() const
{
    return ReadInt("VIDEO", "MINPLAYRATE", 0);
}
void CSetting::SetMinPlayRate(int v)
{
    WriteInt("VIDEO", "MINPLAYRATE", v);
}
int CSetting::GetShowTimeChannel() const
{
    return ReadInt("VIDEO", "ShowTimeChannel", 1);
}
int CSetting::GetShowParamSetting() const
{
    return ReadInt("VIDEO", "IsShowParamSetting", 1);
}
int CSetting::GetShowMenuParamSetting() const
{
    return ReadInt("VIDEO", "IsShowMenuParamSetting", 1);
}

// ---- [Picker] -------------------------------------------------------------

int CSetting::GetShowPicker() const
{
    return ReadInt("Picker", "ShowPicker", 1);
}
void CSetting::SetShowPicker(int v)
{
    WriteInt("Picker", "ShowPicker", v);
}
int CSetting::GetHidePicker() const
{
    // Defaults to 0, unlike ShowPicker, which defaults to 1.
    return ReadInt("Picker", "HidePicker", 0);
}

// ---- [CONFIG] -------------------------------------------------------------

QString CSetting::DefaultFolder(const char *name) const
{
    // Uses the portable layout first: "<app folder>Output/" is chosen when that folder exists and
    // is writable, or, when it is absent, when the app folder is writable so it can be made.
    // Otherwise the result is $XDG_DATA_HOME/corvane/Output/ (or its $HOME default).
    const QString portable = m_strAppFolder + name + '/';
    const QFileInfo existing(m_strAppFolder + name);
    const bool writable = existing.exists() ? existing.isDir() && existing.isWritable()
                                            : QFileInfo(m_strAppFolder).isWritable();
    return writable ? portable : UserDataFolder() + "/corvane/" + name + '/';
}

QString CSetting::EnsureFolder(QString &member, bool chosen, const char *name,
                               FolderProblem *problem)
{
    // An empty reason means the folder exists and a file could be created in it.
    QString reason = PrepareWritableFolder(member);
    if (reason.isEmpty())
        return member;
    const QString user = UserDataFolder() + "/corvane/" + name + '/';
    // A folder the user chose is never replaced. A default folder falls back once to the per-user
    // data folder, and the inequality stops a second try of that same folder.
    if (!chosen && member != user) {
        CLogWriter::Instance()->WriteFormat(2, "%s cannot be written (%s); using %s",
                                            member.toUtf8().constData(),
                                            reason.toUtf8().constData(), user.toUtf8().constData());
        // The member now points at the fallback for later calls, but nothing is written to the
        // settings file.
        member = user;
        reason = PrepareWritableFolder(member);
        if (reason.isEmpty())
            return member;
    }
    // problem may be null; the caller then learns of the failure only from the empty result.
    if (problem)
        *problem = {member, reason};
    return QString();
}

QString CSetting::GetOutputFolder(bool create, FolderProblem *problem)
{
    // Without create, the stored folder is returned untouched, even when it does not exist.
    return create ? EnsureFolder(m_strOutputFolder, m_bOutputChosen, "Output", problem)
                  : m_strOutputFolder;
}

void CSetting::SetOutputFolder(const QString &folder)
{
    m_strOutputFolder = folder;
    // Marked as chosen, so EnsureFolder reports a failure here instead of switching to the
    // fallback.
    m_bOutputChosen = true;
    WriteText("CONFIG", "PATH", folder);
}

QString CSetting::GetGpsFolder(bool create, FolderProblem *problem)
{
    return create ? EnsureFolder(m_strGpsFolder, m_bGpsChosen, "GPSDATA", problem) : m_strGpsFolder;
}

void CSetting::SetGpsFolder(const QString &folder)
{
    m_strGpsFolder = folder;
    m_bGpsChosen = true;
    WriteText("CONFIG", "GPSPATH", folder);
}

void CSetting::SetLastFolder(const QString &folder)
{
    m_strLastFolder = folder;
    WriteText("CONFIG", "LAST_FOLDER", folder);
}

int CSetting::IsShowDisk() const
{
    // Any non-zero value counts as on: 5 gives 1.
    return ReadInt("CONFIG", "ShowDisk", 1) != 0 ? 1 : 0;
}

// Before Init, the key is read straight from the GetIniPath() file. Both paths turn any non-zero
// value into 1.
int CSetting::IsMultiInstance() const
{
    // Asked at start-up, before Init has named the file.
    if (m_strIniPath.isEmpty())
        return GetPrivateProfileIntA("CONFIG", "Multi", 0, GetIniPath().toStdString().c_str()) != 0
                   ? 1
                   : 0;
    return ReadInt("CONFIG", "Multi", 0) != 0 ? 1 : 0;
}

void CSetting::SetMultiInstance(int v)
{
    WriteInt("CONFIG", "Multi", v);
}

// ---- [SYSTEM], [CONVERT], [PASSWORD] --------------------------------------

void CSetting::SetAutoCheck(int v)
{
    m_bAutoCheck = v;
    WriteInt("SYSTEM", "AUTOCHK", v);
}

int CSetting::GetTwoFrameDiffTime() const
{
    return ReadInt("CONVERT", "TOWFRAMEDIFTIME", 300000);
}

int CSetting::GetSavePassword() const
{
    return ReadInt("PASSWORD", "SAVE", 1);
}

void CSetting::SetSavePassword(int v)
{
    WriteInt("PASSWORD", "SAVE", v);
}

QByteArray CSetting::GetPasswordKey() const
{
    // The key comes from [PASSWORD] KEY, with the built-in one as the default.
    QByteArray key = ReadText("PASSWORD", "KEY", QString::fromLatin1(kDefaultPasswordKey)).toUtf8();
    // Anything but 40 decimal digits cannot be the key; keep the built-in one.
    bool digits = key.size() == 40;
    // "123" fails on length, and 40 characters with one letter fail on the digit test; both fall
    // back to the built-in key.
    for (char c : key)
        digits = digits && c >= '0' && c <= '9';
    return digits ? key : QByteArray(kDefaultPasswordKey);
}

// ---- [CHEAKSTAT], [APP], [WNDOFFEST] --------------------------------------

int CSetting::GetCheckState(int n) const
{
    // n = 12 gives the key N12; an unset key reads as 1.
    const std::string key = std::string("N").append(std::to_string(n));
    return ReadInt("CHEAKSTAT", key.c_str(), 1);
}

void CSetting::SetCheckState(int n, int value)
{
    const std::string key = std::string("N").append(std::to_string(n));
    WriteInt("CHEAKSTAT", key.c_str(), value);
}

QString CSetting::GetAppTitle() const
{
    return ReadText("APP", "title", QString());
}

int CSetting::GetWindowOffset(int edge) const
{
    static const char *const kEdges[] = {"LEFT", "RIGHT", "TOP", "BOTTOM"};
    // Edges 0 to 3 are LEFT, RIGHT, TOP and BOTTOM; any other value gives 0 without reading the
    // file.
    if (edge < 0 || edge > 3)
        return 0;
    return ReadInt("WNDOFFEST", kEdges[edge], 0);
}
