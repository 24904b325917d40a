/*
 * Wraps a stdio file opened for binary writing, creating its parent folders first. It keeps its
 * own count of appended bytes, so Position needs no seek. Patch rewrites earlier bytes, then seeks
 * back to that count so that appends continue at the end. Close flushes and reports failure; a
 * file that is never closed is still closed by the unique_ptr deleter.
 */
#include "OutputFile.h"

#include <stdexcept>
#include <vector>

namespace recwriter
{

OutputFile::OutputFile(const std::filesystem::path &path) : m_path(path)
{
    std::filesystem::create_directories(path.parent_path());
    m_file.reset(std::fopen(path.c_str(), "wb"));
    if (!m_file)
        throw std::runtime_error("cannot create " + path.string());
    // A full 1 MiB buffer gathers the many small chunk writes.
    std::setvbuf(m_file.get(), nullptr, _IOFBF, 1 << 20);
}

void OutputFile::Write(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    // A short write throws, and the position advances only after a full write.
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size())
        throw std::runtime_error("write failed: " + m_path.string());
    m_position += bytes.size();
}

void OutputFile::WriteZeros(uint64_t count)
{
    // Writes blocks of at most 64 KiB from one shared zero buffer. For example, 100,000 bytes go
    // out as 65,536 and then 34,464.
    static const std::vector<uint8_t> zeros(65536, 0);
    while (count > 0) {
        const size_t n = count < zeros.size() ? static_cast<size_t>(count) : zeros.size();
        Write({zeros.data(), n});
        count -= n;
    }
}

void OutputFile::Patch(uint64_t offset, std::span<const uint8_t> bytes)
{
    std::FILE *f = m_file.get();
    // The final seek returns to m_position, which Patch leaves unchanged.
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fseek(f, static_cast<long>(m_position), SEEK_SET) != 0)
        throw std::runtime_error("patch failed: " + m_path.string());
}

void OutputFile::Close()
{
    if (!m_file)
        return;
    // The flush result is taken before reset, because reset closes the file either way.
    const bool ok = std::fflush(m_file.get()) == 0;
    m_file.reset();
    if (!ok)
        throw std::runtime_error("write failed: " + m_path.string());
}

} // namespace recwriter
