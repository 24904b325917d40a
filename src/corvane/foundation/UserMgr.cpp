/*
 * Keeps user names with libsodium Argon2id password hashes in a key store, mirrored in a map that
 * is loaded when the single instance is built. Changes go to the store first and reach the map
 * only when the store write succeeds. The administrator is checked against its own key, or against
 * a built-in hash when none is stored.
 */
#include "corvane/foundation/UserMgr.h"

#include "platform/keystore.h"

#include <QByteArray>
#include <memory>
#include <sodium.h>

namespace
{
// Created by the first GetInstance and freed by DestroyInstance; a later GetInstance builds a
// fresh one.
std::unique_ptr<CUserMgr> g_userMgr;

// A password's UTF-8 bytes that are wiped when they go.
class SecretBytes
{
public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) {}
    // Zeroes the bytes when the object goes, so each hash or verify wipes its copy of the
    // password.
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    const char *Data() const { return m_bytes.constData(); }
    unsigned long long Size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

const char CUserMgr::kUsersKey[] = "Software\\CORVANE";
const char CUserMgr::kAdminKey[] = "Software\\CORVANE Administrator";
const char CUserMgr::kAdminPasswordValue[] = "Password";
const char CUserMgr::kDefaultAdminHash[] = "$argon2id$v=19$m=65536,t=2,p=1$viWNYFshvsg9FvlKN+/chw$"
                                           "XzhxCGr7hK7SO0Cbe2eINhPY3dWEthUaYRpNnZz9xiE";

CUserMgr *CUserMgr::GetInstance()
{
    if (!g_userMgr)
        g_userMgr.reset(new CUserMgr());
    return g_userMgr.get();
}

void CUserMgr::DestroyInstance()
{
    g_userMgr.reset();
}

CUserMgr::CUserMgr() : m_strStorePath(QString::fromStdString(KeyStoreDefaultPath()))
{
    // Safe to call more than once; the hash functions need it.
    if (sodium_init() < 0)
        return;
    // Reached only when libsodium started; otherwise the map stays empty.
    LoadUsers();
}

CUserMgr::~CUserMgr() = default;

std::string CUserMgr::HashPassword(const QString &password)
{
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES] = {};
    // Uses interactive cost limits with Argon2id; on failure, the empty result makes SetUser
    // refuse.
    if (crypto_pwhash_str_alg(
            hash, secret.Data(), secret.Size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::string();
    return hash;
}

bool CUserMgr::VerifyPassword(const std::string &hash, const QString &password)
{
    // An empty hash never matches any password.
    if (hash.empty())
        return false;
    const SecretBytes secret(password);
    return crypto_pwhash_str_verify(hash.c_str(), secret.Data(), secret.Size()) == 0;
}

void CUserMgr::LoadUsers()
{
    CAutoLock lock(&m_lock);
    // Cleared first, so a store that cannot be opened leaves no users.
    m_mapUsers.clear();
    CKeyStoreKey key;
    if (!key.Open(m_strStorePath.toStdString(), kUsersKey, false))
        return;
    std::vector<std::pair<std::string, std::string>> values;
    key.EnumValues(values);
    for (auto &[name, hash] : values)
        m_mapUsers[QString::fromStdString(name)] = std::move(hash);
}

BOOL CUserMgr::SetUser(const QString &name, const QString &password)
{
    if (name.isEmpty())
        return FALSE;
    const std::string hash = HashPassword(password);
    CKeyStoreKey key;
    // A failed hash or a failed store write returns FALSE and leaves the map untouched.
    if (hash.empty() || !key.Open(m_strStorePath.toStdString(), kUsersKey, true) ||
        !key.SetValue(name.toStdString(), hash))
        return FALSE;
    m_mapUsers[name] = hash;
    return TRUE;
}

BOOL CUserMgr::DeleteUser(const QString &name)
{
    CKeyStoreKey key;
    // A name the store cannot delete gives FALSE and stays in the map.
    if (!key.Open(m_strStorePath.toStdString(), kUsersKey, false) ||
        !key.DeleteValue(name.toStdString()))
        return FALSE;
    m_mapUsers.erase(name);
    return TRUE;
}

std::vector<QString> CUserMgr::GetUsers() const
{
    std::vector<QString> names;
    names.reserve(m_mapUsers.size());
    for (const auto &entry : m_mapUsers)
        names.push_back(entry.first);
    return names;
}

BOOL CUserMgr::CheckPassword(const QString &name, const QString &password) const
{
    // The administrator is never looked up in the map. The stored value is used, or the built-in
    // hash when the key or the value cannot be read.
    if (IsAdmin(name)) {
        std::string hash;
        CKeyStoreKey key;
        if (!key.Open(m_strStorePath.toStdString(), kAdminKey, false) ||
            !key.QueryValue(kAdminPasswordValue, hash))
            hash = kDefaultAdminHash;
        return VerifyPassword(hash, password) ? TRUE : FALSE;
    }
    const auto it = m_mapUsers.find(name);
    return it != m_mapUsers.end() && VerifyPassword(it->second, password) ? TRUE : FALSE;
}
