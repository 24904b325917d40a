#include "AviWriter.h"
#include "CommandOutput.h"
#include "LittleEndian.h"
#include "TempFolderTest.h"
#include "riff_walk.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// How this program's pwritev behaves: the writer sends each chunk through it,
// and a disk may take fewer bytes than asked or fail part way.
struct WritePlan {
    int calls = 0;
    size_t bytesPerCall = 0; // 0: as many as asked
    int failingCall = 0;     // 1 and up: that call fails with ENOSPC
};
std::mutex g_planLock;
WritePlan g_plan; // g_planLock

// Sets the plan for one scope, and the ordinary one again after it.
class ScopedWritePlan
{
public:
    explicit ScopedWritePlan(const WritePlan &plan) { Set(plan); }
    ~ScopedWritePlan() { Set({}); }
    int Calls() const
    {
        std::lock_guard<std::mutex> guard(g_planLock);
        return g_plan.calls;
    }

private:
    static void Set(const WritePlan &plan)
    {
        std::lock_guard<std::mutex> guard(g_planLock);
        g_plan = plan;
    }
};

} // namespace

extern "C" ssize_t pwritev(int fd, const iovec *parts, int count, off_t offset)
{
    using Pwritev = ssize_t (*)(int, const iovec *, int, off_t);
    static const auto real = reinterpret_cast<Pwritev>(dlsym(RTLD_NEXT, "pwritev"));
    size_t limit = 0;
    {
        std::lock_guard<std::mutex> guard(g_planLock);
        if (++g_plan.calls == g_plan.failingCall) {
            errno = ENOSPC;
            return -1;
        }
        limit = g_plan.bytesPerCall;
    }
    if (limit == 0)
        return real(fd, parts, count, offset);
    std::vector<iovec> first;
    for (int i = 0; i < count && limit > 0; ++i) {
        const size_t n = std::min(limit, parts[i].iov_len);
        first.push_back({parts[i].iov_base, n});
        limit -= n;
    }
    return real(fd, first.data(), int(first.size()), offset);
}

namespace
{

std::vector<uint8_t> Slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Tag(const std::vector<uint8_t> &b, size_t at)
{
    return std::string(reinterpret_cast<const char *>(&b[at]), 4);
}

class AviWriterTest : public TempFolderTest
{
protected:
    const fs::path dir = m_root;
};

} // namespace

TEST_F(AviWriterTest, HeaderChunksAndIndex)
{
    const fs::path path = dir / "clip.avi";
    const mode_t oldMask = umask(022);
    AviFile *avi = AviOpenOutput(path.c_str());
    umask(oldMask);
    ASSERT_NE(avi, nullptr);
    AviSetVideo(avi, 352, 288, 25.0, "H264");
    AviSetAudio(avi, 1, 8000, 16, 1, 128000);
    AviSetClipRange(avi, 100, 160);
    std::vector<uint8_t> frame(1001, 0xAB), audio(321, 0x11), text(432, 0x22);
    ASSERT_EQ(AviWriteFrame(avi, frame.data(), long(frame.size()), true), 0);
    ASSERT_EQ(AviWriteAudio(avi, audio.data(), long(audio.size())), 0);
    ASSERT_EQ(AviWriteText(avi, text.data(), long(text.size())), 0);
    ASSERT_EQ(AviWriteFrame(avi, frame.data(), 10, false), 0);
    ASSERT_EQ(AviClose(avi), 0);
    // A clip is made for other programs and users: it gets the permissions
    // of any file the user saves.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);

    const auto b = Slurp(path);
    ASSERT_GT(b.size(), 2048u);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(GetLe32(b.data() + 4), b.size() - 8);
    EXPECT_EQ(Tag(b, 24), "avih");
    EXPECT_EQ(GetLe32(b.data() + 32), 40000u); // microseconds per frame
    EXPECT_EQ(GetLe32(b.data() + 44), 0x110u); // has index, interleaved
    EXPECT_EQ(GetLe32(b.data() + 48), 2u);     // frames
    EXPECT_EQ(GetLe32(b.data() + 56), 2u);     // streams
    EXPECT_EQ(GetLe32(b.data() + 64), 352u);
    EXPECT_EQ(GetLe32(b.data() + 68), 288u);
    EXPECT_EQ(GetLe32(b.data() + 76), 25u);  // reserved: frame rate
    EXPECT_EQ(GetLe32(b.data() + 80), 100u); // clip start
    EXPECT_EQ(GetLe32(b.data() + 84), 160u); // clip end
    EXPECT_EQ(Tag(b, 108), "vids");
    EXPECT_EQ(GetLe32(b.data() + 128), 1000000u);  // scale
    EXPECT_EQ(GetLe32(b.data() + 132), 25000000u); // rate
    EXPECT_EQ(GetLe32(b.data() + 192), 304128u);   // image size
    EXPECT_EQ(Tag(b, 232), "auds");
    EXPECT_EQ(GetLe32(b.data() + 252), 1u);     // scale = S / 4
    EXPECT_EQ(GetLe32(b.data() + 256), 16000u); // rate = bit rate / 8
    EXPECT_EQ(GetLe32(b.data() + 264), 321u);   // length = audio bytes
    EXPECT_EQ(GetLe16(b.data() + 296), 1u);     // format tag
    EXPECT_EQ(GetLe32(b.data() + 300), 8000u);
    EXPECT_EQ(GetLe32(b.data() + 304), 16000u); // average bytes per second
    EXPECT_EQ(Tag(b, 312), "LIST");
    EXPECT_EQ(Tag(b, 320), "INFO");
    EXPECT_EQ(Tag(b, 396), "JUNK"); // one audio track
    EXPECT_EQ(GetLe32(b.data() + 400), 1632u);
    EXPECT_EQ(Tag(b, 2036), "LIST");
    EXPECT_EQ(Tag(b, 2044), "movi");

    // Chunks: an odd length is padded; the text chunk of 432 takes 440 bytes.
    size_t at = 2048;
    const std::pair<const char *, size_t> chunks[] = {
        {"00dc", 1001}, {"01wb", 321}, {kAviTextChunkId, 432}, {"00dc", 10}};
    for (const auto &[id, length] : chunks) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Tag(b, at), id);
        EXPECT_EQ(GetLe32(b.data() + at + 4), length);
        at += 8 + length + (length & 1);
    }
    EXPECT_EQ(GetLe32(b.data() + 2040), at - 2044); // movi size
    EXPECT_EQ(Tag(b, at), "idx1");
    EXPECT_EQ(GetLe32(b.data() + at + 4), 64u);
    EXPECT_EQ(GetLe32(b.data() + at + 12), 0x10u); // key frame flag
    EXPECT_EQ(GetLe32(b.data() + at + 16), 2048u); // offsets from the file start
    EXPECT_EQ(GetLe32(b.data() + at + 28), 0u);
    EXPECT_EQ(at + 8 + 64, b.size());
}

