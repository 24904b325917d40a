// The list of user names with their passwords, kept in the key store. Only a
// password's Argon2id hash is ever stored; CheckPassword is the one way to
// compare a password with it. No log-in exists: the current user stays empty.
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <QString>
#include <map>
#include <string>
#include <vector>

class CUserMgr
{
public:
    // Longest user name and password the dialogs accept.
    static constexpr int kMaxChars = 16;

    // The one instance; the list is loaded when it is made (at start-up).
    static CUserMgr *GetInstance();
    static void DestroyInstance();
    virtual ~CUserMgr();

    // Reads the list from the key store; a store that cannot be opened gives
    // an empty list.
    void LoadUsers();
    // Stores the password's hash under name (replacing an older one). FALSE
    // when the store cannot be written.
    BOOL SetUser(const QString &name, const QString &password);
    // Removes the user; FALSE when the store has no such value or cannot be
    // written.
    BOOL DeleteUser(const QString &name);
    // User names ordered by their UTF-16 code units.
    std::vector<QString> GetUsers() const;
    // Whether password is exactly the user's (the built-in administrator's
    // password is a setting of its own).
    BOOL CheckPassword(const QString &name, const QString &password) const;

    QString GetCurrentUser() const { return m_strCurrentUser; }
    BOOL IsAdmin(const QString &name) const { return name == m_strAdminName; }
    BOOL IsCurrentUser(const QString &name) const { return name == m_strCurrentUser; }

    // Where the list lives, and the key store spelling of the two keys.
    QString GetStorePath() const { return m_strStorePath; }
    static const char kUsersKey[];
    static const char kAdminKey[];
    static const char kAdminPasswordValue[];
    // Hash of the administrator's built-in password, used until the store
    // holds one of its own.
    static const char kDefaultAdminHash[];

    // A new Argon2id hash string of password; empty when hashing fails.
    static std::string HashPassword(const QString &password);
    static bool VerifyPassword(const std::string &hash, const QString &password);

private:
    CUserMgr();
    CUserMgr(const CUserMgr &) = delete;
    CUserMgr &operator=(const CUserMgr &) = delete;

    CMutexLock m_lock;                         // held while the list is loaded
    std::map<QString, std::string> m_mapUsers; // name -> password hash
    QString m_strAdminName = QStringLiteral("admin");
    QString m_strCurrentUser;
    QString m_strStorePath;
};
