// A cell owner that records what the cells ask for.
#pragma once

#include "corvane/view/VideoCellOwner.h"

#include <string>
#include <vector>

// Implements IVideoCellOwner for tests: queries answer from the public fields, which a test sets
// directly, and every action appends one text line to calls for the test to compare.
class CFakeCellOwner : public IVideoCellOwner
{
public:
    bool open = false;
    bool fullScreen = false;
    // IsMirrored is true only for the channel equal to this value, so the default -1 matches no
    // channel a test passes.
    int mirrored = -1; // channel reported mirrored
    bool allMirrored = false;
    int videoWidth = 0; // 0: the engine reports no size
    int videoHeight = 0;
    FileGroupEx record{};
    // GetCurrentRecord hands out &record only while this is set, and nullptr otherwise.
    bool hasRecord = false;
    std::vector<std::string> calls;

    bool IsOpen() const override { return open; }
    bool GetChannelVideoSize(int, int *w, int *h) override
    {
        *w = videoWidth;
        *h = videoHeight;
        // The out-parameters are written even when this returns false; a size counts only while
        // open with a positive width, and the height is not checked.
        return open && videoWidth > 0;
    }
    void SetZoom(int c, int x, int y, int p) override { Log("zoom", c, x, y, p); }
    void SetOffsetStart(int c, int on, int x, int y) override { Log("start", c, on, x, y); }
    void SetOffsetEnd(int c, int x, int y) override { Log("end", c, x, y); }
    bool IsFullScreen() const override { return fullScreen; }
    bool IsMirrored(int channel) const override { return channel == mirrored; }
    bool AreAllMirrored() const override { return allMirrored; }
    const FileGroupEx *GetCurrentRecord() const override { return hasRecord ? &record : nullptr; }
    QImage GetVideoBackground() const override { return QImage(); }
    void SelectCell(int n) override { Log("select", n); }
    void OnCellDblClk(int n) override { Log("dblclk", n); }
    void ToggleMirror(int n) override { Log("mirror", n); }
    void ToggleMirrorAll() override { Log("mirrorall"); }
    void RedrawPictures() override { Log("redraw"); }
    void RefitCells() override { Log("refit"); }
    void SetLayout1() override { Log("layout1"); }
    void SetLayout4() override { Log("layout4"); }
    void SetLayout9() override { Log("layout9"); }
    void ShowConfigDialog() override { Log("config"); }
    void ToggleFullScreen() override { Log("fullscreen"); }
    void NotifyLayoutChanged() override { Log("layoutchanged"); }
    void PostDeleteChannelFile(int command) override { Log("delete", command); }
    void PostCopyChannelFile(int command) override { Log("copy", command); }

private:
    // Builds the name followed by each argument through std::to_string, each after one space, so
    // Log("zoom", 2, 500, 500, 400) gives "zoom 2 500 500 400". Every argument must be a type
    // std::to_string accepts.
    template <typename... Args> void Log(const char *name, Args... args)
    {
        std::string text = name;
        ((text += " " + std::to_string(args)), ...);
        calls.push_back(text);
    }
};
