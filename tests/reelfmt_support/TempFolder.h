// A temporary folder removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/reelfmt-test-XXXXXX";
        const char *made = mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~TempFolder()
    {
        // A test may have made the folder read-only; removal needs it writable.
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // The folder with a trailing "/".
    std::string Path() const { return m_path + "/"; }
    std::string Sub(const std::string &name) const
    {
        std::filesystem::create_directories(m_path + "/" + name);
        return m_path + "/" + name + "/";
    }

private:
    std::string m_path;
};
