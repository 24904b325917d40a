/*
 * Keeps the remembered password in the user's keyring or in a private file, whichever
 * MakePasswordStore picks. CAuthzFileStore writes a 16-byte header, with the magic at offset 0 and
 * the length at offset 8 (both little-endian), followed by the 40-byte entry. Save adds the padded
 * key byte by byte to the first length bytes and Load subtracts them, so both sides need the same
 * key. Writing goes through QSaveFile, so a failed save leaves the previous file in place.
 */
#include "corvane/foundation/PasswordStore.h"

#include "corvane/foundation/SettingPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

namespace
{
// Lowest byte first: 0x11223344 is written as the bytes 44 33 22 11.
void PutLe32(char *out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

quint32 GetLe32(const char *in)
{
    quint32 v = 0;
    // Walks from byte 3 down, so byte 0 ends up least significant; this is the inverse of PutLe32.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[i]);
    return v;
}

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
} // namespace

QString DefaultAuthzPath()
{
    return UserSettingsFolder() + "/authz.dat";
}

CAuthzFileStore::CAuthzFileStore(const QString &path, const QByteArray &key)
    : m_path(path), m_key(key.left(40))
{
    // Keeps m_key at exactly 40 bytes, one for each entry byte, so the loops can index it for any
    // length up to 40.
    m_key.append(QByteArray(40 - m_key.size(), '\0'));
}

bool CAuthzFileStore::Load(bool &has, FilePassword &entry)
{
    has = false;
    // The entry is blanked first, so every failing path returns a zeroed entry with has false.
    std::memset(&entry, 0, sizeof(entry));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char header[16];
    if (file.read(header, sizeof(header)) != static_cast<qint64>(sizeof(header)) ||
        GetLe32(header) != kMagic)
        return false;
    if (file.read(entry.szPassword, sizeof(entry.szPassword)) !=
        static_cast<qint64>(sizeof(entry.szPassword))) {
        std::memset(&entry, 0, sizeof(entry));
        return false;
    }
    // Only the 40 stored bytes can be unscrambled, whatever the header claims.
    int length = static_cast<qint32>(GetLe32(header + 8));
    if (length > 40)
        length = 40;
    if (length < 0)
        length = 0;
    for (int i = 0; i < length; ++i)
        entry.szPassword[i] = static_cast<char>(static_cast<unsigned char>(entry.szPassword[i]) -
                                                static_cast<unsigned char>(m_key[i]));
    // An entry whose stored length is 0 still counts as stored.
    has = true;
    return true;
}

bool CAuthzFileStore::Save(bool has, const FilePassword &entry)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // The folder's permission change is best effort; its result is not checked.
    QFile::setPermissions(folder, kOwnerFolder);

    QByteArray data(16, '\0');
    PutLe32(data.data(), kMagic);
    // Without has, only the 16-byte header is written. Load then fails its 40-byte read and
    // reports that nothing is stored.
    if (has) {
        const int length = FilePasswordLength(entry);
        PutLe32(data.data() + 8, static_cast<quint32>(length));
        QByteArray body(entry.szPassword, sizeof(entry.szPassword));
        // Only the first length bytes are scrambled; the rest of the 40 bytes are written
        // unchanged.
        for (int i = 0; i < length; ++i)
            body[i] = static_cast<char>(static_cast<unsigned char>(body[i]) +
                                        static_cast<unsigned char>(m_key[i]));
        data.append(body);
    }

    // Made private before anything is written (the folder is private too).
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kOwnerFile);
    // commit replaces the target only after every byte was written; otherwise the old file stays.
    const bool ok = file.write(data) == data.size() && file.commit();
    if (ok)
        QFile::setPermissions(m_path, kOwnerFile);
    return ok;
}

std::unique_ptr<IPasswordStore> MakePasswordStore(const QByteArray &key)
{
    // Reachability is checked on every call; the fallback file always lives at DefaultAuthzPath.
    if (CKeyringStore::IsReachable())
        return std::make_unique<CKeyringStore>();
    return std::make_unique<CAuthzFileStore>(DefaultAuthzPath(), key);
}
