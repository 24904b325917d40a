// Opening ".grec" files, file information, audio description and reading
// frames in file order, through the plug-in's exports.
#include "BytesRead.h"
#include "GrecBuilder.h"
#include "KzwPlugin.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

constexpr int64_t kT0 = 1772878830LL * 1000000; // 2026-03-07 10:20:30
constexpr int64_t kFrameUs = 40000;

// Writes the builder's bytes under a name that follows the ".grec" naming rules, by default
// channel 1 at the builder's start. A failed write is only an EXPECT, so the path still comes back
// and the open that follows reports the failure.
std::string WriteFixture(const TempFolder &dir, GrecBuilder &builder,
                         const std::string &name = GrecName(2026, 3, 7, 10, 20, 30, 1))
{
    // TempFolder::Path() ends in a separator, so the name can be appended directly.
    std::string path = dir.Path() + name;
    EXPECT_TRUE(builder.WriteTo(path));
    return path;
}

// A file of these bytes under the fixture's name.
std::string WriteBytesFixture(const TempFolder &dir, const std::vector<uint8_t> &bytes)
{
    // Uses the same valid name as WriteFixture, so damaged bytes are judged only on their content
    // and never on their name.
    std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
}

// Every frame of the file, read from its start; none when it does not open.
std::vector<ReadFrameInfo> FramesFromStart(const std::string &path)
{
    ReaderHandle reader(path);
    // Both checks are EXPECTs, so a file that fails to open gives an empty list, and the caller's
    // size assertion reports it.
    EXPECT_EQ(reader.OpenResult(), 0);
    EXPECT_EQ(Kzw().REELFMT_FESeekBegin(reader.Get()), 0);
    return ReadAll(reader.Get());
}

// 50 pictures 40 ms apart with key frames at pictures 0 and 25. With the builder's default valid
// index, the last key stamp is kT0 + 25 * 40,000 µs, so the duration is 25 * 40 = 1000 ms.
GrecBuilder TwoSecondFile()
{
    GrecBuilder b;
    b.AddVideo(50, kT0, kFrameUs, 25);
    return b;
}

} // namespace

TEST(GrecOpen, FileInfoTextsAndIoNames)
{
    TempFolder dir;
    GrecBuilder b = TwoSecondFile();
    // The name carries rate '7' and alarm '0'. nFrameRate below must echo the 7.
    std::string path = WriteFixture(dir, b, GrecName(2026, 3, 7, 10, 20, 30, 1, '0', '7'));
    ReaderHandle reader(path);
    ASSERT_EQ(reader.OpenResult(), 0);

    FileInfo info;
    // Filling with 0xCC makes any field the export leaves untouched visible. Each 0 expected below
    // (day of week, milliseconds, format words) proves that the export writes that field.
    std::memset(&info, 0xCC, sizeof info);
    EXPECT_EQ(Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info), 0);
    EXPECT_EQ(info.stStart.wYear, 2026);
    EXPECT_EQ(info.stStart.wMonth, 3);
    EXPECT_EQ(info.stStart.wDay, 7);
    EXPECT_EQ(info.stStart.wHour, 10);
    EXPECT_EQ(info.stStart.wMinute, 20);
    EXPECT_EQ(info.stStart.wSecond, 30);
    EXPECT_EQ(info.stStart.wDayOfWeek, 0);
    EXPECT_EQ(info.stStart.wMilliseconds, 0);
    EXPECT_EQ(int64_t{info.llFirstStamp}, kT0);
    // With an index the last stamp is that of the last key frame.
    EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 25 * kFrameUs);
    // nDuration is in milliseconds: 25 picture steps of 40 ms give 1000.
    EXPECT_EQ(info.nDuration, 25 * 40);
    EXPECT_EQ(info.nFormatWord1, 0);
    EXPECT_EQ(info.nFormatWord2, 0);
    EXPECT_EQ(info.nFrameRate, 7); // from the name

    TerminalInfo terminal;
    std::memset(&terminal, 0xCC, sizeof terminal);
    // This export answers 1 even though it fills all four texts from the builder's defaults.
    EXPECT_EQ(Kzw().REELFMT_FEGetTerminalInfo(reader.Get(), &terminal), 1);
    EXPECT_STREQ(terminal.szText[0], "DEV-0001");
    EXPECT_STREQ(terminal.szText[1], "slot one");
    EXPECT_STREQ(terminal.szText[2], "slot two");
    EXPECT_STREQ(terminal.szText[3], "slot three");
    EXPECT_EQ(terminal.szText[4][10], 0); // no watermark check asked

    IOName io;
    std::memset(&io, 0xCC, sizeof io);
    EXPECT_EQ(Kzw().REELFMT_FEGetIOName(reader.Get(), &io), 1);
    // Compared byte for byte against a zeroed IOName, so the 0xCC fill must be overwritten
    // everywhere.
    IOName zero = {};
    EXPECT_EQ(std::memcmp(&io, &zero, sizeof io), 0);
}

