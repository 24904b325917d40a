// The program's text is UTF-16 (QString); the libraries take UTF-8 in fixed
// buffers. These two convert at that border.
#pragma once

#include <QString>

// UTF-16 text (NUL-terminated) to UTF-8 with the terminating NUL. Returns the
// bytes written including the NUL; 0 when a pointer is null or the buffer is
// too small (the buffer then holds an empty text when size > 0).
int UnicodeToAnsi(const char16_t *text, char *buffer, int bufferSize);
int UnicodeToAnsi(const QString &text, char *buffer, int bufferSize);
// UTF-8 text (NUL-terminated) to UTF-16 with the terminating NUL; the size and
// result count UTF-16 units.
int AnsiToUnicode(const char *text, char16_t *buffer, int bufferSize);
// A NUL-terminated UTF-8 text of a fixed buffer (never reads past size bytes).
QString FromLibraryText(const char *text, int size);

// Appends separator (when text is not empty) and text; nothing for an empty text.
void AppendWithSeparator(QString &text, const QString &piece, const QString &separator);