TEST_F(AviWriterTest, LargeIndexAndOtherPlayersReadIt)
{
    const fs::path path = dir / "many.avi";
    AviFile *avi = AviOpenOutput(path.c_str());
    ASSERT_NE(avi, nullptr);
    AviSetVideo(avi, 64, 48, 25.0, "MJPG");
    AviSetAudio(avi, 1, 8000, 16, 1, 128000);
    const std::vector<uint8_t> pcm(640, 0);
    const std::vector<uint8_t> text(432, 0x20);
    for (int i = 0; i < 2500; ++i) {
        ASSERT_EQ(AviWriteFrame(avi, "\xFF\xD8\xFF\xD9", 4, true), 0);
        ASSERT_EQ(AviWriteAudio(avi, pcm.data(), long(pcm.size())), 0);
        if (i % 100 == 0) {
            ASSERT_EQ(AviWriteText(avi, text.data(), long(text.size())), 0);
        }
    }
    ASSERT_EQ(AviClose(avi), 0);
    const auto b = Slurp(path);
    const size_t entries = 5000 + 25;
    EXPECT_EQ(GetLe32(b.data() + b.size() - 16 * entries - 4),
              16 * entries); // index grew past 4096

    if (system("command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe missing";
    const std::string out =
        CommandOutput("ffprobe -v error -count_packets -show_entries "
                      "stream=codec_type,nb_read_packets,width,height,sample_rate "
                      "-of compact '" +
                      path.string() + "'");
    EXPECT_NE(out.find("codec_type=video|width=64|height=48|nb_read_packets=2500"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("codec_type=audio|sample_rate=8000|nb_read_packets=2500"), std::string::npos)
        << out;
}

// Each chunk goes to the disk in one call. A disk that takes a few bytes at a
// time still gets every chunk whole and in order; one that fails part way
// through a chunk leaves no part of it behind.
TEST_F(AviWriterTest, OneWritePerChunkAndShortOrFailedWritesLeaveWholeChunks)
{
    const std::vector<uint8_t> frame(1001, 0xAB), audio(321, 0x11);
    // Writes the file; answers the writer's calls for its chunks.
    auto write = [&](const fs::path &path, const WritePlan &plan, int *failedChunk) {
        AviFile *avi = AviOpenOutput(path.c_str());
        EXPECT_NE(avi, nullptr);
        if (!avi)
            return 0;
        AviSetVideo(avi, 352, 288, 25.0, "H264");
        AviSetAudio(avi, 1, 8000, 16, 1, 128000);
        int calls = 0;
        {
            const ScopedWritePlan scoped(plan);
            const int results[] = {
                AviWriteFrame(avi, frame.data(), long(frame.size()), true),
                AviWriteAudio(avi, audio.data(), long(audio.size())),
                AviWriteFrame(avi, frame.data(), 10, false),
            };
            calls = scoped.Calls();
            for (int i = 0; i < 3; ++i)
                if (results[i] != 0 && failedChunk && *failedChunk < 0) {
                    *failedChunk = i;
                    EXPECT_EQ(AviGetLastError(), AVI_ERR_WRITE);
                }
        }
        EXPECT_EQ(AviClose(avi), 0);
        return calls;
    };

    EXPECT_EQ(write(dir / "whole.avi", {}, nullptr), 3);
    EXPECT_GT(write(dir / "short.avi", {.bytesPerCall = 7}, nullptr), 3);
    EXPECT_EQ(Slurp(dir / "short.avi"), Slurp(dir / "whole.avi"));

    // Three calls' worth of the second chunk go out, then the disk is full:
    // the file keeps the chunks before and after it, and nothing of it.
    const int firstChunkCalls = (8 + 1001 + 1 + 99) / 100;
    int failed = -1;
    write(dir / "failed.avi", {.bytesPerCall = 100, .failingCall = firstChunkCalls + 4}, &failed);
    ASSERT_EQ(failed, 1);
    const auto b = Slurp(dir / "failed.avi");
    size_t at = 2048;
    for (const auto &[id, length] : {std::pair<const char *, size_t>{"00dc", 1001}, {"00dc", 10}}) {
        SCOPED_TRACE(id);
        ASSERT_LT(at + 8, b.size());
        EXPECT_EQ(Tag(b, at), id);
        EXPECT_EQ(GetLe32(b.data() + at + 4), length);
        at += 8 + length + (length & 1);
    }
    EXPECT_EQ(Tag(b, at), "idx1");
    EXPECT_EQ(b.size(), at + 8 + 2 * 16);
}

TEST_F(AviWriterTest, SizeLimitAndFailuresLeaveAConsistentFile)
{
    EXPECT_EQ(AviOpenOutput((dir / "no/such/folder.avi").c_str()), nullptr);
    EXPECT_EQ(AviGetLastError(), AVI_ERR_OPEN);
    EXPECT_EQ(AviWriteFrame(nullptr, "x", 1, true), -1);
    EXPECT_EQ(AviClose(nullptr), -1);

    const fs::path path = dir / "limit.avi";
    AviFile *avi = AviOpenOutput(path.c_str());
    ASSERT_NE(avi, nullptr);
    AviSetVideo(avi, 16, 16, 25.0, "H264");
    ASSERT_EQ(AviWriteFrame(avi, "abcd", 4, true), 0);
    // A chunk that would pass the size limit is refused, nothing written.
    static const char big[1] = {0};
    EXPECT_EQ(AviWriteFrame(avi, big, long(kAviMaxFileBytes), false), -1);
    EXPECT_EQ(AviGetLastError(), AVI_ERR_SIZE_LIMIT);
    EXPECT_EQ(AviVideoFrames(avi), 1);
    ASSERT_EQ(AviClose(avi), 0);
    const auto b = Slurp(path);
    EXPECT_EQ(GetLe32(b.data() + 4), b.size() - 8);
    EXPECT_EQ(GetLe32(b.data() + 48), 1u);
    EXPECT_EQ(b.size(), 2048u + 12 + 8 + 16);
}

// A conversion that was killed leaves its temporary file; the next one into
// the folder removes it, but not a file a running conversion writes (it is
// locked), nor a link, nor anything not named like a clip being made.
TEST_F(AviWriterTest, TheNextClipRemovesTemporaryFilesNoConversionHolds)
{
    const auto make = [&](const std::string &name) {
        std::ofstream(dir / name) << "bytes of a clip";
        return dir / name;
    };
    const fs::path stale = make("killed.avi.tmpAb3xZ9");
    const fs::path staleUpper = make("KILLED.AVI.tmpQ1w2E3");
    const std::vector<fs::path> kept = {
        make("notes.tmpAb3xZ9"),    // not a clip
        make("killed.avi.tmpAb3x"), // not the writer's name
        make("killed.avi.tmpAb3x-9"),
        make("killed.avi"), // a finished clip
    };
    const fs::path elsewhere = make("target-of-link");
    fs::create_symlink(elsewhere, dir / "link.avi.tmpLnK001");
    // A conversion running in another program holds this one.
    const fs::path held = make("running.avi.tmpR2d2C3");
    const int heldFd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(heldFd, 0);
    ASSERT_EQ(::flock(heldFd, LOCK_EX | LOCK_NB), 0);

    AviFile *clip = AviOpenOutput((dir / "next.avi").c_str());
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleUpper));
    for (const fs::path &path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::is_symlink(dir / "link.avi.tmpLnK001"));
    EXPECT_TRUE(fs::exists(held)) << "a running conversion's file";

    // This clip, while it is written, is held as well.
    fs::path making;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("next.avi.tmp", 0) == 0)
            making = entry.path();
    }
    ASSERT_FALSE(making.empty());
    AviFile *beside = AviOpenOutput((dir / "other.avi").c_str());
    ASSERT_NE(beside, nullptr);
    EXPECT_TRUE(fs::exists(making)) << "removed while it was being written";
    AviDiscard(beside);
    AviDiscard(clip);
    ::close(heldFd);
}