// Every handle-taking export answers 1 for a null handle instead of touching it.
TEST(GrecOpen, NullHandlesAnswerOne)
{
    FileFrame a = {}, b = {};
    FileInfo info;
    EXPECT_EQ(Kzw().REELFMT_FEGetFileInfo(nullptr, &info), 1);
    EXPECT_EQ(Kzw().REELFMT_FEReadFrame(nullptr, &a, &b), 1);
    EXPECT_EQ(Kzw().REELFMT_FESeekBegin(nullptr), 1);
    EXPECT_EQ(Kzw().REELFMT_FESeekIFrame(nullptr, 0, 0), 1);
    EXPECT_EQ(Kzw().REELFMT_FEBackwardIFrame(nullptr, &a, &b), 1);
    EXPECT_EQ(Kzw().REELFMT_FEForwardIFrame(nullptr, &a, &b), 1);
    EXPECT_EQ(Kzw().REELFMT_FECloseFile(nullptr), 1);
    // Seeded with a non-null value so the check below proves that a failed open writes nullptr
    // into the out-handle.
    void *handle = reinterpret_cast<void *>(1);
    EXPECT_EQ(Kzw().REELFMT_FEOpenFile("/nonexistent/x.grec", 0, nullptr, 0, 0, &handle), 1);
    EXPECT_EQ(handle, nullptr);
}

TEST(GrecOpen, RefusedFiles)
{
    struct Case {
        const char *what;
        void (*damage)(std::vector<uint8_t> &bytes);
    } cases[] = {
        {"wrong magic", [](std::vector<uint8_t> &b) { b[0] ^= 0xFF; }},
        {"shorter than the header", [](std::vector<uint8_t> &b) { b.resize(150); }},
        {"file cut inside the first chunk header (no index)",
         [](std::vector<uint8_t> &b) {
             // Zeroing the 32-bit word at 68 is what this case, by its label, relies on to leave
             // the file without an index. The scan then has to parse chunks from the data.
             PutLE32(b, 68, 0);
             // Keeps only 20 bytes past 512, which by the case label ends inside the first chunk
             // header.
             b.resize(512 + 20);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        // A fresh file for each case, so damage from one case never leaks into the next.
        GrecBuilder builder = TwoSecondFile();
        std::vector<uint8_t> bytes = builder.Build();
        c.damage(bytes);
        ReaderHandle reader(WriteBytesFixture(dir, bytes));
        EXPECT_EQ(reader.OpenResult(), 1);
        // A refused open must also leave the handle null, not only answer 1.
        EXPECT_EQ(reader.Get(), nullptr);
    }
}

// The first key chunk's tag damaged (and no index): the recording opens from the pictures
// behind it, not refused, and not from the damaged chunk's fields.
TEST(GrecOpen, AFirstChunkThatIsNoPictureOpensFromThePicturesBehindIt)
{
    TempFolder dir;
    std::vector<uint8_t> bytes = TwoSecondFile().Build();
    // The index is removed first, so the open cannot take the first stamp from an index entry.
    PutLE32(bytes, 68, 0);
    // Overwrites a byte of the first key chunk's tag, so that chunk is not recognised as a
    // picture.
    bytes[513] = '9';
    ReaderHandle reader(WriteBytesFixture(dir, bytes));
    ASSERT_EQ(reader.OpenResult(), 0);
    FileInfo info{};
    ASSERT_EQ(Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info), 0);
    // The first stamp is that of picture 1, the first whole chunk behind the damaged one.
    EXPECT_EQ(int64_t{info.llFirstStamp}, kT0 + kFrameUs);
    // Without an index, the last stamp is the last picture's (49), not the last key frame's.
    EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 49 * kFrameUs);
}

