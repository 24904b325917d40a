// The one settings object of the main program. It owns "Player.ini" (every
// key with its default and accessors), reads "MapType.ini", picks the
// language file, holds the command-line start item, the remembered record
// file password and the hidden status-window items. Every setter writes the
// file at once; nothing is buffered.
#pragma once

#include "corvane/foundation/EngineSettingsSeam.h"
#include "corvane/foundation/FilePassword.h"
#include "platform/wintypes.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class QComboBox;
class IPasswordStore;

// One OSD text kind: shown or not, position choice, top and left in pixels.
// A folder a task cannot write to, and the system's reason.
struct FolderProblem {
    QString folder;
    QString reason;
};

struct OsdOption {
    int enabled;
    int pos;
    int top;
    int left;
};

// Status-window item ids (StatusItemId): groups 1000 to 1002, items 2001 to
// 2005, 3001, 3002 and 4001 to 4005. This one can never be hidden.
constexpr int kStatusItemAlwaysShown = 2002;

class CSetting
{
public:
    static CSetting *GetInstance();
    static void DestroyInstance();
    virtual ~CSetting();

    // Start-up, once, with the program's arguments (the first is the program).
    void Init(const QStringList &arguments);

    // Hooks set by the application before Init.
    void SetEngineSeam(const EngineSettingsSeam &seam) { m_engine = seam; }
    // Shown when an extension of the fixed set is not associated at start.
    void SetAssociationPrompt(std::function<void()> prompt) { m_associationPrompt = prompt; }
    // Where the remembered password lives; by default the keyring, or the
    // private file when no keyring is reachable. Tests hand in their own.
    void SetPasswordStore(std::unique_ptr<IPasswordStore> store);

    // Files and folders.
    // The program folder with a trailing '/': the executable's folder unless
    // another one was set (tests, or a program folder elsewhere).
    static QString GetProgramFolder();
    static void SetProgramFolder(const QString &folder);
    static QString GetIniPath();
    static QString GetMapTypeIniPath();
    QString GetModuleFolder() const { return m_strAppFolder; }
    QString GetSkinFolder() const { return m_strAppFolder + "Theme/"; }
    QString GetLogoPath() const { return m_strAppFolder + "Theme/logo/logo.png"; }
    QString GetExePath() const { return m_szExePath; }

    // [LANGUAGE]
    int GetLanguageIndex() const;
    BOOL SetLanguageIndex(int n);
    int GetLanguageCount() const;
    QString GetLanguageFilePath(int n) const;
    QString GetLanguageName() const;
    bool IsLanguageEnglish() const;
    QString ResolveLanguageFile() const;
    // Names of languages 1..COUNT as written in the current language.
    QStringList GetLanguageNames() const;
    void FillLanguageCombo(QComboBox *combo) const;

    // [MAP]
    int GetMapType() const { return m_nMapType; }
    int GetFixGps() const { return m_bFixGps; }
    int GetTrackGps() const { return m_bTrackGps; }
    int GetCarTimeout() const { return m_nCarTimeout; }
    void SetMapOptions(int type, int track, int fix);
    void GetMapStart(int &type, QString &page, QString &longitude, QString &latitude,
                     int &zoom) const;
    void SetMapCentre(const QString &longitude, const QString &latitude);

    // "MapType.ini"
    int GetMapTypeCount() const;
    int GetMapTypeValue(int i) const;
    QString GetMapTypeCaption(int i, int n) const;
    int GetSeekGraphs() const;

    // [VIDEO]
    void ApplyRgb16() const;
    void ApplyWatermark() const;
    int GetWatermark() const { return m_nWatermark; }
    void SetWatermark(int v);
    OsdOption GetIoOsd() const { return m_osdIo; }
    OsdOption GetAccOsd() const { return m_osdAcc; }
    OsdOption GetDriverOsd() const { return m_osdDriver; }
    OsdOption GetPlateOsd() const { return m_osdPlate; }
    void SetIoOsd(int enabled);
    void SetAccOsd(int enabled);
    void SetDriverOsd(int enabled);
    void SetPlateOsd(int enabled);
    void SetIoOsdPlace(int left, int top, int pos);
    void SetAccOsdPlace(int left, int top, int pos);
    void SetDriverOsdPlace(int left, int top, int pos);
    void SetPlateOsdPlace(int left, int top, int pos);
    int GetFilmMode() const { return m_nFilmMode; }
    void SetFilmMode(int mode);
    int GetWndNum() const { return m_nWndNum; }
    void SetWndNum(int n);
    int GetShowMap() const;
    void SetShowMap(int v);
    int GetShowCurve() const;
    void SetShowCurve(int v);
    int GetShowBar() const;
    void SetShowBar(int v);
    int GetShowAlarmType() const;
    int GetLoop() const;
    void SetLoop(int v);
    int GetMinPlayRate() const;
    void SetMinPlayRate(int v);
    int GetShowTimeChannel() const;
    int GetShowParamSetting() const;
    int GetShowMenuParamSetting() const;

    // [Picker]
    int GetShowPicker() const;
    void SetShowPicker(int v);
    int GetHidePicker() const;

