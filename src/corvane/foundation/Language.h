// Language texts: every text the program shows is looked up by a numeric id
// in the current language file ([STRING] section, key = decimal id).
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <QString>
#include <map>

class CLanguage
{
public:
    // The one instance, created on first use (on the main thread at start-up).
    static CLanguage *GetInstance();
    static void DestroyInstance();

    virtual ~CLanguage();

    // Makes the file at path current. TRUE when it switched; FALSE when path is
    // already current or the file cannot be read, and then nothing changes.
    BOOL Load(const QString &path);
    // TRUE with the text when id has a non-empty text; else FALSE, text untouched.
    BOOL ReadString(int id, QString &text);
    // The text of id, or an empty string when it is absent.
    QString GetString(int id);
    // Path of the current file; empty before the first successful Load.
    QString GetFile();

    // Longest text a language file can give, in UTF-16 units.
    static constexpr int kMaxTextLength = 259;

private:
    CLanguage() = default;
    CLanguage(const CLanguage &) = delete;
    CLanguage &operator=(const CLanguage &) = delete;

    CMutexLock m_lock;
    QString m_strFile;                 // guarded by m_lock
    std::map<int, QString> m_mapCache; // guarded by m_lock; only texts that were found
};

// Shorthand used by dialogs and windows.
inline QString LangText(int id)
{
    CLanguage *lang = CLanguage::GetInstance();
    return lang ? lang->GetString(id) : QString();
}