TEST(GrecOpen, HeaderStartVersusName)
{
    struct Case {
        const char *what;
        uint8_t hour;
        std::string name;
        WORD year, month, day, wantHour, minute, second;
    } cases[] = {
        {"valid header clock wins over the name", 10, GrecName(2030, 1, 2, 3, 4, 5, 1), 2026, 3, 7,
         10, 20, 30},
        {"hour above 23 takes the whole start from the name", 24, GrecName(2030, 1, 2, 3, 4, 5, 1),
         2030, 1, 2, 3, 4, 5},
        {"hour above 23 and a name without a start: hour 0", 99, "ab-cd-ef-gh-00501000.grec", 2026,
         3, 7, 0, 20, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        GrecBuilder b = TwoSecondFile();
        // Index 3 of the builder's start array is the hour (10 by default). Values above 23 make
        // the header clock invalid.
        b.start[3] = c.hour;
        std::string path = WriteFixture(dir, b, c.name);
        ReaderHandle reader(path);
        ASSERT_EQ(reader.OpenResult(), 0);
        FileInfo info = {};
        // The return value is not checked here. Only the start fields matter in this test.
        Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
        EXPECT_EQ(info.stStart.wYear, c.year);
        EXPECT_EQ(info.stStart.wMonth, c.month);
        EXPECT_EQ(info.stStart.wDay, c.day);
        EXPECT_EQ(info.stStart.wHour, c.wantHour);
        EXPECT_EQ(info.stStart.wMinute, c.minute);
        EXPECT_EQ(info.stStart.wSecond, c.second);
    }
}

// Maps the header's audio type, channels, rate and bits to the codec, its parameter, frame size
// and WAVEFORMATEX. Each row is: input type/channels/rate/bits, then the expected
// codec/param/frame bytes and wave channels/rate/bits.
TEST(GrecOpen, AudioMap)
{
    struct Case {
        int audioType, channels, rate, bits;
        int codec, param, frameBytes;
        WORD wantChannels;
        DWORD wantRate;
        WORD wantBits;
    } cases[] = {
        // type 1: codec 2 with parameter 1, always mono 8 kHz 16 bits
        {1, 2, 16000, 8, 2, 1, 1280, 1, 8000, 16},
        {2, 1, 8000, 16, 1, 0, 1280, 1, 8000, 16},
        {3, 1, 8000, 16, 3, 1, 1280, 1, 8000, 16},
        {4, 1, 8000, 16, 3, 5, 1280, 1, 8000, 16},
        {5, 1, 8000, 16, 3, 4, 1280, 1, 8000, 16},
        {6, 1, 8000, 16, 3, 2, 1280, 1, 8000, 16},
        {7, 1, 8000, 16, 2, 5, 1280, 1, 8000, 16},
        {8, 1, 8000, 16, 2, 4, 1280, 1, 8000, 16},
        {9, 1, 8000, 16, 2, 2, 1280, 1, 8000, 16},
        {10, 1, 8000, 16, 8, 0, 1280, 1, 8000, 16},
        {11, 1, 8000, 16, 7, 0, 1280, 1, 8000, 16},
        // AAC takes the header's format and 8192-byte frames
        {12, 2, 44100, 16, 4, 3, 8192, 2, 44100, 16},
        {13, 1, 16000, 16, 4, 2, 8192, 1, 16000, 16},
        {15, 1, 32000, 8, 4, 4, 8192, 1, 32000, 8},
        {16, 1, 8000, 16, 1, 0, 1280, 1, 8000, 16},
        // G.711: only the codec, the wave format stays the default
        {17, 2, 44100, 8, 6, 0, 1280, 1, 8000, 16},
        {18, 2, 44100, 8, 5, 0, 1280, 1, 8000, 16},
        {0, 1, 8000, 16, 0, 0, 1280, 1, 8000, 16},
        {14, 1, 8000, 16, 0, 0, 1280, 1, 8000, 16},
        {19, 1, 8000, 16, 0, 0, 1280, 1, 8000, 16},
        {-5, 1, 8000, 16, 0, 0, 1280, 1, 8000, 16},
        // rate and bits 0: mono 8 kHz 16 bits
        {12, 0, 0, 0, 4, 3, 8192, 1, 8000, 16},
        // odd sample size or channel count: default format, codec kept
        {13, 1, 8000, 12, 4, 2, 8192, 1, 8000, 16},
        {13, 0, 8000, 16, 4, 2, 8192, 1, 8000, 16},
        {13, 70000, 8000, 16, 4, 2, 8192, 1, 8000, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "audio type " << c.audioType << " channels "
                                        << c.channels << " bits " << c.bits);
        TempFolder dir;
        GrecBuilder b = TwoSecondFile();
        b.audioType = c.audioType;
        b.audioChannels = c.channels;
        b.audioRate = c.rate;
        b.audioBits = c.bits;
        ReaderHandle reader(WriteFixture(dir, b));
        ASSERT_EQ(reader.OpenResult(), 0);
        WAVEFORMATEX wfx = {};
        // The -9 and 0 seeds make a codec or parameter the export never writes show up as a
        // mismatch.
        int frameBytes = 0, codec = -9, param = -9;
        EXPECT_EQ(Kzw().REELFMT_FEGetWaveFormat(reader.Get(), &wfx, &frameBytes, &codec, &param),
                  0);
        EXPECT_EQ(codec, c.codec);
        EXPECT_EQ(param, c.param);
        EXPECT_EQ(frameBytes, c.frameBytes);
        EXPECT_EQ(wfx.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wfx.nChannels, c.wantChannels);
        EXPECT_EQ(wfx.nSamplesPerSec, c.wantRate);
        EXPECT_EQ(wfx.wBitsPerSample, c.wantBits);
        // Block align follows from the expected format. For example, 2 channels * 16 bits / 8 = 4.
        EXPECT_EQ(wfx.nBlockAlign, c.wantChannels * c.wantBits / 8);
        // With the same example, 44100 * 4 = 176,400 bytes a second.
        EXPECT_EQ(wfx.nAvgBytesPerSec, c.wantRate * wfx.nBlockAlign);
        EXPECT_EQ(wfx.cbSize, 0);
    }
}

// Every chunk kind must come back in exact file order, whether the index is valid, missing, has a
// bad magic or is empty.
TEST(GrecRead, FramesInFileOrderWithAndWithoutIndex)
{
    for (GrecBuilder::Index index : {GrecBuilder::Index::Valid, GrecBuilder::Index::None,
                                     GrecBuilder::Index::BadMagic, GrecBuilder::Index::Empty}) {
        SCOPED_TRACE(testing::Message() << "index kind " << int(index));
        TempFolder dir;
        GrecBuilder b;
        b.index = index;
        b.dataStart = 64;
        // Status type 21 is treated as opaque, as the Status case in the switch below expects.
        b.statusType = 21;
        // 60 pictures with keys at 0, 25 and 50. Audio follows pictures 3, 13, 23, 33, 43 and 53:
        // the narrow kind after 3, 23 and 43, the wideband kind after the rest. Status chunks
        // follow pictures 7, 32 and 57. That makes 69 chunks.
        for (int n = 0; n < 60; ++n) {
            // Payload sizes 300 + n differ per picture, so a length mismatch shows which chunk was
            // misread.
            b.AddChunk(n % 25 == 0 ? GrecChunk::Key : GrecChunk::Delta, kT0 + n * kFrameUs,
                       VideoPayload(n, 300 + n));
            if (n % 10 == 3)
                b.AddChunk(n % 20 == 3 ? GrecChunk::Audio : GrecChunk::AudioWb,
                           kT0 + n * kFrameUs + 1, std::vector<uint8_t>(320, 0x55));
            if (n % 25 == 7)
                b.AddChunk(GrecChunk::Status, 0, std::vector<uint8_t>(40, 0x11));
        }
        ReaderHandle reader(WriteFixture(dir, b));
        ASSERT_EQ(reader.OpenResult(), 0);
        ASSERT_EQ(Kzw().REELFMT_FESeekBegin(reader.Get()), 0);
        std::vector<ReadFrameInfo> frames = ReadAll(reader.Get());
        // One frame per chunk, matched by position with b.chunks.
        ASSERT_EQ(frames.size(), b.chunks.size());
        // Tracks the stamp of the last picture or audio chunk read, which an opaque status record
        // must repeat. For example, the status after picture 32 carries kT0 + 32 * 40,000.
        int64_t lastMedia = kT0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const GrecChunk &c = b.chunks[i];
            const ReadFrameInfo &f = frames[i];
            switch (c.kind) {
            case GrecChunk::Key:
            case GrecChunk::Delta:
                // Frame types: 0 for a key picture, 1 for a delta, 2 for audio, 3 for status.
                EXPECT_EQ(f.type, c.kind == GrecChunk::Key ? 0 : 1) << i;
                EXPECT_EQ(f.stamp, c.stamp) << i;
                EXPECT_EQ(f.length, c.data.size()) << i;
                EXPECT_EQ(f.frameNumber, FrameNumberOf(c.data.data())) << i;
                lastMedia = c.stamp;
                break;
            case GrecChunk::Audio:
            case GrecChunk::AudioWb:
                EXPECT_EQ(f.type, 2) << i;
                // Audio keeps its own stamp, one microsecond after its picture.
                EXPECT_EQ(f.stamp, c.stamp) << i;
                EXPECT_EQ(f.length, 320u) << i;
                lastMedia = c.stamp;
                break;
            case GrecChunk::Status:
                // Opaque status type: an empty record with the last media stamp.
                EXPECT_EQ(f.type, 3) << i;
                EXPECT_EQ(f.length, 4u) << i;
                EXPECT_EQ(f.stamp, lastMedia) << i;
                break;
            }
        }
        // At the end every further read answers 1; SeekBegin starts again.
        FileFrame first = {}, second = {};
        // Reading past the last chunk answers 1 rather than repeating or wrapping.
        EXPECT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 1);
        ASSERT_EQ(Kzw().REELFMT_FESeekBegin(reader.Get()), 0);
        // A second full pass after SeekBegin must yield the same number of frames.
        EXPECT_EQ(ReadAll(reader.Get()).size(), b.chunks.size());
    }
}

