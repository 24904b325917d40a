// INI profile functions with the Windows semantics: case-insensitive
// sections and keys, first match wins, blanks around names and values
// trimmed, ';' comment lines, CRLF and a UTF-8 BOM accepted on read.
// Every write goes to disk at once; the file is replaced atomically and
// keeps all lines that the write does not touch.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

// Copies the value (or the default when missing; a null default gives "")
// into buffer, cut to size - 1 characters and always NUL-terminated.
// Returns the number of characters copied, without the NUL.
DWORD GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                               char *buffer, DWORD size, const char *fileName);

// Leading optional sign and digits of the value; the default when the key is
// missing; 0 when the value does not start with a digit.
UINT GetPrivateProfileIntA(const char *section, const char *key, int defaultValue,
                           const char *fileName);

// Writes key=value. A null value deletes the key, a null key the section.
// Creates the file (not its folder) when missing. FALSE on failure.
BOOL WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                const char *fileName);

// Convenience: writes the decimal text of value.
BOOL WritePrivateProfileIntA(const char *section, const char *key, int value, const char *fileName);

// C++ conveniences over the same file model.
std::string ReadProfileString(const std::string &fileName, const std::string &section,
                              const std::string &key, const std::string &defaultValue = "");
// Key names of a section in file order (empty when missing).
std::vector<std::string> ReadProfileKeys(const std::string &fileName, const std::string &section);
// Section names in file order.
std::vector<std::string> ReadProfileSections(const std::string &fileName);
