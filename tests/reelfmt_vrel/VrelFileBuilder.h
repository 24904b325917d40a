// Builds small ".h264" record files for the tests: a header with the device
// family, then key, delta and audio chunks from 0x10000 on. Key chunks get
// a status extension whose back distance points at the previous key chunk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The status extension of a key chunk.
struct VrelGps {
    // Written at byte 8 of the extension; the format tests treat 'A' as a fix and 'V' as none.
    char status = 'A';
    int8_t unit = 1;
    uint16_t speed = 0;
    uint8_t latDeg = 0, latMin = 0, lonDeg = 0, lonMin = 0;
    // Written little-endian at 16 and 20; the parser scales each one by the digit count held in
    // `digits`.
    uint32_t latFrac = 0, lonFrac = 0;
    uint16_t course = 0;
    // Bytes 26 and 27; in the format tests only upper-case 'S' and 'W' make a coordinate negative.
    char ns = 'N', ew = 'E';
    uint8_t digits = 4;
    // Bytes 40 to 43 are written only when this is set, with byte 43 set to 1 to mark the sensor
    // as present.
    bool gsensor = false;
    int8_t gx = 0, gy = 0, gz = 0;
};

// All bytes live in m_bytes: a zeroed 0x10000-byte area holds the header fields, and each adder
// appends one chunk and returns the offset where it starts, so a test can patch that chunk through
// Bytes() afterwards.
class VrelFileBuilder
{
public:
    // The family tag at byte 80 gets no terminator of its own and relies on the zero fill to end
    // it.
    explicit VrelFileBuilder(const std::string &family = "JXB_DVR_10XX") : m_bytes(0x10000, 0)
    {
        std::memcpy(m_bytes.data() + 80, family.data(), family.size());
        // Year since 2000, month, day, hour, minute, second: the header test reads 15 as 2015.
        const uint8_t start[6] = {15, 3, 7, 12, 30, 45};
        std::memcpy(m_bytes.data() + 37, start, sizeof(start));
        // Slots run 0 to 3. Slot 2 at 512 sits 20 bytes before slot 1 at 532, so a slot-2 text of
        // 20 or more characters runs into slot 1.
        Text(372, "terminal-0");
        Text(532, "terminal-1");
        Text(512, "terminal-2");
        Text(388, "term-3");
    }

    // Copies the text together with its NUL, so `at` plus the length plus one must stay inside
    // m_bytes.
    void Text(size_t at, const std::string &text)
    {
        std::memcpy(m_bytes.data() + at, text.c_str(), text.size() + 1);
    }
    // Written little-endian at 68; the plug-in tests expect no chunk from this offset on to be
    // read.
    void DataEnd(uint32_t end) { Put32(68, end); }

    // A key frame with a status extension of extLength bytes (0: none).
    size_t Key(int64_t stamp, const std::vector<uint8_t> &video, const VrelGps &gps = VrelGps{},
               size_t extLength = 48)
    {
        // The extension is sized as asked and filled from the full 48-byte layout. A short
        // extension loses the fields past its end, and a longer one stays zero behind byte 47.
        std::vector<uint8_t> ext(extLength, 0);
        // Distance from the previous key chunk's start to this one's: a 3072-byte key at 0x10000
        // directly followed by the next key gives 3072. The first key gets 0, because m_lastKey
        // starts at 0 and no chunk starts below 0x10000.
        uint32_t back = m_lastKey ? static_cast<uint32_t>(m_bytes.size() - m_lastKey) : 0;
        FillExtension(ext, gps, back);
        // Taken before appending, since the chunk will start at the current end.
        m_lastKey = m_bytes.size();
        return Video('0', stamp, video, ext);
    }
    size_t Delta(int64_t stamp, const std::vector<uint8_t> &video,
                 const std::vector<uint8_t> &ext = {})
    {
        return Video('1', stamp, video, ext);
    }
    size_t Audio(const std::vector<uint8_t> &data)
    {
        // An audio chunk has an 8-byte header: the "00aa" tag, the length in 16 bits, then two
        // zero bytes. The data must stay under 65536 bytes for that length to match what is
        // appended.
        const size_t at = m_bytes.size();
        const uint8_t tag[4] = {'0', '0', 'a', 'a'};
        Append(tag, 4);
        uint8_t header[4] = {static_cast<uint8_t>(data.size()),
                             static_cast<uint8_t>(data.size() >> 8), 0, 0};
        Append(header, 4);
        Append(data.data(), data.size());
        return at;
    }
    // A video chunk with arbitrary lengths in its header, for damaged files.
    size_t RawVideo(char kind, int64_t stamp, uint32_t videoLength, uint16_t extLength,
                    size_t bytesBehind)
    {
        const size_t at = m_bytes.size();
        // The 24-byte video header holds the tag '0', the kind and "ip", then zeros in bytes 4 to
        // 7, the video length at 8, the extension length at 12 and the 64-bit stamp at 16.
        std::vector<uint8_t> header(24, 0);
        header[0] = '0';
        header[1] = static_cast<uint8_t>(kind);
        header[2] = 'i';
        header[3] = 'p';
        Set32(header.data() + 8, videoLength);
        header[12] = static_cast<uint8_t>(extLength);
        header[13] = static_cast<uint8_t>(extLength >> 8);
        Set32(header.data() + 16, static_cast<uint32_t>(stamp));
        Set32(header.data() + 20, static_cast<uint32_t>(static_cast<uint64_t>(stamp) >> 32));
        Append(header.data(), header.size());
        // Only bytesBehind zero bytes follow the header, so its lengths need not match what comes
        // after, which is how damaged files are built.
        m_bytes.resize(m_bytes.size() + bytesBehind, 0);
        return at;
    }
    void Junk(size_t count, uint8_t value = 0xEE) { m_bytes.resize(m_bytes.size() + count, value); }

