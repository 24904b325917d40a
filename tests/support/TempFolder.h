// A private temporary folder, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // The folder itself.
    const std::filesystem::path &Root() const { return m_root; }
    // The folder with a trailing "/".
    std::string Path() const { return m_root.string() + "/"; }
    // A sub-folder, made on first use, with a trailing "/".
    std::string Sub(const std::string &name) const;

private:
    std::filesystem::path m_root;
};