    // [CONFIG]
    // The conversion's and the GPS export's folders: the one the user chose,
    // else "Output" ("GPSDATA") in the program folder where that can be
    // written, else the same under $XDG_DATA_HOME/corvane/. With create the
    // folder is made with its parents and checked; when it cannot be written
    // the result is empty and problem says which folder and why (a folder the
    // user chose is never swapped for another).
    QString GetOutputFolder(bool create, FolderProblem *problem = nullptr);
    void SetOutputFolder(const QString &folder);
    QString GetGpsFolder(bool create, FolderProblem *problem = nullptr);
    void SetGpsFolder(const QString &folder);
    QString GetLastFolder() const { return m_strLastFolder; }
    void SetLastFolder(const QString &folder);
    int IsShowDisk() const;
    int IsMultiInstance() const;
    void SetMultiInstance(int v);

    // [SYSTEM]
    int GetAutoCheck() const { return m_bAutoCheck; }
    void SetAutoCheck(int v);

    // [CONVERT]
    int GetTwoFrameDiffTime() const;

    // [PASSWORD]
    int GetSavePassword() const;
    void SetSavePassword(int v);
    // The 40 decimal digits that scramble the private password file.
    QByteArray GetPasswordKey() const;

    // [CHEAKSTAT] N1..N12
    int GetCheckState(int n) const;
    void SetCheckState(int n, int value);

    // [APP]
    QString GetAppTitle() const;

    // [WNDOFFEST]: edge 0 left, 1 right, 2 top, 3 bottom.
    int GetWindowOffset(int edge) const;

    // File associations of record-file extensions (".264" and so on).
    void SetFileAssociation(const QString &extension, bool on);
    bool IsFileAssociated(const QString &extension) const;
    static QString AssociationClassName(const QString &extension);

    // [STATUS] SHIELD: hidden status-window items.
    void HideStatusItem(int id);
    void ShowStatusItem(int id);
    bool IsStatusItemHidden(int id) const;
    void LoadStatusItems();
    void SaveStatusItems();
    const std::set<int> &GetHiddenStatusItems() const { return m_setHiddenItems; }

    // The remembered record-file password. Any thread may read it (the
    // thumbnail worker opens records too) while the UI thread changes it.
    void SetFilePassword(const FilePassword &entry);
    void ClearFilePassword();
    // A copy of the list handed to every engine open: empty, or the entry.
    std::vector<FilePassword> GetFilePasswords() const;
    BOOL HasFilePassword() const;
    void LoadAuthzFile();
    void SaveAuthzFile();

    // Process-wide flags, only ever set.
    void SetRestart() { m_bRestart.store(1); }
    BOOL NeedRestart() const { return m_bRestart.load(); }
    void SetHandedOff() { m_bHandedOff.store(1); }
    BOOL IsHandedOff() const { return m_bHandedOff.load(); }

    // The command-line start item.
    QString GetStartFolder() const { return m_strStartFolder; }
    QString GetStartFile() const { return m_strStartFile; }

private:
    CSetting();
    CSetting(const CSetting &) = delete;
    CSetting &operator=(const CSetting &) = delete;
    void RebuildPasswordList(); // m_passwordLock held

    int ReadInt(const char *section, const char *key, int defaultValue) const;
    QString ReadText(const char *section, const char *key, const QString &defaultValue,
                     int maxChars = 259) const;
    void WriteInt(const char *section, const char *key, int value) const;
    void WriteText(const char *section, const char *key, const QString &value) const;
    void LoadOsd(OsdOption &osd, const char *enabledKey, const char *prefix, int defaultEnabled,
                 int defaultTop) const;
    void SetOsdPlace(OsdOption &osd, const char *prefix, int left, int top, int pos);
    void SetOsdEnabled(OsdOption &osd, const char *key, int enabled);
    void ResolveStartItem(const QStringList &arguments);
    void CheckAssociationsAtStart();
    // The program folder's name/, or the user's data folder's when the
    // program folder cannot be written.
    QString DefaultFolder(const char *name) const;
    QString EnsureFolder(QString &member, bool chosen, const char *name, FolderProblem *problem);

    QString m_strIniPath;
    QString m_strAppFolder;
    int m_nCarTimeout = 0;
    int m_nMapType = 0;
    int m_bFixGps = 0;
    int m_bTrackGps = 0;
    int m_nRgb16 = 0;
    int m_nWatermark = 0;
    QString m_strOutputFolder;
    QString m_strGpsFolder;
    bool m_bOutputChosen = false; // the folders came from the user
    bool m_bGpsChosen = false;
    OsdOption m_osdIo{0, 0, 70, 60};
    OsdOption m_osdAcc{0, 0, 70, 60};
    OsdOption m_osdDriver{0, 0, 70, 60};
    OsdOption m_osdPlate{0, 0, 70, 60};
    QString m_strLastFolder;
    QString m_strStartFolder;
    QString m_strStartFile;
    int m_bAutoCheck = 0;
    QString m_szExePath;
    mutable std::mutex m_passwordLock;        // guards the three below
    BOOL m_bHasPassword = FALSE;              // m_passwordLock
    FilePassword m_password{};                // m_passwordLock
    std::vector<FilePassword> m_passwordList; // m_passwordLock; handed to every engine open
    int m_nFilmMode = 1;
    int m_nWndNum = 2;
    std::atomic<int> m_bRestart{0};
    std::atomic<int> m_bHandedOff{0}; // set by the search thread

    std::set<int> m_setHiddenItems;

    EngineSettingsSeam m_engine;
    std::function<void()> m_associationPrompt;
    std::unique_ptr<IPasswordStore> m_passwordStore;
};