TEST(GrecRead, LargeFramesAcrossBufferRefills)
{
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::None;
    // 30 frames of 200,000 bytes: every third one crosses the 512,000-byte buffer.
    b.AddVideo(30, kT0, kFrameUs, 10, 200000);
    // 30 * 200,000 bytes, read without an index, so only the chunk scan can find the frames.
    std::vector<ReadFrameInfo> frames = FramesFromStart(WriteFixture(dir, b));
    ASSERT_EQ(frames.size(), 30u);
    for (uint32_t n = 0; n < 30; ++n) {
        // The frame numbers come straight from each payload's first four bytes, so order and
        // completeness are both checked.
        EXPECT_EQ(frames[n].frameNumber, n);
        EXPECT_EQ(frames[n].length, 200000u);
    }
}

TEST(GrecRead, GarbageBetweenChunksIsSkipped)
{
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::None;
    b.AddVideo(10, kT0, kFrameUs, 5);
    std::vector<uint8_t> bytes = b.Build();
    // 37 bytes of noise (no tag) between chunk 3 and chunk 4.
    bytes.insert(bytes.begin() + b.chunks[4].offset, 37, 0x77);
    std::vector<ReadFrameInfo> frames = FramesFromStart(WriteBytesFixture(dir, bytes));
    // The noise yields no frame, and none of the ten pictures is lost.
    ASSERT_EQ(frames.size(), 10u);
    for (uint32_t n = 0; n < 10; ++n)
        EXPECT_EQ(frames[n].frameNumber, n);
}

