// Paused seeks of a four-channel recording (704x576, textured, about
// 2 Mbit/s, key frames every 4 s, with sound) in each of the three formats,
// against FFmpeg decoding the same pictures of one channel and mpv's exact
// seek on one channel, measured in the same run.
//
//   clipturn_seek_bench [rounds, default 7] [work folder]
//
// The engine: `CMulPlay::SetPlayTime` on the open, playing and paused
// recording, from a place in another key-frame interval (so that nothing
// decoded before helps), until the seek thread has made it, with the
// target's picture shown in every channel. FFmpeg: libavcodec with one thread decoding channel 0's
// pictures from the key frame at or before the target up to the target, in
// this process. mpv (when installed): `--hr-seek=yes` seeks of channel 0's
// stream, paused, through its IPC socket, from the seek command to its
// "playback-restart" event. Rounds of the three alternate; medians and
// maxima are printed, and the engine's median against each peer's.
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "recwriter/RecWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{

// All six targets lie before 4 s, inside the first key-frame interval the plan sets (100 pictures
// at 25 fps). The nearer a target is to 4 s, the more pictures must be decoded after the key
// frame: 100 ms is picture 2, and 3900 ms is picture 97.
constexpr int kTargetsMs[] = {100, 1000, 2000, 3000, 3500, 3900};
// Where each round starts from: another key-frame interval.
constexpr int kAwayMs = 6000;
// Written into the plan, and used to turn a target in milliseconds into a picture index, for
// example 3500 * 25 / 1000 = 87.
constexpr int kFps = 25;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One table column's samples, one per round. Median picks index size/2 of the sorted copy, so 7
// rounds give the 4th. An empty column, such as mpv when it did not run, reads 0 for both figures.
struct Figures {
    std::vector<double> ms;
    double Median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Owns a copy of the coded bytes, so the pictures stay usable after the reader is closed.
struct Packet {
    std::vector<uint8_t> data;
    bool key = false;
};

// Channel 0's pictures as the reader gives them.
std::vector<Packet> ReadPictures(const char *plugin, const fs::path &file)
{
    std::vector<Packet> out;
    int result = 1;
    auto reader =
        CReelfmtMgr::GetInstance()->OpenFile(plugin, file.c_str(), 0, nullptr, 0, 0, &result);
    if (!reader)
        return out;
    // Reading starts from the beginning of the file, so the index of each kept packet is its
    // picture number.
    reader->SeekBegin();
    FileFrame a{}, b{};
    while (reader->ReadFrame(&a, &b) == 0) {
        // Only the first frame of each read is looked at. Sound and empty frames are dropped, so
        // the packet indices stay picture numbers.
        if ((a.dwType == REELFMT_FRAME_VIDEO_KEY || a.dwType == REELFMT_FRAME_VIDEO_DELTA) &&
            a.dwLength > 0 && a.pData)
            out.push_back({std::vector<uint8_t>(a.pData, a.pData + a.dwLength),
                           a.dwType == REELFMT_FRAME_VIDEO_KEY});
        // Cleared between reads so that any field the next read does not set shows as zero, not as
        // the previous frame's value.
        std::memset(&a, 0, sizeof a);
        std::memset(&b, 0, sizeof b);
    }
    reader->Close();
    return out;
}

// FFmpeg with one thread: the pictures from the key frame at or before the
// target's picture up to it.
double FfmpegDecodeMs(const std::vector<Packet> &pictures, int target)
{
    // The target is clamped to the last picture, then the search walks back to the nearest key
    // frame, stopping at 0. For target 87 with a key frame at 0, pictures 0 through 87 (88
    // packets) are decoded.
    int key = std::min(target, int(pictures.size()) - 1);
    while (key > 0 && !pictures[size_t(key)].key)
        --key;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    // Runs on one thread, to match the engine's single decoding thread in the comparison.
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // The clock starts after the codec is opened, so only decoding is counted, not decoder set-up.
    const auto start = Clock::now();
    for (int i = key; i <= target && i < int(pictures.size()); ++i) {
        // The bytes are copied into a newly allocated packet, because libavcodec expects zeroed
        // padding after the data, which the vector does not provide.
        av_new_packet(packet, int(pictures[size_t(i)].data.size()));
        std::memcpy(packet->data, pictures[size_t(i)].data.data(), pictures[size_t(i)].data.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        // Every frame ready after each packet is drained and discarded; only the decoding time
        // matters here.
        while (avcodec_receive_frame(context, frame) == 0)
            av_frame_unref(frame);
    }
    const double ms = MsSince(start);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return ms;
}

// mpv on channel 0's stream (Matroska), paused, driven through its IPC
// socket.
class Mpv
{
public:
    // A stale socket file is removed first so that Connect cannot reach an old server. The parent
    // then tries to connect every 50 ms, up to 100 times (about 5 s). If mpv never answers, Ready
    // stays false.
    Mpv(const fs::path &mkv, const fs::path &socket) : m_socket(socket)
    {
        fs::remove(socket);
        m_pid = fork();
        if (m_pid == 0) {
            // mpv's own output is silenced so it does not mix into the benchmark table.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string ipc = "--input-ipc-server=" + socket.string();
            execlp("mpv", "mpv", "--no-config", "--vo=null", "--ao=null", "--pause",
                   "--hr-seek=yes", "--idle=no", "--keep-open=yes", ipc.c_str(), mkv.c_str(),
                   static_cast<char *>(nullptr));
            // Reached only if exec fails; the child then exits at once instead of running on as a
            // copy of the benchmark.
            _exit(127);
        }
        for (int i = 0; i < 100 && m_fd < 0; ++i) {
            std::this_thread::sleep_for(50ms);
            Connect();
        }
    }
    // The socket is closed before mpv is terminated, and waitpid reaps the child so it is not left
    // as a zombie.
    ~Mpv()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Ready() const { return m_fd >= 0; }

    // An exact seek to seconds; its time until mpv shows the picture there.
    std::optional<double> Seek(double seconds)
    {
        // Cleared so that text from an earlier seek cannot satisfy this seek's search.
        m_buffer.clear();
        char command[128];
        std::snprintf(command, sizeof command, "{\"command\":[\"seek\",%.3f,\"absolute+exact\"]}\n",
                      seconds);
        const auto start = Clock::now();
        if (write(m_fd, command, std::strlen(command)) < 0)
            return std::nullopt;
        // Waits for up to 10 s, polling in 100 ms steps. The time returned includes writing the
        // command. A write error, a closed socket or the timeout each give nullopt.
        while (MsSince(start) < 10000) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, size_t(n));
            // The whole accumulated buffer is searched, so an event split across two reads is
            // still found.
            if (m_buffer.find("\"playback-restart\"") != std::string::npos)
                return MsSince(start);
        }
        return std::nullopt;
    }

private:
    // Makes a single attempt; on failure the descriptor is closed and m_fd stays -1.
    void Connect()
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_socket.c_str());
        if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            m_fd = fd;
        else
            close(fd);
    }

    // Kept so that each retry of Connect uses the same socket path.
    fs::path m_socket;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_buffer;
};

