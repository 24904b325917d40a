// A fixed-size byte buffer that is made on its first use and not cleared:
// read buffers are filled from files before they are looked at, and a reader
// that never reads a frame (a span read, say) never pays for its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CByteBuffer
{
public:
    explicit CByteBuffer(size_t size) : m_size(size) {}
    uint8_t *data()
    {
        if (!m_data)
            m_data = std::make_unique_for_overwrite<uint8_t[]>(m_size);
        return m_data.get();
    }
    size_t size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size;
};
