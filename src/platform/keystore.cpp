/*
 * Stores named text values under named keys in one INI file, one section per key, through the
 * profile functions. Open turns the key into a section name with EncodeName and remembers the file
 * and section; every later call reads or rewrites that file by those two strings. Value names go
 * through EncodeName and data through EncodeData, and Decode reverses both, so lookups use the
 * encoded spelling and compare it without case. Each write first makes sure the file exists with
 * mode 0600 in a 0700 folder.
 */
#include "platform/keystore.h"

#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kHex[] = "0123456789ABCDEF";

// Appends c as '%' and two upper-case hex digits, high nibble first; for example 'A' (0x41)
// becomes "%41" and a space becomes "%20".
void AppendEscaped(std::string &out, unsigned char c)
{
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// Value 0..15 of one hex digit in either case; -1 for any other character, which makes Decode
// fail.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Falls back to $HOME/.config when XDG_CONFIG_HOME is unset, empty or relative; with no HOME
// either, the result is "/.config".
std::string ConfigHome()
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

// Empty for a path without '/' or whose only slash is the first character, so the folder walk
// stops before the root; "/a/b/c" gives "/a/b", and "/a" gives "".
std::string ParentFolder(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Makes the folder and every missing ancestor, parents first with 0755 and the last one with mode.
// An existing path counts only when it is a directory; EEXIST is accepted because another process
// may create the folder between the stat and the mkdir.
bool MakeFolders(const std::string &folder, mode_t mode)
{
    if (folder.empty())
        return true;
    struct stat st {
    };
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!MakeFolders(ParentFolder(folder), 0755))
        return false;
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

// Makes the file when missing and keeps it private; the profile functions
// keep the mode of the file they replace.
bool EnsurePrivateFile(const std::string &file)
{
    const std::string folder = ParentFolder(file);
    if (!MakeFolders(folder, 0700))
        return false;
    ::chmod(folder.c_str(), 0700);
    // O_NOFOLLOW refuses a symbolic link at the file's path, and O_CREAT without O_TRUNC keeps an
    // existing file's contents. The fchmod below sets 0600 even on a file that already existed
    // with a wider mode.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

// The profile functions compare section and key names without case.
bool ContainsNoCase(const std::vector<std::string> &names, const std::string &name)
{
    // Equal length, then byte by byte with tolower; the cast to unsigned char keeps tolower's
    // argument in range for bytes above 0x7F.
    return std::any_of(names.begin(), names.end(), [&](const std::string &s) {
        return s.size() == name.size() &&
               std::equal(s.begin(), s.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}
} // namespace

std::string KeyStoreDefaultPath()
{
    return ConfigHome() + "/player/keystore.ini";
}

// Names: only lower-case letters, digits, '_', '-' and '.' stay as they are.
// Upper case is escaped too, so the file's case-insensitive lookup can never
// join two names that differ only in case.
std::string CKeyStoreKey::EncodeName(const std::string &name)
{
    // Every other byte is escaped; "Vol A" becomes "%56ol%20%41", so it can never match "vol a",
    // which stays "vol%20a".
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}

// Data: readable, with what the file format would change escaped (blanks
// that trimming would eat, quotes it would strip, line breaks, '%').
std::string CKeyStoreKey::EncodeData(const std::string &data)
{
    std::string out;
    for (unsigned char c : data) {
        // For example "a b%" becomes "a%20b%25"; bytes above 0x7F are kept as they are.
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '"' || c == '\'')
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Copies each byte other than '%' and turns each "%hh" into one byte, so "%56ol%20%41" gives "Vol
// A". A '%' without two hex digits after it ends with false, leaving out partly filled.
bool CKeyStoreKey::Decode(const std::string &text, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool CKeyStoreKey::Open(const std::string &file, const std::string &key, bool create)
{
    // Cleared first so that a failed Open leaves the object closed (IsOpen false).
    m_file.clear();
    m_section.clear();
    if (file.empty() || key.empty())
        return false;
    const std::string section = EncodeName(key);
    if (create) {
        if (!EnsurePrivateFile(file))
            return false;
    } else if (::access(file.c_str(), R_OK) != 0 ||
               !ContainsNoCase(ReadProfileSections(file), section)) {
        return false;
    }
    m_file = file;
    m_section = section;
    return true;
}

bool CKeyStoreKey::SetValue(const std::string &name, const std::string &data)
{
    // Ensuring the file again recreates it when it was removed after Open and resets it to 0600,
    // which the profile write then keeps when it replaces the file.
    if (!IsOpen() || name.empty() || !EnsurePrivateFile(m_file))
        return false;
    return WritePrivateProfileStringA(m_section.c_str(), EncodeName(name).c_str(),
                                      EncodeData(data).c_str(), m_file.c_str()) != 0;
}

bool CKeyStoreKey::QueryValue(const std::string &name, std::string &data) const
{
    if (!IsOpen() || name.empty())
        return false;
    const std::string encoded = EncodeName(name);
    // The key is looked for first because ReadProfileString gives "" both for a missing key and
    // for an empty value; a stored empty value therefore gives true with empty data.
    if (!ContainsNoCase(ReadProfileKeys(m_file, m_section), encoded))
        return false;
    return Decode(ReadProfileString(m_file, m_section, encoded), data);
}

bool CKeyStoreKey::DeleteValue(const std::string &name)
{
    if (!IsOpen() || name.empty())
        return false;
    const std::string encoded = EncodeName(name);
    if (!ContainsNoCase(ReadProfileKeys(m_file, m_section), encoded))
        return false;
    // A null value makes the profile write remove the key's line.
    return WritePrivateProfileStringA(m_section.c_str(), encoded.c_str(), nullptr,
                                      m_file.c_str()) != 0;
}

bool CKeyStoreKey::EnumValues(std::vector<std::pair<std::string, std::string>> &values) const
{
    values.clear();
    if (!IsOpen() || ::access(m_file.c_str(), R_OK) != 0)
        return false;
    // A missing section gives no keys, so the result is true with an empty list.
    for (const std::string &encoded : ReadProfileKeys(m_file, m_section)) {
        std::string name, data;
        // A line someone else wrote that does not decode is skipped.
        if (Decode(encoded, name) && !name.empty() &&
            Decode(ReadProfileString(m_file, m_section, encoded), data))
            values.emplace_back(std::move(name), std::move(data));
    }
    return true;
}
