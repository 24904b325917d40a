// The thumbnail pass of one preview page. The UI thread prepares it (copies
// of the page's records, the cells' picture windows, a pass number and a list
// number); any worker runs it; each thumbnail comes back to the preview as a
// queued CPreviewThumbEvent, and the end as WM_PREVIEW_DONE with the pass
// number, so only the UI thread touches the record list and the cells.
#pragma once

#include "clipturn_api.h"
#include "platform/wintypes.h"
#include "uiskin/WndMessageEvent.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QObject;

// Makes the thumbnail picture of a record.
class IThumbnailMaker
{
public:
    virtual ~IThumbnailMaker() = default;
    // Opens the record's first channel that opens into window, shows its first frame
    // and captures it as BMP to a new temporary file: 0 with *path set, else
    // the engine's code (2: the file wants a password), and no file.
    virtual int Make(const FileGroupEx &record, const char *plugin, HWND window, QString *path) = 0;
};

// The maker on the playback engine. It shows no password prompt (it runs on
// a worker thread).
class CEngineThumbnailMaker : public IThumbnailMaker
{
public:
    int Make(const FileGroupEx &record, const char *plugin, HWND window, QString *path) override;
};

class CFirstPicture;

// The maker on the playback engine that takes the picture of the recording
// that plays from what its play already showed, instead of opening it again.
class CPlayingAwareThumbnailMaker : public IThumbnailMaker
{
public:
    // How long a pass waits for the playing recording's first picture.
    static constexpr int kFirstPictureWaitMs = 3000;

    CPlayingAwareThumbnailMaker(CFirstPicture *playing, std::function<bool()> stopRequested)
        : m_pPlaying(playing), m_stopRequested(std::move(stopRequested))
    {
    }
    int Make(const FileGroupEx &record, const char *plugin, HWND window, QString *path) override;

private:
    CFirstPicture *m_pPlaying;
    std::function<bool()> m_stopRequested;
    CEngineThumbnailMaker m_engine;
};

struct PreviewPassJob {
    unsigned pass = 0;
    unsigned list = 0;
    int first = 0;                    // list index of records[0]
    std::vector<FileGroupEx> records; // copies of the page's records
    std::vector<HWND> windows;        // picture window of each record's cell
    PluginName plugin{};
    // Receivers; both outlive the pass (their owners stop it before they go).
    QObject *preview = nullptr; // thumbnails and the end
    QObject *panel = nullptr;   // the end
};

// One thumbnail of a pass: wParam the pass number, lParam the record index.
class CPreviewThumbEvent : public CWndMessageEvent
{
public:
    CPreviewThumbEvent(unsigned pass, unsigned list, int record, int cell, const QString &path,
                       bool newFile);

    unsigned Pass() const { return static_cast<unsigned>(WParam()); }
    unsigned List() const { return m_nList; }
    int Record() const { return static_cast<int>(LParam()); }
    int Cell() const { return m_nCell; }
    // Empty when no picture could be made (the cell shows the texts only).
    const QString &Path() const { return m_strPath; }
    // The pass wrote the file (it was not a stored picture).
    bool IsNewFile() const { return m_bNewFile; }

private:
    unsigned m_nList;
    int m_nCell;
    QString m_strPath;
    bool m_bNewFile;
};

// Runs the pass. stopRequested is asked before the first record and after
// each; the end is posted whether or not the pass was stopped.
void RunPreviewPass(const PreviewPassJob &job, IThumbnailMaker &maker,
                    const std::function<bool()> &stopRequested);
