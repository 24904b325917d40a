// Where the remembered record-file password is kept: the user's keyring
// when one is reachable, else a private file (0600 in a 0700 folder) laid
// out as the scrambled "authz.dat" record.
#pragma once

#include "corvane/foundation/FilePassword.h"

#include <QByteArray>
#include <QString>
#include <memory>

class IPasswordStore
{
public:
    virtual ~IPasswordStore() = default;
    // false when nothing usable is stored; has tells whether an entry (maybe
    // empty) was stored.
    virtual bool Load(bool &has, FilePassword &entry) = 0;
    // Stores the entry (has) or the "no password" state; false on failure.
    virtual bool Save(bool has, const FilePassword &entry) = 0;
    virtual const char *Name() const = 0;
};

// The file record: magic 0x99776655, 0, length, 0, then the 40-byte entry with
// its first length bytes scrambled by the key (byte-wise addition mod 256).
class CAuthzFileStore : public IPasswordStore
{
public:
    CAuthzFileStore(const QString &path, const QByteArray &key);
    bool Load(bool &has, FilePassword &entry) override;
    bool Save(bool has, const FilePassword &entry) override;
    const char *Name() const override { return "file"; }
    QString Path() const { return m_path; }

    static constexpr quint32 kMagic = 0x99776655u;

private:
    QString m_path;
    QByteArray m_key; // 40 bytes
};

// The user's keyring through the Secret Service.
class CKeyringStore : public IPasswordStore
{
public:
    // Whether a keyring answers on this session bus.
    static bool IsReachable();
    bool Load(bool &has, FilePassword &entry) override;
    bool Save(bool has, const FilePassword &entry) override;
    const char *Name() const override { return "keyring"; }
};

// Path of the private password file: "authz.dat" in the user's settings folder.
QString DefaultAuthzPath();
// The keyring when reachable, else the private file.
std::unique_ptr<IPasswordStore> MakePasswordStore(const QByteArray &key);