TEST(GrecRead, ReadingGoesOnBehindADamagedChunkLength)
{
    struct Case {
        const char *what;
        uint32_t length;
    } cases[] = {
        // 32 + 0xFFFFFFF0 wraps to 16 in 32 bits: the chunk must not be taken as whole.
        {"length wrapping a 32-bit sum", 0xFFFFFFF0u},
        {"length beyond the buffer", 600000u},
        {"length beyond the file", 100000u},
        // 600 with bit 9 cleared: the picture would be handed out cut, junk behind it.
        {"length one bit shorter", 600u & ~0x200u},
    };
    // A key chunk and a delta: the pictures behind it that refer to it are
    // passed over to the next key chunk, 12.
    for (const uint32_t damaged : {8u, 9u}) {
        // Keys fall at pictures 0, 4, 8 and 12. Damaging picture 8 (a key) or picture 9 (a delta)
        // both lose everything up to key 12, because the deltas 9 to 11 depend on key 8.
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", picture " + std::to_string(damaged));
            TempFolder dir;
            GrecBuilder b;
            b.index = GrecBuilder::Index::None;
            b.AddVideo(16, kT0, kFrameUs, 4);
            std::vector<uint8_t> bytes = b.Build();
            // The 32-bit length field sits 4 bytes into the chunk header.
            PutLE32(bytes, size_t(b.chunks[damaged].offset) + 4, c.length);
            std::vector<ReadFrameInfo> frames = FramesFromStart(WriteBytesFixture(dir, bytes));
            // For example, damaged 9 gives pictures 0 to 8, then 12 to 15: 13 frames.
            ASSERT_EQ(frames.size(), damaged + 4);
            for (uint32_t n = 0; n < frames.size(); ++n) {
                // Before the damage a frame keeps its index. After it, index n maps to picture n -
                // damaged + 12 (n = 9 → 12 when 9 is damaged).
                EXPECT_EQ(frames[n].frameNumber, n < damaged ? n : n - damaged + 12);
                // Every frame handed out is whole: none is cut short or padded with junk.
                EXPECT_EQ(frames[n].length, 600u);
            }
        }
    }
}

TEST(GrecRead, APictureOverwrittenWholeIsToldFromJunkByTheStampStep)
{
    // No tag stands where picture 9 was: only the stamps behind the break
    // tell that a picture is missing, and the deltas up to key chunk 12 refer
    // to it. (Junk between two whole chunks loses nothing.)
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::None;
    b.AddVideo(16, kT0, kFrameUs, 4);
    std::vector<uint8_t> bytes = b.Build();
    // Fills picture 9's bytes up to the start of picture 10 with noise that carries no tag.
    std::fill(bytes.begin() + b.chunks[9].offset, bytes.begin() + b.chunks[10].offset, 0x77);
    std::vector<ReadFrameInfo> frames = FramesFromStart(WriteBytesFixture(dir, bytes));
    // Pictures 0 to 8, then 12 to 15. Pictures 10 and 11 are whole, but they are deltas of the
    // lost chain.
    ASSERT_EQ(frames.size(), 13u);
    for (uint32_t n = 0; n < frames.size(); ++n)
        EXPECT_EQ(frames[n].frameNumber, n < 9 ? n : n + 3);
}

