/*
 * Makes the thumbnails of one preview page away from the UI thread. RunPreviewPass goes through
 * the job's copies of the records. It reuses a stored picture path or asks an IThumbnailMaker for
 * a new one, then posts one CPreviewThumbEvent per record and finally WM_PREVIEW_DONE. The engine
 * maker tries each channel until one opens, shows the first frame and captures it to a temporary
 * BMP. The playing-aware maker first tries to take the picture of the recording that is already
 * playing.
 */
#include "corvane/preview/PreviewPass.h"

#include "corvane/engine/Clipturner.h"
#include "corvane/engine/FirstPicture.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"
#include "uiskin/PostEvent.h"

#include <QFile>
#include <algorithm>
#include <memory>

int CEngineThumbnailMaker::Make(const FileGroupEx &record, const char *plugin, HWND window,
                                QString *path)
{
    const FileGroup &group = record.group;
    // A record with no channels makes no picture.
    if (group.nCount < 1)
        return 1;
    CClipturner player;
    PluginName name{};
    // A null plugin leaves the name all zeros.
    if (plugin)
        qstrncpy(name, plugin, sizeof(name));
    player.SetPluginName(name);
    const HWND windows[1] = {window};
    // The first channel that opens: a recorder leaves an empty file for a
    // camera that is unplugged.
    const int count = std::min(group.nCount, REELFMT_MAX_CHANNELS);
    // If every channel fails, the code of the last attempt is returned; a password code stops the
    // search immediately.
    int result = 1;
    for (int slot = 0; slot < count; ++slot) {
        result = player.OpenFile(&group.szPath[slot], &group.nChannel[slot], windows, 1, 1);
        if (result == 0 || result == CClipturner::kPasswordNeeded)
            break;
    }
    if (result != 0)
        return result;
    player.PlayFirstFrame();
    const QString file = MakeTempFilePath(QStringLiteral("preview"), QStringLiteral(".bmp"));
    OutputDebugStringA((file + "\n").toUtf8().constData());
    const bool captured = !file.isEmpty() && player.Capture(0, &file, 0);
    // The recording is closed before the capture result is checked, so nothing stays open on
    // either path.
    player.CloseFile();
    if (!captured) {
        // The temporary file may exist even when the capture failed, so it is removed before
        // returning failure.
        QFile::remove(file);
        return 1;
    }
    *path = file;
    return 0;
}

int CPlayingAwareThumbnailMaker::Make(const FileGroupEx &record, const char *plugin, HWND window,
                                      QString *path)
{
    if (m_pPlaying) {
        // Waits up to kFirstPictureWaitMs for the playing recording's picture, and stops waiting
        // early when the pass is asked to stop.
        const QString kept = m_pPlaying->Take(record.group, plugin, kFirstPictureWaitMs,
                                              [this] { return m_stopRequested(); });
        if (!kept.isEmpty()) {
            TraceStartupStep("thumbnail of the playing recording kept from its play");
            *path = kept;
            return 0;
        }
    }
    // When no picture could be taken from the play, the record is opened again through the engine.
    return m_engine.Make(record, plugin, window, path);
}

CPreviewThumbEvent::CPreviewThumbEvent(unsigned pass, unsigned list, int record, int cell,
                                       const QString &path, bool newFile)
    : CWndMessageEvent(WM_PREVIEW_THUMB, pass, record), m_nList(list), m_nCell(cell),
      m_strPath(path), m_bNewFile(newFile)
{
}

void RunPreviewPass(const PreviewPassJob &job, IThumbnailMaker &maker,
                    const std::function<bool()> &stopRequested)
{
    for (size_t i = 0; i < job.records.size(); ++i) {
        // The stop test runs before every record, so a stopped pass makes no more pictures and
        // posts no more thumbnails; it still posts the end below.
        if (stopRequested())
            break;
        const FileGroupEx &record = job.records[i];
        const int cell = static_cast<int>(i);
        // A picture path already stored in the record is passed on as it is, and is not marked as
        // a new file.
        QString path = FromLibraryText(record.szThumbPath, sizeof(record.szThumbPath));
        bool newFile = false;
        if (path.isEmpty()) {
            // A record without a matching window gets a null window handle.
            const HWND window = i < job.windows.size() ? job.windows[i] : 0;
            newFile = maker.Make(record, job.plugin, window, &path) == 0;
            // After a failure the path is cleared, so the event reports no picture and the cell
            // shows only its texts.
            if (!newFile)
                path.clear();
        }
        if (job.preview) {
            // The record index is the list index (first + cell), which OnThumbnail uses to find
            // the record in the shared list.
            auto event = std::make_unique<CPreviewThumbEvent>(job.pass, job.list, job.first + cell,
                                                              cell, path, newFile);
            PostEvent(job.preview, std::move(event));
        } else if (newFile) {
            // With no preview to receive it, no one would ever store or delete the new file, so it
            // is deleted here.
            QFile::remove(path);
        }
    }
    // The panel and the preview both receive the end with the pass number, so each can ignore the
    // end of a pass that is not its current one.
    PostWndMessage(job.panel, WM_PREVIEW_DONE, job.pass, 0);
    PostWndMessage(job.preview, WM_PREVIEW_DONE, job.pass, 0);
}
