/*
 * Checks YUV2RGB::WriteBmpFile, which saves three-byte pixel rows as an uncompressed 24-bit BMP
 * and returns 1 on success and 0 on failure. One test reads the written file back as bytes and
 * compares the 54-byte header and each row, padded to four bytes, with the input. Another lets
 * ImageMagick's convert read one pixel back, when it is installed. The last passes bad paths, a
 * zero size and a device on which writes fail. Files go into the folder that TempFolderTest
 * provides as m_root.
 */
#include "LittleEndian.h"
#include "TempFolderTest.h"
#include "core/YUV2RGB.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class BmpFileTest : public TempFolderTest
{
protected:
    // Reads the whole file as bytes; the result is empty when the file cannot be opened.
    static std::vector<uint8_t> ReadAll(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const fs::path m_dir = m_root;
};

// Three bytes per pixel with values i * 7 + 3 wrapped to a byte, so neighbouring bytes differ and
// a shifted or swapped byte shows.
std::vector<uint8_t> Pattern(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return pixels;
}

TEST_F(BmpFileTest, HeaderAndRowsPaddedToFourBytes)
{
    struct Case {
        int width, height;
        uint32_t rowBytes;
    } cases[] = {{4, 3, 12}, {350, 2, 1052}, {1, 1, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const fs::path path = m_dir / "pic.bmp";
        const auto pixels = Pattern(c.width, c.height);
        ASSERT_EQ(YUV2RGB::WriteBmpFile(path.c_str(), pixels.data(), c.width, c.height), 1);
        const auto file = ReadAll(path);
        const uint32_t image = c.rowBytes * c.height;
        ASSERT_EQ(file.size(), 54 + image);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // Offset 2 holds the file size and 10 the start of the pixel data. Offset 14 holds the
        // 40-byte info header size, followed by width, height, planes, bits per pixel, compression
        // and image size.
        EXPECT_EQ(GetLe32(file.data() + 2), 54 + image);
        EXPECT_EQ(GetLe32(file.data() + 10), 54u);
        EXPECT_EQ(GetLe32(file.data() + 14), 40u);
        EXPECT_EQ(GetLe32(file.data() + 18), uint32_t(c.width));
        EXPECT_EQ(GetLe32(file.data() + 22), uint32_t(c.height));
        EXPECT_EQ(file[26] | file[27] << 8, 1);
        EXPECT_EQ(file[28] | file[29] << 8, 24);
        EXPECT_EQ(GetLe32(file.data() + 30), 0u);
        EXPECT_EQ(GetLe32(file.data() + 34), image);
        // Rows are compared in input order, so input row 0 is the file's first row; the padding
        // bytes are not checked.
        for (int row = 0; row < c.height; ++row)
            for (int i = 0; i < c.width * 3; ++i)
                ASSERT_EQ(file[54 + row * c.rowBytes + i], pixels[row * c.width * 3 + i]);
    }
}

// Another reader sees the last pixel of a 350-wide picture where it was put.
TEST_F(BmpFileTest, OtherReaderFindsTheLastPixel)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick not installed";
    const int w = 350, h = 2;
    std::vector<uint8_t> pixels(w * h * 3, 0);
    // File row 0 is the bottom of the picture; its last pixel blue 255, red 10.
    pixels[(w - 1) * 3 + 0] = 255;
    // Pixel bytes are in blue, green, red order, so these two lines set blue and red.
    pixels[(w - 1) * 3 + 2] = 10;
    const fs::path path = m_dir / "wide.bmp";
    ASSERT_EQ(YUV2RGB::WriteBmpFile(path.c_str(), pixels.data(), w, h), 1);
    const fs::path txt = m_dir / "pixel.txt";
    const std::string cmd = "convert '" + path.string() + "' -crop 1x1+349+1 -depth 8 txt:'" +
                            txt.string() + "' 2>/dev/null";
    // The crop takes column 349 of row 1 counted from the top, which in a two-row picture is the
    // bottom row, that is file row 0. The txt output lists the pixel as red, green, blue.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto text = ReadAll(txt);
    const std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("(10,0,255)"), std::string::npos) << s;
}

TEST_F(BmpFileTest, FailuresReportZero)
{
    const auto pixels = Pattern(4, 4);
    // Failure cases: a missing directory, an empty path, a zero width, and /dev/full, which opens
    // but fails every write.
    EXPECT_EQ(YUV2RGB::WriteBmpFile((m_dir / "no/such/dir/x.bmp").c_str(), pixels.data(), 4, 4), 0);
    EXPECT_EQ(YUV2RGB::WriteBmpFile("", pixels.data(), 4, 4), 0);
    EXPECT_EQ(YUV2RGB::WriteBmpFile((m_dir / "x.bmp").c_str(), pixels.data(), 0, 4), 0);
    if (fs::exists("/dev/full")) { // every write fails: no success may be reported
        EXPECT_EQ(YUV2RGB::WriteBmpFile("/dev/full", pixels.data(), 4, 4), 0);
    }
}

} // namespace
