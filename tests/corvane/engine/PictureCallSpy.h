// What the program's wrappers ask of the engine's picture callbacks and BMP
// writes. The live engine tests link with the linker's --wrap of these names:
// every call is passed on to the engine; a picture callback is relayed so the
// test sees which channels hand pictures over and on which threads, and each
// BMP write notes its thread.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

constexpr int kEveryChannel = -1;

struct PictureCalls {
    // Channels a picture callback was set on (kEveryChannel for the call
    // that sets it on all of them).
    std::set<int> armed;
    std::set<std::thread::id> callbackThreads;
    std::vector<std::thread::id> writeThreads;
    // The planes of the first picture the callback was handed, written
    // here as BMP (empty: none is asked for).
    std::string firstPictureBmp;
};

// Reset and read under PictureSpyLock by the tests; the relays take it.
PictureCalls &PictureSpy();
std::mutex &PictureSpyLock();
