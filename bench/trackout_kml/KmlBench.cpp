// KML export (libTrackout) of a 10-minute ".grec" channel against the
// engine's GPS-data separation of the same file: both read the whole file
// through the same plug-in; the export also writes the KML file. Best of
// fifteen runs each, alternating; prints the ratio (the export should stay
// within 1.5 times the separation).
#include "GpsDataSeparation.h"
#include "ReelfmtMgr.h"
#include "recwriter/RecWriter.h"
#include "trackout_api.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

void WaitUntil(const std::atomic<bool> &done)
{
    while (!done)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Records each side handed out in its last run: both must have read the whole file.
std::atomic<long> g_separated{0};
std::atomic<long> g_exported{0};

double Separate(const char *plugin, const std::string &path)
{
    CGPSDataSeparation separation;
    std::atomic<bool> done{false};
    g_separated = 0;
    const auto t0 = Clock::now();
    if (separation.Open(plugin, path.c_str(), 0, nullptr) != 0)
        return -1;
    separation.SetMsgCallBack(
        &done, [](int, int, void *user) { static_cast<std::atomic<bool> *>(user)->store(true); });
    separation.SetFrameCallBack(nullptr,
                                [](int type, const void *, int, uint32_t, uint32_t, void *) {
                                    g_separated += type == 3; // GPS text records only, not audio
                                });
    if (separation.Start() != 0)
        return -1;
    WaitUntil(done);
    separation.Close();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double ExportKml(const char *plugin, const std::string &path, const fs::path &out)
{
    char paths[1][TROUT_PATH_BYTES] = {};
    std::snprintf(paths[0], sizeof(paths[0]), "%s", path.c_str());
    const int channel = 0;
    std::atomic<bool> done{false};
    const auto t0 = Clock::now();
    TrackoutExport *handle = nullptr;
    if (Trackout_OpenFile(plugin, paths, &channel, 1, &handle) != 0)
        return -1;
    char proposed[TROUT_PATH_BYTES] = {};
    std::snprintf(proposed, sizeof(proposed), "%s", (out / "track").c_str());
    Trackout_ExportFile(handle, TROUT_KIND_KML, proposed);
    g_exported = 0;
    Trackout_SetBFrameCallBack(
        handle, nullptr,
        [](int, const GpsStatusRecord *, int, uint32_t, uint32_t, void *) { ++g_exported; });
    Trackout_SetEndCallBack(handle, &done, [](int, void *user) {
        static_cast<std::atomic<bool> *>(user)->store(true);
    });
    if (Trackout_Start(handle, 0, 600000) != 0)
        return -1;
    WaitUntil(done);
    Trackout_CloseFile(handle);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main()
{
    const fs::path root =
        fs::temp_directory_path() / ("corvane-kml-bench-" + std::to_string(getpid()));
    auto plan = recwriter::MakePlan(root, {2026, 5, 14, 9, 0, 0}, 600, 1);
    std::printf("writing a 10-minute channel...\n");
    const auto paths = recwriter::WriteGrecRecording(plan);
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    Trackout_Initialize();
    const char *plugin = "libreelfmt_kzw.so";
    double separation = 1e9, kml = 1e9;
    for (int i = 0; i < 15; ++i) {
        separation = std::min(separation, Separate(plugin, paths[0].string()));
        const fs::path out = root / ("out" + std::to_string(i));
        fs::create_directories(out);
        kml = std::min(kml, ExportKml(plugin, paths[0].string(), out));
    }
    Trackout_UnInitialize();
    fs::remove_all(root);
    const double ratio = kml / separation;
    std::printf("GPS-data separation %.3f s (%ld records), KML export %.3f s (%ld records), "
                "ratio %.2f (%s 1.5)\n",
                separation, g_separated.load(), kml, g_exported.load(), ratio,
                ratio <= 1.5 ? "within" : "OVER");
    return 0;
}
