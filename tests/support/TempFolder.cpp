/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, and removes it
 * with everything in it on destruction. Removing entries inside a read-only folder fails, so the
 * destructor first adds owner read, write and execute to the root and to each folder it walks.
 * Every error goes into one error_code and is never thrown.
 */
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    m_root = pattern;
}

TempFolder::~TempFolder()
{
    // A test may have made folders read-only; removal needs them writable.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_root, ec);
}

std::string TempFolder::Sub(const std::string &name) const
{
    std::filesystem::create_directories(m_root / name);
    return (m_root / name).string() + "/";
}
