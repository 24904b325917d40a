// Reads of a record file through the head and tail reads that a search's opens use:
// the same bytes and ends as reading each request on its own.
#include "lib/libreelfmt/BinaryFile.h"

#include "TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

void Write(const std::string &path, const std::string &bytes, std::ios::openmode mode = {})
{
    std::ofstream(path, std::ios::binary | mode)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const CBinaryFile &file, int64_t offset, size_t count)
{
    std::string out(count, '\0');
    out.resize(file.ReadAt(offset, out.data(), count));
    return out;
}

} // namespace

TEST(BinaryFile, TailReadsGiveWhatSingleReadsGive)
{
    TempFolder folder;
    const std::string path = folder.Path() + "f.bin";
    constexpr size_t kTail = 100;
    struct Request {
        int64_t offset;
        size_t count;
    };
    // Before, across and inside the tail, to and past the end.
    const Request reads[] = {{0, 40},   {150, 60}, {199, 2}, {200, 50}, {250, 50},
                             {260, 40}, {299, 5},  {300, 1}, {310, 4},  {205, 100}};
    for (const size_t size : {300, 60, 100, 0}) {
        Write(path, Pattern(size));
        CBinaryFile plain;
        CBinaryFile tail;
        tail.ReadTailAtOnce(kTail);
        ASSERT_TRUE(plain.Open(path.c_str()));
        ASSERT_TRUE(tail.Open(path.c_str()));
        for (const auto &[offset, count] : reads) {
            SCOPED_TRACE(testing::Message() << size << " bytes, " << count << " at " << offset);
            EXPECT_EQ(Read(tail, offset, count), Read(plain, offset, count));
        }
        EXPECT_FALSE(tail.ReadFailed());
    }
}

TEST(BinaryFile, ATailThatChangedAfterTheOpenIsReadAsItIsNow)
{
    TempFolder folder;
    const std::string path = folder.Path() + "f.bin";
    const std::string bytes = Pattern(400);
    for (const size_t later : {300, 200}) {
        Write(path, bytes.substr(0, 250));
        CBinaryFile tail;
        tail.ReadTailAtOnce(100);
        ASSERT_TRUE(tail.Open(path.c_str()));
        Write(path, bytes.substr(0, later)); // grown, or cut
        CBinaryFile plain;
        ASSERT_TRUE(plain.Open(path.c_str()));
        SCOPED_TRACE(later);
        EXPECT_EQ(Read(tail, 180, 100), Read(plain, 180, 100));
        // A later open of the same reader reads the new tail.
        ASSERT_TRUE(tail.Open(path.c_str()));
        EXPECT_EQ(Read(tail, later - 30, 60), bytes.substr(later - 30, 30));
    }
}

TEST(BinaryFile, HeadReadsGiveWhatSingleReadsGive)
{
    TempFolder folder;
    const std::string path = folder.Path() + "f.bin";
    constexpr size_t kHead = 100;
    struct Request {
        int64_t offset;
        size_t count;
    };
    // Inside the head (the header first, as an open reads it), across its
    // end and behind it, to and past the end of a short file.
    const Request reads[] = {{0, 90},  {60, 32}, {0, 100}, {99, 1}, {90, 20},
                             {100, 4}, {0, 0},   {0, 150}, {55, 8}, {59, 1}};
    for (const size_t size : {300, 100, 60, 0}) {
        Write(path, Pattern(size));
        CBinaryFile plain;
        CBinaryFile head;
        head.ReadHeadAtOnce(kHead);
        head.ReadTailAtOnce(kHead); // both, as a span open has them
        ASSERT_TRUE(plain.Open(path.c_str()));
        ASSERT_TRUE(head.Open(path.c_str()));
        for (const auto &[offset, count] : reads) {
            SCOPED_TRACE(testing::Message() << size << " bytes, " << count << " at " << offset);
            EXPECT_EQ(Read(head, offset, count), Read(plain, offset, count));
        }
        EXPECT_FALSE(head.ReadFailed());
    }
}

TEST(BinaryFile, AHeadThatChangedAfterTheOpenIsReadAsItIsNow)
{
    TempFolder folder;
    const std::string path = folder.Path() + "f.bin";
    const std::string bytes = Pattern(400);
    const std::string other = Pattern(401).substr(1);
    for (const size_t later : {300, 50}) {
        Write(path, bytes.substr(0, 250));
        CBinaryFile head;
        head.ReadHeadAtOnce(100);
        ASSERT_TRUE(head.Open(path.c_str()));
        Write(path, other.substr(0, later)); // written over and grown, or cut
        CBinaryFile plain;
        ASSERT_TRUE(plain.Open(path.c_str()));
        SCOPED_TRACE(later);
        EXPECT_EQ(Read(head, 20, 60), Read(plain, 20, 60));
        // A later open of the same reader reads the new head.
        Write(path, bytes.substr(0, 250));
        ASSERT_TRUE(head.Open(path.c_str()));
        EXPECT_EQ(Read(head, 10, 40), bytes.substr(10, 40));
    }
}
