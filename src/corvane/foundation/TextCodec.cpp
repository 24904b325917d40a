/*
 * Converts between QString and NUL-terminated UTF-8 or UTF-16 buffers of fixed size, all or
 * nothing. A text that does not fit is never cut: the buffer gets an empty text and the result is
 * 0.
 */
#include "corvane/foundation/TextCodec.h"

#include <cstring>

int UnicodeToAnsi(const QString &text, char *buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    const QByteArray bytes = text.toUtf8();
    // "abc" takes 4 bytes with the NUL, so bufferSize 3 gives 0; the limit counts UTF-8 bytes, not
    // characters.
    if (bytes.size() + 1 > bufferSize) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return static_cast<int>(bytes.size()) + 1;
}

int UnicodeToAnsi(const char16_t *text, char *buffer, int bufferSize)
{
    if (!text || !buffer)
        return 0;
    return UnicodeToAnsi(QString::fromUtf16(text), buffer, bufferSize);
}

int AnsiToUnicode(const char *text, char16_t *buffer, int bufferSize)
{
    if (!text || !buffer || bufferSize <= 0)
        return 0;
    const QString wide = QString::fromUtf8(text);
    if (wide.size() + 1 > bufferSize) {
        buffer[0] = u'\0';
        return 0;
    }
    std::memcpy(buffer, wide.utf16(), static_cast<size_t>(wide.size()) * sizeof(char16_t));
    buffer[wide.size()] = u'\0';
    return static_cast<int>(wide.size()) + 1;
}

QString FromLibraryText(const char *text, int size)
{
    if (!text || size <= 0)
        return QString();
    // Stops at the first NUL, or takes all size bytes when there is none.
    const void *end = std::memchr(text, 0, static_cast<size_t>(size));
    const qsizetype length = end ? static_cast<const char *>(end) - text : size;
    return QString::fromUtf8(text, length);
}

void AppendWithSeparator(QString &text, const QString &piece, const QString &separator)
{
    if (piece.isEmpty())
        return;
    if (!text.isEmpty())
        text += separator;
    text += piece;
}