TEST(GrecRead, IndexWithMagicButNoEntriesCountsAsNone)
{
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::Empty;
    b.AddVideo(75, kT0, kFrameUs, 25);
    ReaderHandle reader(WriteFixture(dir, b));
    ASSERT_EQ(reader.OpenResult(), 0);
    FileInfo info = {};
    Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
    EXPECT_EQ(int64_t{info.llFirstStamp}, kT0);
    // With an index that has no entries, the last stamp is the last picture's (74), as for a file
    // with no index.
    EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 74 * kFrameUs);
    // Seek and steps work by scanning.
    int64_t target = kT0 + 50 * kFrameUs;
    // The 64-bit stamp is passed as its low and high 32-bit halves.
    ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(target), DWORD(target >> 32)), 0);
    // A single read right after the seek must land on key picture 50, the key at the target.
    std::vector<ReadFrameInfo> frames = ReadAll(reader.Get(), 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameNumber, 50u);
    FileFrame first = {}, second = {};
    // The first step hands out key 50 itself. The next one goes to key 25, toward the start of the
    // file.
    EXPECT_EQ(Kzw().REELFMT_FEForwardIFrame(reader.Get(), &first, &second), 0);
    EXPECT_EQ(FrameNumberOf(first.pData), 50u);
    EXPECT_EQ(Kzw().REELFMT_FEForwardIFrame(reader.Get(), &first, &second), 0);
    EXPECT_EQ(FrameNumberOf(first.pData), 25u);
}

TEST(GrecRead, ALastKeyStampBelowTheFirstIsPutInLine)
{
    TempFolder dir;
    GrecBuilder b;
    b.AddVideo(75, kT0, kFrameUs, 25);
    // The index is built from the chunks, so its last entry now carries the damaged stamp.
    b.chunks[50].stamp = kT0 - 5; // the last key frame's stamp alone went back
    ReaderHandle reader(WriteFixture(dir, b));
    ASSERT_EQ(reader.OpenResult(), 0);
    FileInfo info = {};
    Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
    // The damaged stamp is replaced by one in line with the rest: 50 steps of 40 ms after kT0,
    // giving 2000 ms.
    EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 50 * kFrameUs);
    EXPECT_EQ(info.nDuration, 50 * 40);
}

TEST(GrecRead, BytesBehindTheIndexAreNotTheRecording)
{
    // Reused card files keep old bytes behind a recording's index.
    GrecBuilder older;
    // An older recording, starting an hour before kT0, with 150 pictures. Its second half supplies
    // believable chunks after the index.
    older.AddVideo(150, kT0 - 3600 * 1000000LL, kFrameUs, 25);
    const std::vector<uint8_t> olderBytes = older.Build();
    // A simple linear-congruential generator with a fixed seed, so the 1 MB of noise is the same
    // on every run.
    std::vector<uint8_t> random(1 << 20);
    uint32_t seed = 12345;
    for (uint8_t &byte : random) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    struct Case {
        const char *what;
        std::vector<uint8_t> tail;
    } cases[] = {
        {"1 MB of random bytes", random},
        {"the second half of an older recording",
         std::vector<uint8_t>(olderBytes.begin() + olderBytes.size() / 2, olderBytes.end())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        GrecBuilder b;
        b.AddVideo(75, kT0, kFrameUs, 25);
        std::vector<uint8_t> bytes = b.Build();
        // The tail goes behind the index at the end of the built file.
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string path = WriteBytesFixture(dir, bytes);
        ReaderHandle reader(path);
        ASSERT_EQ(reader.OpenResult(), 0);
        FileInfo info = {};
        Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
        EXPECT_EQ(int64_t{info.llFirstStamp}, kT0);
        // The first stamp, last stamp and duration must all come from the recording's own index,
        // ignoring any chunk in the tail.
        EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 50 * kFrameUs);
        EXPECT_EQ(info.nDuration, 50 * 40);
        // The last key frame is still reached by a seek and by a step.
        const int64_t t = kT0 + 50 * kFrameUs;
        ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(t), DWORD(t >> 32)), 0);
        std::vector<ReadFrameInfo> frames = ReadAll(reader.Get());
        // Reading from key 50 stops after picture 74: 25 frames and nothing from the tail.
        ASSERT_EQ(frames.size(), 25u);
        EXPECT_EQ(frames.front().frameNumber, 50u);
        EXPECT_EQ(frames.back().frameNumber, 74u);
    }
}

