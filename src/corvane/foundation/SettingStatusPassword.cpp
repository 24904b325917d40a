// Hidden status items, the remembered password and file associations of the settings.
#include "common/CommonFunc.h"
#include "corvane/foundation/FileAssociation.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "platform/profile.h"

#include <cstdlib>

// ---- [STATUS] SHIELD ------------------------------------------------------

void CSetting::HideStatusItem(int id)
{
    // Id 0 is never stored, so pieces that atoi cannot read (it gives 0) are dropped while
    // loading.
    if (id != 0)
        m_setHiddenItems.insert(id);
}

void CSetting::ShowStatusItem(int id)
{
    m_setHiddenItems.erase(id);
}

bool CSetting::IsStatusItemHidden(int id) const
{
    // This id always reports visible, even when it is in the set.
    if (id == kStatusItemAlwaysShown)
        return false;
    return m_setHiddenItems.count(id) != 0;
}

void CSetting::LoadStatusItems()
{
    const QString shield = ReadText("STATUS", "SHIELD", QString(), 1023);
    std::vector<std::string> pieces;
    // "3;7;x" gives the pieces 3, 7 and x; x reads as 0 and is skipped.
    SplitString(shield.toStdString(), ';', pieces);
    // Cleared before refilling, so a reload replaces the set instead of merging into it.
    m_setHiddenItems.clear();
    for (const std::string &piece : pieces)
        HideStatusItem(std::atoi(piece.c_str()));
}

void CSetting::SaveStatusItems()
{
    // An empty set passes a null value for the key instead of writing an empty list.
    if (m_setHiddenItems.empty()) {
        WritePrivateProfileStringA("STATUS", "SHIELD", nullptr, m_strIniPath.toStdString().c_str());
        return;
    }
    QString text;
    for (int id : m_setHiddenItems) {
        if (!text.isEmpty())
            text += ';';
        text += QString::number(id);
    }
    WriteText("STATUS", "SHIELD", text);
}

// ---- remembered password --------------------------------------------------

void CSetting::LoadAuthzFile()
{
    // The store is made on first use with the key from GetPasswordKey; once made, it is never
    // rebuilt here.
    if (!m_passwordStore)
        m_passwordStore = MakePasswordStore(GetPasswordKey());
    bool has = false;
    FilePassword entry{};
    // A failed load and a store without an entry both leave no password.
    const bool loaded = m_passwordStore->Load(has, entry) && has;
    // The lock covers only the member update; the store is read before it is taken.
    std::lock_guard<std::mutex> lock(m_passwordLock);
    m_bHasPassword = loaded ? TRUE : FALSE;
    m_password = loaded ? entry : FilePassword{};
    RebuildPasswordList();
}

void CSetting::SaveAuthzFile()
{
    if (!m_passwordStore)
        m_passwordStore = MakePasswordStore(GetPasswordKey());
    bool has = false;
    FilePassword entry{};
    {
        // Copied under the lock, so the store is written without holding it.
        std::lock_guard<std::mutex> lock(m_passwordLock);
        has = m_bHasPassword != FALSE;
        entry = m_password;
    }
    // A store that cannot be written keeps the password in memory only.
    m_passwordStore->Save(has, entry);
}

void CSetting::SetFilePassword(const FilePassword &entry)
{
    {
        std::lock_guard<std::mutex> lock(m_passwordLock);
        m_password = entry;
        m_bHasPassword = TRUE;
        // RebuildPasswordList takes no lock of its own; its callers here hold m_passwordLock.
        RebuildPasswordList();
    }
    // Called after the lock is released, because SaveAuthzFile locks the same std::mutex, which
    // one thread cannot take twice.
    SaveAuthzFile();
}

void CSetting::ClearFilePassword()
{
    {
        std::lock_guard<std::mutex> lock(m_passwordLock);
        m_bHasPassword = FALSE;
        m_password = FilePassword{};
        RebuildPasswordList();
    }
    SaveAuthzFile();
}

void CSetting::RebuildPasswordList()
{
    // The list holds at most one entry, the current password.
    m_passwordList.clear();
    if (m_bHasPassword)
        m_passwordList.push_back(m_password);
}

std::vector<FilePassword> CSetting::GetFilePasswords() const
{
    std::lock_guard<std::mutex> lock(m_passwordLock);
    return m_passwordList;
}

BOOL CSetting::HasFilePassword() const
{
    std::lock_guard<std::mutex> lock(m_passwordLock);
    return m_bHasPassword;
}

// ---- file associations ----------------------------------------------------

QString CSetting::AssociationClassName(const QString &extension)
{
    // A fixed prefix plus the extension, so each extension gets its own class name.
    return QStringLiteral("Quillon") + extension;
}

bool CSetting::IsFileAssociated(const QString &extension) const
{
    // Counts only an association with this class name and this executable.
    return IsExtensionAssociated(extension, AssociationClassName(extension), m_szExePath);
}

void CSetting::SetFileAssociation(const QString &extension, bool on)
{
    const QString className = AssociationClassName(extension);
    if (on) {
        AssociateExtension(extension, m_szExePath, className, GetLogoPath(), className);
        return;
    }
    // Only our own association is released; another program's stays.
    if (IsExtensionAssociated(extension, className, m_szExePath))
        RemoveExtensionAssociation(extension, className, m_szExePath);
}
