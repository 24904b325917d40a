/*
 * Fills a fixed-size password entry from typed text and measures it back; the length also bounds
 * what the keyring stores.
 */
#include "corvane/foundation/FilePassword.h"

int FilePasswordLength(const FilePassword &entry)
{
    const void *zero = std::memchr(entry.szPassword, 0, sizeof(entry.szPassword));
    // With no zero byte, all 40 bytes count as password.
    if (!zero)
        return static_cast<int>(sizeof(entry.szPassword));
    return static_cast<int>(static_cast<const char *>(zero) - entry.szPassword);
}

bool MakeFilePassword(const QString &typed, FilePassword &entry)
{
    std::memset(&entry, 0, sizeof(entry));
    const QByteArray bytes = typed.toUtf8();
    // A NUL inside the text would silently shorten the stored password.
    if (bytes.size() > kMaxFilePasswordBytes || bytes.contains('\0'))
        return false;
    std::memcpy(entry.szPassword, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}