// Pairs the writer's format with the reader plug-in. The name serves both as the work subfolder
// and as the printed label.
struct FormatCase {
    recwriter::Format format;
    const char *name;
    const char *plugin;
};

// Opens the files, starts play, waits up to 30 s for each channel's first picture, then pauses.
// Seeks are therefore made on a paused recording that already shows pictures. A timed-out wait
// still returns the player.
std::unique_ptr<CMulPlay> OpenPlaying(const char *plugin, const recwriter::PathList &files)
{
    std::vector<std::array<char, MAX_PATH>> paths(files.size());
    std::vector<int> numbers(files.size());
    std::vector<HWND> windows(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        std::snprintf(paths[i].data(), MAX_PATH, "%s", files[i].c_str());
        numbers[i] = int(i);
    }
    auto player = std::make_unique<CMulPlay>();
    if (player->Open(plugin, reinterpret_cast<const char(*)[MAX_PATH]>(paths.data()),
                     numbers.data(), windows.data(), int(files.size()), nullptr, 0, 0) != 0)
        return nullptr;
    player->Play();
    const auto start = Clock::now();
    while (player->IsAwaitingFirstPictures() && MsSince(start) < 30000)
        std::this_thread::sleep_for(10ms);
    player->Pause(1);
    return player;
}

} // namespace

