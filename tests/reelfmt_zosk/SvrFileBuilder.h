// Builds small ".svr" record files for the tests: a 56-byte header, the
// index of key frames behind it, and frames from 0x10000 on.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Lays out a 64 KiB header area followed by appended frames, and fills in the header fields and
// index entries only when Write runs, so header values and extra index entries can be set at any
// point before Write.
class SvrFileBuilder
{
public:
    struct Header {
        uint32_t magic = 0x68686868;
        uint32_t formatWord1 = 0;
        uint32_t frameRate = 25;
        uint32_t formatWord2 = 0;
        // A count of zero or more is written as given, even when it differs from the entries
        // actually stored.
        int64_t indexCount = -1; // -1: the number of key frames written
        int64_t firstStamp = 0;
        int64_t lastStamp = 0;
        uint32_t indexState = 0xAA55AA55;
    };

    // The first 0x10000 bytes are reserved for the header and index, so the first frame sits at
    // offset 0x10000.
    SvrFileBuilder() : m_bytes(0x10000, 0) {}

    Header &HeaderFields() { return m_header; }

    // A frame; stored bytes default to the payload, the reported length to
    // the stored size.
    size_t Frame(uint32_t kind, bool key, int64_t stamp, const std::vector<uint8_t> &payload,
                 int64_t reportedLength = -1)
    {
        // Each frame gets a 32-byte little-endian header: kind at 0, key flag at 4, reported
        // length at 16, stored size at 20 and stamp at 24. Bytes 8 to 15 stay zero. The return
        // value is the frame's file offset.
        const size_t at = m_bytes.size();
        uint8_t header[32] = {};
        Set32(header, kind);
        Set32(header + 4, key ? 1 : 0);
        Set32(header + 16,
              static_cast<uint32_t>(reportedLength < 0 ? payload.size() : reportedLength));
        Set32(header + 20, static_cast<uint32_t>(payload.size()));
        Set64(header + 24, stamp);
        m_bytes.insert(m_bytes.end(), header, header + 32);
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
        // Only kind-1 key frames are indexed automatically.
        if (kind == 1 && key)
            m_index.push_back({static_cast<uint32_t>(at), stamp});
        return at;
    }
    // Adds an entry that need not point at any frame.
    void IndexEntry(uint32_t offset, int64_t stamp) { m_index.push_back({offset, stamp}); }
    // Cuts bytes off the end, possibly through a frame's header or payload; bytesOff must not
    // exceed the current size.
    void Truncate(size_t bytesOff) { m_bytes.resize(m_bytes.size() - bytesOff); }
    // Bytes that are no frame (the cut-off rest of an older one).
    void Raw(const std::vector<uint8_t> &bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }

    void Write(const std::string &path)
    {
        // Patches a copy, so the builder stays unchanged and Write can be called again.
        std::vector<uint8_t> out = m_bytes;
        Set32(out.data(), m_header.magic);
        Set32(out.data() + 4, m_header.formatWord1);
        Set32(out.data() + 12, m_header.frameRate);
        Set32(out.data() + 20, m_header.formatWord2);
        Set32(out.data() + 28, static_cast<uint32_t>(
                                   m_header.indexCount < 0 ? m_index.size() : m_header.indexCount));
        Set64(out.data() + 32, m_header.firstStamp);
        Set64(out.data() + 40, m_header.lastStamp);
        Set32(out.data() + 52, m_header.indexState);
        // 16-byte entries from byte 56 that must end within 0x10000, so at most 4092 are stored.
        // Bytes 4 to 7 of each entry stay zero.
        for (size_t i = 0; i < m_index.size() && 56 + (i + 1) * 16 <= 0x10000; ++i) {
            Set32(out.data() + 56 + i * 16, m_index[i].offset);
            Set64(out.data() + 56 + i * 16 + 8, m_index[i].stamp);
        }
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char *>(out.data()),
                   static_cast<std::streamsize>(out.size()));
    }

    static std::vector<uint8_t> Payload(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> data(size);
        // Byte i is seed + 3i, wrapping mod 256; with seed 5 the bytes are 5, 8, 11 and so on.
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(seed + i * 3);
        return data;
    }

    // Status data: fix, unit, speed, coordinates, course and hemispheres.
    static std::vector<uint8_t> Status(char fix, uint16_t speed, size_t size = 24)
    {
        std::vector<uint8_t> data(size, 0);
        // Anything shorter than 20 bytes stays all zero.
        if (size < 20)
            return data;
        data[0] = static_cast<uint8_t>(fix);
        data[1] = 1;
        // Speed is little-endian, so 300 is stored as bytes 44 and 1.
        data[2] = static_cast<uint8_t>(speed);
        data[3] = static_cast<uint8_t>(speed >> 8);
        data[4] = 31; // latitude 31 degrees 12 minutes
        data[5] = 12;
        data[6] = 121; // longitude 121 degrees 30 minutes
        data[7] = 30;
        data[16] = 90;
        data[18] = 'N';
        data[19] = 'E';
        return data;
    }

private:
    struct Entry {
        uint32_t offset;
        int64_t stamp;
    };
    // Little-endian, lowest byte first.
    static void Set32(uint8_t *p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    static void Set64(uint8_t *p, int64_t v)
    {
        // The low 32 bits go first, then the high 32 bits.
        Set32(p, static_cast<uint32_t>(v));
        Set32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }

    Header m_header;
    std::vector<uint8_t> m_bytes;
    std::vector<Entry> m_index;
};