TEST(GrecRead, SingleKeyFrameIndexLastsAsLongAsItsPictures)
{
    // 4 s at 5 pictures a second with a key frame every 25 pictures.
    constexpr int64_t kFiveFps = 200000;
    TempFolder dir;
    GrecBuilder b;
    // 20 pictures with a key interval of 25 give a single key frame, at picture 0.
    b.AddVideo(20, kT0, kFiveFps, 25);
    ReaderHandle reader(WriteFixture(dir, b));
    ASSERT_EQ(reader.OpenResult(), 0);
    FileInfo info = {};
    Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
    EXPECT_EQ(int64_t{info.llFirstStamp}, kT0);
    // With one key frame, the last stamp is the last picture's: 19 * 200,000 µs, so 3800 ms.
    EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 19 * kFiveFps);
    EXPECT_EQ(info.nDuration, 19 * 200);
    const int64_t t = kT0 + 10 * kFiveFps;
    ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(t), DWORD(t >> 32)), 0);
    // Seeking to picture 10 lands on the only key, picture 0, so reading yields all 20 pictures.
    EXPECT_EQ(ReadAll(reader.Get()).size(), 20u);
}

TEST(GrecRead, DurationOfWildStampsStaysInRange)
{
    struct Case {
        int64_t first, last;
        int wantDuration;
    } cases[] = {
        // Two pictures of one chain: however far the stamps lie apart, the
        // recorder's clock jumped and the recording lasts one picture.
        {INT64_MIN + 5, INT64_MAX - 5, 40},
        {kT0, kT0 + 3000000000000LL, 40},  // 34 days
        {INT64_MAX - 5, INT64_MIN + 5, 0}, // no room to run on: never negative
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        TempFolder dir;
        GrecBuilder b;
        b.index = GrecBuilder::Index::None;
        // Two pictures of one chain, with stamps chosen to overflow a plain subtraction.
        b.AddChunk(GrecChunk::Key, c.first, VideoPayload(0, 100));
        b.AddChunk(GrecChunk::Delta, c.last, VideoPayload(1, 100));
        ReaderHandle reader(WriteFixture(dir, b));
        ASSERT_EQ(reader.OpenResult(), 0);
        FileInfo info = {};
        Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
        // A jump between key and delta counts as a single 40 ms picture step. A reversed pair
        // counts as 0, never as a negative.
        EXPECT_EQ(info.nDuration, c.wantDuration);
        // Seeks across the whole range stay well behaved.
        for (int64_t t : {c.first, c.last}) {
            // Results are ignored. The loop checks only that seeks and reads at extreme stamps
            // return and do not crash.
            Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(uint64_t(t)), DWORD(uint64_t(t) >> 32));
            ReadAll(reader.Get(), 3);
        }
    }
}

TEST(GrecRead, FrameTracesFollowTheSettingAtOpen)
{
    // The trace setting is taken when the file opens; a change later does not reach the frames
    // of that file.
    TempFolder dir;
    GrecBuilder b = TwoSecondFile();
    std::string path = WriteFixture(dir, b);
    struct Case {
        bool traceAtOpen;
        size_t expectedLines;
    } cases[] = {{true, 3}, {false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.traceAtOpen);
        // The trace setting is read when the file opens.
        setenv("CORVANE_TRACE", c.traceAtOpen ? "1" : "0", 1);
        ReaderHandle reader(path);
        ASSERT_EQ(reader.OpenResult(), 0);
        // Switching tracing on after the open must not affect this handle.
        setenv("CORVANE_TRACE", "1", 1);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            FileFrame first = {}, second = {};
            EXPECT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 0);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        size_t lines = 0;
        // Counts each "FillFileFrame" occurrence in the captured stderr: one per frame read when
        // tracing was on at open.
        for (size_t at = err.find("FillFileFrame"); at != std::string::npos;
             at = err.find("FillFileFrame", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.expectedLines);
    }
    unsetenv("CORVANE_TRACE");
}

