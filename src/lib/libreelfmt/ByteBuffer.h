// A fixed-size byte buffer that is not cleared on allocation: read buffers
// are filled from files before they are looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CByteBuffer
{
public:
    explicit CByteBuffer(size_t size)
        : m_data(std::make_unique_for_overwrite<uint8_t[]>(size)), m_size(size)
    {
    }
    uint8_t *data() { return m_data.get(); }
    const uint8_t *data() const { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size;
};
