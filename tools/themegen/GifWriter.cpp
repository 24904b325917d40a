/*
 * Builds a whole GIF89a file in memory and writes it in one go. The file has a header with a
 * 256-entry global palette and a loop extension. Each frame then adds a graphic control block, a
 * full-size image descriptor, and its pixels mapped to the nearest palette colour and LZW-coded.
 * It returns false without writing on no frames, an empty palette, one over 256 colours, or a
 * frame sized unlike the first. A failed open or a short write also gives false.
 */
#include "GifWriter.h"

#include <QFile>
#include <cstdint>

namespace
{

// Little-endian 16-bit value: 640 becomes the bytes 0x80, 0x02.
void PutWord(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// LZW stream that only ever emits literal codes: a clear code before the
// table would need a tenth bit keeps every code 9 bits wide.
QByteArray EncodeIndices(const std::vector<uint8_t> &indices)
{
    // After a clear code, each literal but the first adds one entry to the decoder's table
    // starting at 258. So 250 literals end at 507 entries, short of the 512 that would widen codes
    // to 10 bits.
    constexpr int kClear = 256, kEnd = 257, kWidth = 9, kLiteralsPerClear = 250;
    QByteArray packed;
    uint32_t bits = 0;
    int bitCount = 0;
    auto putCode = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += kWidth;
        while (bitCount >= 8) {
            packed.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // Starting at the limit makes the stream open with a clear code.
    int sinceClear = kLiteralsPerClear;
    for (uint8_t index : indices) {
        if (sinceClear == kLiteralsPerClear) {
            putCode(kClear);
            sinceClear = 0;
        }
        putCode(index);
        ++sinceClear;
    }
    putCode(kEnd);
    if (bitCount > 0)
        packed.append(static_cast<char>(bits & 0xFF));

    QByteArray blocks;
    blocks.append(static_cast<char>(8)); // minimum code size
    // Data goes out in sub-blocks of at most 255 bytes, each led by its length, and a zero-length
    // block ends them.
    for (qsizetype pos = 0; pos < packed.size(); pos += 255) {
        const qsizetype len = std::min<qsizetype>(255, packed.size() - pos);
        blocks.append(static_cast<char>(len));
        blocks.append(packed.mid(pos, len));
    }
    blocks.append('\0');
    return blocks;
}

// Uses squared RGB distance, and on a tie the lower index wins.
uint8_t Nearest(QRgb pixel, const std::vector<QColor> &palette)
{
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = qRed(pixel) - palette[i].red();
        const long dg = qGreen(pixel) - palette[i].green();
        const long db = qBlue(pixel) - palette[i].blue();
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace

bool WriteAnimatedGif(const QString &path, const std::vector<QImage> &frames,
                      const std::vector<QColor> &palette, int delayCs)
{
    if (frames.empty() || palette.empty() || palette.size() > 256)
        return false;
    const int width = frames.front().width(), height = frames.front().height();
    QByteArray out("GIF89a");
    PutWord(out, width);
    PutWord(out, height);
    // 0xF7 sets the global-table flag, 8-bit colour resolution and size field 7, meaning 2^(7+1) =
    // 256 entries, so shorter palettes are padded with black.
    out.append(static_cast<char>(0xF7)); // global table of 256 entries, 8 bits
    out.append('\0');                    // background index
    out.append('\0');                    // aspect
    for (int i = 0; i < 256; ++i) {
        const QColor c = i < static_cast<int>(palette.size()) ? palette[i] : QColor(Qt::black);
        out.append(static_cast<char>(c.red()));
        out.append(static_cast<char>(c.green()));
        out.append(static_cast<char>(c.blue()));
    }
    // Loop forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutWord(out, 0);
    out.append('\0');

    for (const QImage &source : frames) {
        const QImage frame = source.convertToFormat(QImage::Format_RGB32);
        if (frame.width() != width || frame.height() != height)
            return false;
        // The packed byte 0x04 selects disposal method 1; after it come the delay, transparent
        // index 0 (unused, since its flag is clear) and the terminator.
        out.append("\x21\xF9\x04\x04", 4); // keep the frame in place
        PutWord(out, delayCs);
        out.append('\0');
        out.append('\0');
        out.append('\x2C');
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, width);
        PutWord(out, height);
        out.append('\0');
        std::vector<uint8_t> indices;
        indices.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x)
                indices.push_back(Nearest(line[x], palette));
        }
        out.append(EncodeIndices(indices));
    }
    out.append('\x3B');

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(out) == out.size();
}