TEST(GrecOpen, ReadsTheRecordingNotTheOlderTailBehindIt)
{
    // A 3-second recording without an index (the recorder lost power) over
    // 150 MB of an older one, cut in the middle of a chunk.
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::None;
    // 76 pictures of 800 bytes, so the last stamp is kT0 + 75 * 40,000 µs.
    b.AddVideo(76, kT0, kFrameUs, 25, 800);
    const std::string alonePath = WriteFixture(dir, b);
    GrecBuilder older;
    older.index = GrecBuilder::Index::None;
    older.AddVideo(1500, kT0 - 86400000000LL, kFrameUs, 25, 800);
    const std::vector<uint8_t> olderBytes = older.Build();
    // Starts 5 bytes past offset 512, so the appended data begins partway into the older
    // recording's first chunk.
    const std::string tail(olderBytes.begin() + 512 + 5, olderBytes.end());
    const std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 2);
    std::filesystem::copy_file(alonePath, path);
    // Appends the older bytes until the file reaches 150 MiB.
    AppendUntil(path, tail, 150LL << 20);

    const long long before = ProcessBytesRead();
    // ProcessBytesRead answers negative where the process read count is not available, and the
    // test then skips.
    if (before < 0)
        GTEST_SKIP() << "the kernel keeps no read count";
    long long alone = 0;
    {
        ReaderHandle reader(alonePath);
        ASSERT_EQ(reader.OpenResult(), 0);
        // Bytes read to open the file without a tail, used only in the printed comparison.
        alone = ProcessBytesRead() - before;
    }
    const long long start = ProcessBytesRead();
    ReaderHandle reader(path);
    ASSERT_EQ(reader.OpenResult(), 0);
    // Only the bytes read by this open are counted, since the counter is sampled just before and
    // just after it.
    const long long withTail = ProcessBytesRead() - start;
    const auto aloneSize = static_cast<long long>(std::filesystem::file_size(alonePath));
    std::printf("bytes read to open: %lld alone, %lld over a %lld-byte older tail\n", alone,
                withTail, static_cast<long long>(std::filesystem::file_size(path)) - aloneSize);
    FileInfo info{};
    ASSERT_EQ(Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info), 0);
    // Without an index, the last stamp is the recording's last picture. No stamp from the older
    // tail is taken.
    EXPECT_EQ(int64_t{info.llLastStamp}, kT0 + 75 * kFrameUs);
    // About what the recording holds: its bytes and a window or two.
    EXPECT_LT(withTail, aloneSize + (256 << 10));
}

// The first key chunk's stamp damaged far off, with or without an index
// (whose first entry the open checks against that chunk): the recording
// starts at its first picture as reading hands it out, put in line with the
// pictures behind it, and plays whole.
TEST(GrecOpen, AFirstStampThePicturesDoNotConfirmIsPutInLine)
{
    // Ten years of 365 days in microseconds, an offset far beyond any real recording.
    constexpr int64_t kYears = 10 * 365 * 86400 * 1000000LL;
    struct Case {
        const char *what;
        int64_t firstStamp;
        GrecBuilder::Index index;
        int pictures;
        int64_t lastStamp;
    } cases[] = {
        {"years ahead, three keys", kYears, GrecBuilder::Index::Valid, 75, kT0 + 50 * kFrameUs},
        {"years back, three keys", -kYears, GrecBuilder::Index::Valid, 75, kT0 + 50 * kFrameUs},
        {"years ahead, two keys", kYears, GrecBuilder::Index::Valid, 50, kT0 + 25 * kFrameUs},
        {"years back, two keys", -kYears, GrecBuilder::Index::Valid, 50, kT0 + 25 * kFrameUs},
        {"an hour ahead, two keys", 3600 * 1000000LL, GrecBuilder::Index::Valid, 50,
         kT0 + 25 * kFrameUs},
        {"years ahead, one key", kYears, GrecBuilder::Index::Valid, 20, kT0 + 19 * kFrameUs},
        {"years ahead, no index", kYears, GrecBuilder::Index::None, 50, kT0 + 49 * kFrameUs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        GrecBuilder b;
        b.index = c.index;
        b.AddVideo(c.pictures, kT0, kFrameUs, 25);
        // Only the first key chunk's stamp is moved. With an index, the builder writes that
        // damaged stamp into the first entry.
        b.chunks[0].stamp = kT0 + c.firstStamp;
        const std::string path = WriteFixture(dir, b);
        ReaderHandle reader(path);
        ASSERT_EQ(reader.OpenResult(), 0);
        FileInfo info = {};
        Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
        EXPECT_EQ(int64_t{info.llFirstStamp}, kT0);
        EXPECT_EQ(int64_t{info.llLastStamp}, c.lastStamp);
        // Listed as long as it opens.
        const std::vector<FileGroup> groups = SearchFiles(dir.Path());
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].nDuration, info.nDuration);
        const std::vector<ReadFrameInfo> frames = FramesFromStart(path);
        ASSERT_EQ(frames.size(), size_t(c.pictures));
        // No frame may carry the damaged stamp. Every one must be at or after kT0.
        for (const ReadFrameInfo &frame : frames)
            EXPECT_GE(frame.stamp, kT0) << frame.frameNumber;
    }
}
