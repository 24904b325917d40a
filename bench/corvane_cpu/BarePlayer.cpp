// The peer of the program in the CPU benchmark: plays one recording through
// the engine's C interface into bare X11 windows of given sizes, with no
// toolkit around it, then prints the CPU time it used while playing.
//
//   corvane_bare_player <seconds> <width> <height> <file>...
#include "clipturn_api.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
// Counts user and system time of the whole process, so the engine's own threads count too.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed separately and then combined.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s seconds width height file...\n", argv[0]);
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    // At most nine recordings are opened, one window each.
    const int count = std::min(argc - 4, 9);

    // XInitThreads must come before any other Xlib call for Xlib to be usable from more than one
    // thread.
    XInitThreads();
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i) {
        // Tiled two to a row with a 4 px gap: at 320x240, window 3 sits at x 324, y 244.
        const Window w = XCreateSimpleWindow(
            display, RootWindow(display, screen), (i % 2) * (width + 4), (i / 2) * (height + 4),
            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display, w);
        windows.push_back(w);
    }
    // The windows exist on the server before their ids are handed to the engine.
    XSync(display, False);

    CLIPTURN_Initialize();
    std::vector<char[REELFMT_PATH_LEN]> paths(static_cast<size_t>(count));
    std::vector<int> channels(static_cast<size_t>(count));
    std::vector<HWND> handles(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::snprintf(paths[static_cast<size_t>(i)], REELFMT_PATH_LEN, "%s", argv[4 + i]);
        channels[static_cast<size_t>(i)] = i;
        // The X window ids are passed as the engine's window handles.
        handles[static_cast<size_t>(i)] = static_cast<HWND>(windows[static_cast<size_t>(i)]);
    }
    char plugin[48] = {};
    ClipturnPlayer *player = nullptr;
    // CheckFileName fills plugin from the first path, and OpenFile uses that plugin for all
    // channels.
    if (CLIPTURN_CheckFileName(paths[0], plugin) != 0 ||
        CLIPTURN_OpenFile(plugin, paths.data(), channels.data(), handles.data(), count, nullptr, 0,
                          0, &player) != 0 ||
        CLIPTURN_Play(player) != 0) {
        std::fprintf(stderr, "the recording does not play\n");
        CLIPTURN_UnInitialize();
        return 1;
    }
    // The count starts only once playing has begun, so opening the file is left out.
    const double start = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = CpuSeconds() - start;
    CLIPTURN_Stop(player);
    CLIPTURN_CloseFile(player);
    CLIPTURN_UnInitialize();
    XCloseDisplay(display);
    // Only the number goes to stdout, so the caller can read it as the whole output.
    std::printf("%.3f\n", used);
    return 0;
}
