/*
 * Implements Windows-style private profile functions over a file held as a list of lines. Each
 * call loads the whole file with LoadIni and finds sections and keys by scanning the lines with
 * ParseSection and ParseKey; a write edits the list and rewrites the file with SaveIni through a
 * temporary file and a rename. Writers in this process hold g_writeMutex across load, edit and
 * save, so two writes cannot lose each other's changes; readers take no lock and see either the
 * old file or the new one. The line-end style and a leading BOM are recorded on load and written
 * back on save.
 */
#include "platform/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Serialises read-modify-write cycles within the process.
std::mutex g_writeMutex;

// The defaults hold when the file could not be loaded, so a newly created file gets CRLF line ends
// and no BOM.
struct IniFile {
    std::vector<std::string> lines; // without line ends
    bool crlf = true;
    bool bom = false;
};

// Strips spaces and tabs at both ends and a '\r' at the end only.
std::string Trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool EqualsNoCase(const std::string &a, const char *b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = a[i], y = b[i];
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

bool LoadIni(const char *fileName, IniFile &ini)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.size() >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
        (unsigned char)text[2] == 0xBF) {
        ini.bom = true;
        text.erase(0, 3);
    }
    // CRLF when any "\r\n" appears or when there is no '\n' at all; a file holding "a\nb\r\n" is
    // therefore rewritten entirely with CRLF.
    ini.crlf = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos;
    size_t start = 0;
    // A final line end adds no empty line, because the loop stops once start reaches the size:
    // "a\nb\n" gives ["a", "b"], while "a\n\nb" gives ["a", "", "b"].
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool SaveIni(const char *fileName, const IniFile &ini)
{
    std::string text;
    if (ini.bom)
        text = "\xEF\xBB\xBF";
    const char *eol = ini.crlf ? "\r\n" : "\n";
    // Every line, the last one included, gets the line end.
    for (const auto &line : ini.lines) {
        text += line;
        text += eol;
    }
    // Write beside the target and rename, so a reader never sees half a file.
    std::string temp = std::string(fileName) + ".tmpXXXXXX";
    // mkstemp replaces the XXXXXX and creates the temporary file in the target's folder, so the
    // rename stays on one filesystem.
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // write may take only part of the rest, hence the loop; a failed write removes the
        // temporary file and leaves the target untouched.
        if (n <= 0) {
            ::close(fd);
            ::unlink(pattern.data());
            return false;
        }
        written += size_t(n);
    }
    // Keep the mode of the file we replace (a private file stays private).
    struct stat st {
    };
    if (::stat(fileName, &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0644);
    // On a failed close or rename, the temporary file is removed and the old file stays as it was.
    if (::close(fd) != 0 || std::rename(pattern.data(), fileName) != 0) {
        ::unlink(pattern.data());
        return false;
    }
    return true;
}

bool IsComment(const std::string &trimmed)
{
    return !trimmed.empty() && trimmed[0] == ';';
}