    size_t Size() const { return m_bytes.size(); }
    // Returned mutable so tests can patch or resize the file; the offsets returned by the adders
    // index straight into it.
    std::vector<uint8_t> &Bytes() { return m_bytes; }

    // Replaces any file already at path.
    void Write(const std::string &path) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(m_bytes.data()),
                  static_cast<std::streamsize>(m_bytes.size()));
    }

    // Bytes run seed, seed+7, seed+14 and so on modulo 256; seed 1 gives 1, 8, 15. A buffer read
    // from a shifted offset therefore fails a memcmp.
    static std::vector<uint8_t> Payload(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(seed + i * 7);
        return data;
    }

private:
    static void Set32(uint8_t *p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Put32(size_t at, uint32_t v) { Set32(m_bytes.data() + at, v); }
    void Append(const uint8_t *p, size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); }

    static void FillExtension(std::vector<uint8_t> &ext, const VrelGps &gps, uint32_t back)
    {
        std::vector<uint8_t> full(48, 0);
        full[8] = static_cast<uint8_t>(gps.status);
        full[9] = static_cast<uint8_t>(gps.unit);
        full[10] = static_cast<uint8_t>(gps.speed);
        full[11] = static_cast<uint8_t>(gps.speed >> 8);
        full[12] = gps.latDeg;
        full[13] = gps.latMin;
        full[14] = gps.lonDeg;
        full[15] = gps.lonMin;
        Set32(full.data() + 16, gps.latFrac);
        Set32(full.data() + 20, gps.lonFrac);
        full[24] = static_cast<uint8_t>(gps.course);
        full[25] = static_cast<uint8_t>(gps.course >> 8);
        full[26] = static_cast<uint8_t>(gps.ns);
        full[27] = static_cast<uint8_t>(gps.ew);
        full[28] = gps.digits;
        Set32(full.data() + 32, back);
        if (gps.gsensor) {
            full[40] = static_cast<uint8_t>(gps.gx);
            full[41] = static_cast<uint8_t>(gps.gy);
            full[42] = static_cast<uint8_t>(gps.gz);
            full[43] = 1;
        }
        // Copies only as much of the layout as ext holds.
        std::copy_n(full.begin(), std::min(ext.size(), full.size()), ext.begin());
    }

    // The extension comes before the picture data inside the chunk, and the extension length is
    // cut to 16 bits.
    size_t Video(char kind, int64_t stamp, const std::vector<uint8_t> &video,
                 const std::vector<uint8_t> &ext)
    {
        const size_t at = RawVideo(kind, stamp, static_cast<uint32_t>(video.size()),
                                   static_cast<uint16_t>(ext.size()), 0);
        Append(ext.data(), ext.size());
        Append(video.data(), video.size());
        return at;
    }

    std::vector<uint8_t> m_bytes;
    size_t m_lastKey = 0;
};