int main(int argc, char **argv)
{
    // At least one round, so Median and Max always have samples for the engine and FFmpeg columns.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const fs::path work =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "clipturn_seek_bench";
    fs::create_directories(work);
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    // mpv is looked up through the shell. Without it, the mpv column stays empty and its ratio
    // prints 0.
    const bool haveMpv = std::system("command -v mpv >/dev/null 2>&1") == 0;
    const FormatCase formats[] = {{recwriter::Format::Grec, ".grec", "libreelfmt_kzw.so"},
                                  {recwriter::Format::H264, ".h264", "libreelfmt_vrel.so"},
                                  {recwriter::Format::Svr, ".svr", "libreelfmt_zosk.so"}};
    std::printf("paused seeks, 4 channels 704x576 textured 2 Mbit/s, %d fps, key frames every 4 s, "
                "G.711 sound; %d rounds; ms median / max\n",
                kFps, rounds);
    for (const FormatCase &f : formats) {
        // An 8-second, four-channel recording: key frames at 0 and 4 s, so kAwayMs (6000) falls in
        // the second interval.
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(work / f.name, {2026, 3, 7, 9, 0, 0}, 8, 4);
        plan.width = 704;
        plan.height = 576;
        plan.fps = kFps;
        plan.keyInterval = 4 * kFps;
        plan.picture = recwriter::PictureKind::Textured;
        plan.videoKbps = 2000;
        plan.audio = recwriter::AudioKind::G711Mu;
        fs::remove_all(plan.root);
        const recwriter::PathList files = recwriter::WriteRecording(f.format, plan);
        // Separate four-channel and one-channel players, so that the cost of the extra channels
        // shows as the gap between the two engine columns.
        auto player = files.empty() ? nullptr : OpenPlaying(f.plugin, files);
        auto single = files.empty() ? nullptr : OpenPlaying(f.plugin, {files[0]});
        // Channel 0's pictures are read once and shared by the FFmpeg timing and the mpv stream.
        const std::vector<Packet> pictures = ReadPictures(f.plugin, files.empty() ? "" : files[0]);
        if (!player || !single || pictures.empty()) {
            std::printf("%s: the recording could not be written or opened\n", f.name);
            continue;
        }
        std::optional<Mpv> mpv;
        if (haveMpv) {
            const fs::path raw = work / "channel0.h264", mkv = work / "channel0.mkv";
            {
                std::ofstream out(raw, std::ios::binary);
                for (const Packet &p : pictures)
                    out.write(reinterpret_cast<const char *>(p.data.data()),
                              std::streamsize(p.data.size()));
            }
            // The raw stream is wrapped in Matroska with the frame rate set, giving mpv timestamps
            // to make exact seeks against.
            const std::string mux = "ffmpeg -v error -y -f h264 -framerate " +
                                    std::to_string(kFps) + " -i '" + raw.string() + "' -c copy '" +
                                    mkv.string() + "'";
            if (std::system(mux.c_str()) == 0)
                mpv.emplace(mkv, work / "mpv.socket");
            if (mpv && !mpv->Ready())
                mpv.reset();
        }
        std::printf("%s%s\n", f.name, mpv ? "" : " (mpv not run)");
        std::printf("  target    engine (4 ch)    engine (1 ch)    FFmpeg (1 ch)    mpv (1 ch)     "
                    "engine/FFmpeg  engine/mpv\n");
        for (int targetMs : kTargetsMs) {
            Figures engine, engine1, ffmpeg, player1;
            // The picture index FFmpeg decodes up to; 1000 ms becomes 25.
            const int target = targetMs * kFps / 1000;
            for (int round = 0; round < rounds; ++round) {
                // Each timed seek is preceded by an untimed seek to 6 s, so the timed one starts
                // from another key-frame interval.
                player->SetPlayTime(kAwayMs);
                player->WaitForSeeks();
                auto start = Clock::now();
                player->SetPlayTime(targetMs);
                player->WaitForSeeks();
                engine.ms.push_back(MsSince(start));
                single->SetPlayTime(kAwayMs);
                single->WaitForSeeks();
                start = Clock::now();
                single->SetPlayTime(targetMs);
                single->WaitForSeeks();
                engine1.ms.push_back(MsSince(start));
                // A fresh decoder each round, so no picture decoded in an earlier round can help.
                ffmpeg.ms.push_back(FfmpegDecodeMs(pictures, target));
                if (mpv) {
                    // The result of the move-away seek is not used. A target seek that times out
                    // adds no sample.
                    mpv->Seek(kAwayMs / 1000.0);
                    if (auto ms = mpv->Seek(targetMs / 1000.0))
                        player1.ms.push_back(*ms);
                }
            }
            std::printf(
                "  %4d ms  %5.1f / %5.1f    %5.1f / %5.1f    %5.1f / %5.1f    %5.1f / %5.1f   "
                "%6.2f        %6.2f\n",
                targetMs, engine.Median(), engine.Max(), engine1.Median(), engine1.Max(),
                ffmpeg.Median(), ffmpeg.Max(), player1.Median(), player1.Max(),
                engine.Median() / ffmpeg.Median(),
                player1.ms.empty() ? 0.0 : engine.Median() / player1.Median());
        }
        // Both players are stopped and closed before the next format's recording is written.
        player->Stop();
        player->CloseAll();
        single->Stop();
        single->CloseAll();
    }
    return 0;
}
