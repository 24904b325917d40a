// The first picture of the recording that plays, kept for its thumbnail, on
// the real engine: only the watched channel hands its pictures over, and the
// file is written by the thread that takes the picture, never by a channel.
#include "corvane/engine/FirstPicture.h"

#include "EngineRecording.h"
#include "PictureCallSpy.h"
#include "PlaybackTestEnv.h"
#include "corvane/engine/Clipturner.h"
#include "corvane/engine/PlaybackLibrary.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FirstPictureCaptureTest, OnlyTheWatchedChannelCopiesAndTheTakerWritesTheFile)
{
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    const TestRecording recording = WriteTestRecording("first", 3, 3);
    const FileGroup &group = recording.record.group;
    for (const int channel : {0, 2}) {
        SCOPED_TRACE(channel);
        const QString reference = TestHome() + QString("/first%1.bmp").arg(channel);
        {
            std::lock_guard<std::mutex> guard(PictureSpyLock());
            PictureSpy() = PictureCalls();
            PictureSpy().firstPictureBmp = reference.toStdString();
        }
        CFirstPicture first; // outlives the player, whose threads call it
        CClipturner player;
        player.SetPluginName(recording.plugin);
        const HWND windows[3] = {};
        ASSERT_EQ(player.OpenFile(group.szPath, group.nChannel, windows, 3, 1), 0);
        first.Watch(player, group, channel);
        ASSERT_TRUE(player.Play());
        const QString kept = first.Take(group, recording.plugin, 60000, [] { return false; });
        player.Stop();
        player.CloseFile();
        first.Reset();

        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(ReadAll(kept) == ReadAll(reference)) << "not the first picture handed over";
        std::lock_guard<std::mutex> guard(PictureSpyLock());
        const PictureCalls &calls = PictureSpy();
        EXPECT_EQ(calls.armed, std::set<int>{channel}) << "other channels copy their pictures";
        EXPECT_EQ(calls.writeThreads, std::vector{std::this_thread::get_id()});
        EXPECT_EQ(calls.callbackThreads.count(std::this_thread::get_id()), 0u);
        QFile::remove(kept);
        QFile::remove(reference);
    }
}

} // namespace
