// The recording writer's block rows read off an X screen: the stamps and
// channels of the pictures that the viewable windows show now. The X11 types
// stay in the .cpp (their macros clash with Qt's names), which is compiled
// as a unit of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ShownBlockRow {
    int64_t stamp = 0;
    int channel = 0;
    // The window's place on the screen (which cell).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // False: the window's block rows did not read (a broken picture, or no
    // picture yet); stamp and channel are then 0.
    bool readable = true;
};

class ScreenBlockRows
{
public:
    struct Options {
        // The recorded picture's size: a window is read as a picture of
        // this size, scaled (nearest pixel) to it.
        int pictureWidth = 0;
        int pictureHeight = 0;
        // Smaller windows (thumbnails, buttons) are not read.
        int minWidth = 128;
        int minHeight = 72;
        // Leaves out windows as wide as the screen (a main window).
        bool skipScreenWide = false;
        // The window tree is walked on every n-th read only; between, the
        // windows found last are read, so that a read is quick.
        unsigned walkEvery = 1;
    };

    ScreenBlockRows(const std::string &display, const Options &options);
    ~ScreenBlockRows();
    ScreenBlockRows(const ScreenBlockRows &) = delete;
    ScreenBlockRows &operator=(const ScreenBlockRows &) = delete;

    bool Ready() const;
    // One entry per window that shows a readable block row.
    std::vector<ShownBlockRow> Read();
    // One entry per window of the size read, readable or not.
    std::vector<ShownBlockRow> ReadAll();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
