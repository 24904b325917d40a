// A binary output file written front to back, with patching of earlier bytes at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace recwriter
{

class OutputFile
{
public:
    explicit OutputFile(const std::filesystem::path &path);

    void Write(std::span<const uint8_t> bytes);
    void WriteZeros(uint64_t count);
    uint64_t Position() const { return m_position; }
    // Overwrites bytes at an earlier offset; the write position stays at the end.
    void Patch(uint64_t offset, std::span<const uint8_t> bytes);
    void Close();

private:
    struct Closer {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::filesystem::path m_path;
    uint64_t m_position = 0;
};

} // namespace recwriter