// Section name of a "[name]" line, or false.
bool ParseSection(const std::string &line, std::string &name)
{
    const std::string t = Trim(line);
    // Text after the first ']' is ignored, so "[ Main ] ; note" gives "Main"; the '[' must be the
    // first character after trimming.
    if (t.size() < 2 || t[0] != '[')
        return false;
    const size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line, or false.
bool ParseKey(const std::string &line, std::string &key, std::string &value)
{
    const std::string t = Trim(line);
    // Comment lines and section lines are never keys; an empty key ("=x") is still accepted.
    if (t.empty() || IsComment(t) || t[0] == '[')
        return false;
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    // Quotes are stripped only in matching pairs: "\"x\"" gives x, while "'x\"" stays as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Index of the first "[section]" line, or -1.
long FindSection(const IniFile &ini, const char *section)
{
    // Only the first section with the name counts; a later section with the same name is never
    // read or written.
    std::string name;
    for (size_t i = 0; i < ini.lines.size(); ++i)
        if (ParseSection(ini.lines[i], name) && EqualsNoCase(name, section))
            return long(i);
    return -1;
}

// One past the last line of the section that starts at index.
size_t SectionEnd(const IniFile &ini, long index)
{
    std::string name;
    // Runs to the next section header or the end of the file; blank and comment lines inside
    // belong to the section.
    size_t i = size_t(index) + 1;
    while (i < ini.lines.size() && !ParseSection(ini.lines[i], name))
        ++i;
    return i;
}

bool FindValue(const IniFile &ini, const char *section, const char *key, std::string &value,
               long *lineIndex = nullptr)
{
    const long s = FindSection(ini, section);
    if (s < 0)
        return false;
    const size_t end = SectionEnd(ini, s);
    std::string k, v;
    // The first matching key wins; lineIndex lets the writer replace or remove that very line.
    for (size_t i = size_t(s) + 1; i < end; ++i) {
        if (ParseKey(ini.lines[i], k, v) && EqualsNoCase(k, key)) {
            value = v;
            if (lineIndex)
                *lineIndex = long(i);
            return true;
        }
    }
    return false;
}

// Copies a list of NUL-separated names, double-NUL terminated, Windows style.
DWORD CopyList(const std::vector<std::string> &names, char *buffer, DWORD size)
{
    // With names {"ab", "cd"} and size 10 the buffer gets "ab\0cd\0\0" and the result is 6. With
    // size 5, "ab" fits (pos 3), "cd" does not: room is 5 - 2 - 3 = 0, the buffer ends "ab\0\0\0"
    // and the result is size - 2 = 3, the truncation result the callers can test for.
    if (!buffer || size == 0)
        return 0;
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    DWORD pos = 0;
    for (const auto &n : names) {
        if (pos + n.size() + 2 > size) {
            const DWORD room = size - 2 - pos;
            std::memcpy(buffer + pos, n.data(), std::min<size_t>(room, n.size()));
            pos += std::min<DWORD>(room, DWORD(n.size()));
            buffer[pos] = '\0';
            buffer[pos + 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, n.data(), n.size());
        pos += DWORD(n.size());
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    return pos;
}

} // namespace

DWORD GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                               char *buffer, DWORD size, const char *fileName)
{
    if (!buffer || size == 0)
        return 0;
    IniFile ini;
    const bool loaded = fileName && LoadIni(fileName, ini);
    // A null section lists the section names and a null key lists the section's keys; both load
    // the file again through the C++ readers.
    if (!section)
        return CopyList(loaded ? ReadProfileSections(fileName) : std::vector<std::string>{}, buffer,
                        size);
    if (!key)
        return CopyList(loaded ? ReadProfileKeys(fileName, section) : std::vector<std::string>{},
                        buffer, size);
    std::string value;
    if (!loaded || !FindValue(ini, section, key, value))
        value = Trim(defaultValue ? defaultValue : "");
    // Cut to size - 1 characters: the value "hello" with size 4 gives "hel" and 3.
    const size_t n = std::min<size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return DWORD(n);
}

UINT GetPrivateProfileIntA(const char *section, const char *key, int defaultValue,
                           const char *fileName)
{
    IniFile ini;
    std::string value;
    if (!section || !key || !fileName || !LoadIni(fileName, ini) ||
        !FindValue(ini, section, key, value))
        return UINT(defaultValue);
    // Leading sign and digits only; anything else ends the number.
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    long long result = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        result = result * 10 + (value[i++] - '0');
        // Saturates at 0xFFFFFFFF so that a long digit string cannot overflow: "99999999999" gives
        // 4294967295.
        if (result > 0xFFFFFFFFLL)
            result = 0xFFFFFFFFLL;
    }
    return UINT(negative ? -result : result);
}

BOOL WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                const char *fileName)
{
    if (!section || !fileName)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_writeMutex);
    IniFile ini;
    // A file that cannot be loaded is treated as empty, which creates it on save.
    LoadIni(fileName, ini);
    // Blank lines at the end are dropped, so each save ends at the last non-blank line.
    while (!ini.lines.empty() && Trim(ini.lines.back()).empty())
        ini.lines.pop_back();

    const long s = FindSection(ini, section);
    if (!key) {
        // Removing a section that is absent succeeds without touching the file.
        if (s < 0)
            return TRUE;
        ini.lines.erase(ini.lines.begin() + s, ini.lines.begin() + long(SectionEnd(ini, s)));
        return SaveIni(fileName, ini) ? TRUE : FALSE;
    }
    // Key and value are trimmed and written without quotes; when read back, blanks at either end
    // and a matching pair of outer quotes are lost, which is why the key store escapes them.
    const std::string line = Trim(key) + "=" + (value ? Trim(value) : "");
    std::string existing;
    long keyLine = -1;
    if (s >= 0 && FindValue(ini, section, key, existing, &keyLine)) {
        if (value)
            ini.lines[size_t(keyLine)] = line;
        else
            ini.lines.erase(ini.lines.begin() + keyLine);
    } else if (!value) {
        // Removing a key that is absent succeeds without writing.
        return TRUE;
    } else if (s >= 0) {
        // After the section's last non-blank line.
        size_t at = SectionEnd(ini, s);
        // Blank lines at the end of the section are skipped, so the new key goes right after the
        // section's last entry and a blank separator before the next section stays in place.
        while (at > size_t(s) + 1 && Trim(ini.lines[at - 1]).empty())
            --at;
        ini.lines.insert(ini.lines.begin() + long(at), line);
    } else {
        // A missing section is appended at the end under the name exactly as passed, untrimmed.
        std::string header = "[";
        header.append(section).append("]");
        ini.lines.push_back(header);
        ini.lines.push_back(line);
    }
    return SaveIni(fileName, ini) ? TRUE : FALSE;
}

BOOL WritePrivateProfileIntA(const char *section, const char *key, int value, const char *fileName)
{
    // Sixteen bytes hold the longest int text, "-2147483648", and its NUL.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return WritePrivateProfileStringA(section, key, text, fileName);
}

std::string ReadProfileString(const std::string &fileName, const std::string &section,
                              const std::string &key, const std::string &defaultValue)
{
    IniFile ini;
    std::string value;
    if (LoadIni(fileName.c_str(), ini) && FindValue(ini, section.c_str(), key.c_str(), value))
        return value;
    // Unlike GetPrivateProfileStringA, the default comes back untrimmed.
    return defaultValue;
}

std::vector<std::string> ReadProfileKeys(const std::string &fileName, const std::string &section)
{
    std::vector<std::string> keys;
    IniFile ini;
    if (!LoadIni(fileName.c_str(), ini))
        return keys;
    const long s = FindSection(ini, section.c_str());
    if (s < 0)
        return keys;
    std::string k, v;
    // Keys come in file order, duplicates and empty names included.
    for (size_t i = size_t(s) + 1, end = SectionEnd(ini, s); i < end; ++i)
        if (ParseKey(ini.lines[i], k, v))
            keys.push_back(k);
    return keys;
}

std::vector<std::string> ReadProfileSections(const std::string &fileName)
{
    std::vector<std::string> sections;
    IniFile ini;
    if (!LoadIni(fileName.c_str(), ini))
        return sections;
    std::string name;
    for (const auto &line : ini.lines)
        if (ParseSection(line, name))
            sections.push_back(name);
    return sections;
}
