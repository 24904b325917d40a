// The key store that stands in for the registry: named keys holding named
// text values, kept in one INI file (a section per key) through the profile
// functions. Key and value names are encoded so that every name round-trips
// (case, '=', ';', '[', blanks and non-ASCII included), and so are the
// values. The file is private to the user (0600 in a 0700 folder).
#pragma once

#include <string>
#include <utility>
#include <vector>

// $XDG_CONFIG_HOME/player/keystore.ini ($HOME/.config when the variable is
// not an absolute path).
std::string KeyStoreDefaultPath();

class CKeyStoreKey
{
public:
    CKeyStoreKey() = default;

    // Opens key in the store file. With create, the folder (0700) and the file
    // (0600) are made when missing and the key always opens; without it the
    // file and the key must exist. False when that fails.
    bool Open(const std::string &file, const std::string &key, bool create);
    bool IsOpen() const { return !m_file.empty(); }

    // Each answers false when the key is not open or the file cannot be read
    // or written. An empty name is refused.
    bool SetValue(const std::string &name, const std::string &data);
    bool QueryValue(const std::string &name, std::string &data) const;
    bool DeleteValue(const std::string &name);
    // Every value of the key as (name, data), in file order.
    bool EnumValues(std::vector<std::pair<std::string, std::string>> &values) const;

    // The spellings used in the file (exposed for tests and tools).
    static std::string EncodeName(const std::string &name);
    static std::string EncodeData(const std::string &data);
    static bool Decode(const std::string &text, std::string &out);

private:
    std::string m_file;
    std::string m_section; // encoded key name
};
