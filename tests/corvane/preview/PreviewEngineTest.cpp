// The preview's thumbnail pass on the real engine: a recording's first frame
// becomes a BMP in the private temporary folder, and a file that wants a
// password shows the record's texts without a prompt. The recording that
// plays gives its thumbnail from its play.
#include "EngineRecording.h"
#include "PlaybackTestEnv.h"
#include "WaitFor.h"
#include "corvane/engine/Clipturner.h"
#include "corvane/engine/FirstPicture.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/PreviewPass.h"
#include "corvane/preview/WndPreview.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "recwriter/RecWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens every channel of a recording, without windows, and arms the capture
// of its first picture, as the playback view does.
testing::AssertionResult OpenWatched(CClipturner &player, CFirstPicture &first,
                                     const TestRecording &recording)
{
    PluginName name{};
    qstrncpy(name, recording.plugin, sizeof(name));
    player.SetPluginName(name);
    const FileGroup &group = recording.record.group;
    const std::vector<HWND> windows(static_cast<size_t>(group.nCount), 0);
    const int opened =
        player.OpenFile(group.szPath, group.nChannel, windows.data(), group.nCount, 1);
    if (opened != 0)
        return testing::AssertionFailure() << "the recording did not open: " << opened;
    first.Watch(player, group);
    return testing::AssertionSuccess();
}

TEST(PreviewEngineTest, FirstFrameBecomesTheThumbnail)
{
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    std::vector<FileGroupEx> records(2);
    records[0] = WriteTestRecording("preview", 2, 3).record;
    const QString locked = TestHome() + "/preview.locked";
    QFile(locked).open(QIODevice::WriteOnly);
    FileGroup &group = records[1].group;
    std::snprintf(group.szPath[0], sizeof(group.szPath[0]), "%s", locked.toUtf8().constData());
    group.nCount = 1;
    group.stStart = SYSTEMTIME{2026, 5, 1, 4, 9, 0, 0, 0};
    group.nDuration = 4000;

    CDlgPreview preview; // every plug-in may try the files (no plug-in name)
    preview.resize(900, 400);
    preview.show();
    preview.ResetPage();
    preview.SetFileList(&records);
    preview.ShowPage(1);
    ASSERT_TRUE(WaitFor(
        [&preview] {
            QCoreApplication::processEvents();
            return !preview.IsWorkerRunning() && preview.GetButton(CDlgPreview::kNext)->isEnabled();
        },
        std::chrono::seconds(60)));

    const QString thumb = QString::fromUtf8(records[0].szThumbPath);
    EXPECT_EQ(QFileInfo(thumb).absolutePath(), GetPrivateTempFolder());
    const QImage picture(thumb, "BMP");
    EXPECT_EQ(picture.size(), QSize(352, 288));
    EXPECT_EQ(preview.GetCell(0)->GetImagePath(), thumb);
    EXPECT_EQ(preview.GetCell(0)->GetRecordIndex(), 0);

    EXPECT_EQ(records[1].szThumbPath[0], '\0');
    EXPECT_EQ(preview.GetCell(1)->GetRecordIndex(), 1);
    EXPECT_TRUE(preview.GetCell(1)->GetImagePath().endsWith("video_bk_small.bmp"));
    EXPECT_TRUE(preview.GetCell(1)->GetTextLines()[1].endsWith("2026-05-04 09:00:00"));
}

// The thumbnail of the recording that plays is the first picture its play
// showed, the very picture the pass would make by opening it, and the pass
// does not open it again: its files are gone once the play has them open.
TEST(PreviewEngineTest, PlayingRecordingGivesTheThumbnailOfItsPlay)
{
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    const TestRecording playing = WriteTestRecording("playing", 2, 3);
    const FileGroup &group = playing.record.group;
    const auto never = [] { return false; };
    QString opened;
    CEngineThumbnailMaker opening;
    ASSERT_EQ(opening.Make(playing.record, playing.plugin, 0, &opened), 0);
    const QByteArray expected = ReadAll(opened);
    ASSERT_FALSE(expected.isEmpty());

    CFirstPicture first; // outlives the player, whose threads call it
    CClipturner player;
    ASSERT_TRUE(OpenWatched(player, first, playing));
    ASSERT_TRUE(player.Play());
    for (int c = 0; c < group.nCount; ++c)
        ASSERT_TRUE(QFile::rename(group.szPath[c], QString(group.szPath[c]) + ".away"));

    CPlayingAwareThumbnailMaker maker(&first, never);
    QString kept;
    EXPECT_EQ(maker.Make(playing.record, playing.plugin, 0, &kept), 0);
    EXPECT_NE(kept, opened);
    EXPECT_EQ(QFileInfo(kept).absolutePath(), GetPrivateTempFolder());
    EXPECT_TRUE(ReadAll(kept) == expected) << "not the picture the pass makes by opening";
    // Handed over: the pass owns the file now.
    EXPECT_TRUE(first.Take(group, playing.plugin, 0, never).isEmpty());
    player.Stop();
    player.CloseFile();
    first.Reset();
    EXPECT_TRUE(QFile::exists(kept));
    for (int c = 0; c < group.nCount; ++c)
        QFile::rename(QString(group.szPath[c]) + ".away", group.szPath[c]);
    QFile::remove(kept);
    QFile::remove(opened);
}
// A recorder leaves an empty file for a camera that is unplugged: the
// thumbnail is the first picture of the first channel that opens, whether
// the pass opens the recording or takes it from its play.
TEST(PreviewEngineTest, AnEmptyChannelFileGivesTheThumbnailOfTheFirstChannelThatOpens)
{
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    const auto never = [] { return false; };
    for (const recwriter::Format format : recwriter::kAllFormats) {
        const char *extension = recwriter::FormatExtension(format);
        const TestRecording recording = WriteTestRecording(
            recwriter::MakePlan((TestHome() + "/gap-").toStdString() + (extension + 1),
                                {2026, 5, 4, 10, 0, 0}, 2, 4),
            format);
        const FileGroup &group = recording.record.group;
        ASSERT_EQ(group.nCount, 4);
        for (int empty : {0, 2}) {
            SCOPED_TRACE(testing::Message() << extension << ", channel file " << empty << " empty");
            const QString path = QString::fromUtf8(group.szPath[empty]);
            ASSERT_TRUE(QFile::rename(path, path + ".kept"));
            QFile(path).open(QIODevice::WriteOnly);
            // The picture of the first channel that opens, opened alone.
            const int first = empty == 0 ? 1 : 0;
            FileGroupEx alone{};
            alone.group.nCount = 1;
            std::memcpy(alone.group.szPath[0], group.szPath[first], sizeof(group.szPath[0]));
            alone.group.nChannel[0] = group.nChannel[first];
            QString expectedPath;
            CEngineThumbnailMaker opening;
            ASSERT_EQ(opening.Make(alone, recording.plugin, 0, &expectedPath), 0);
            const QByteArray expected = ReadAll(expectedPath);
            ASSERT_FALSE(expected.isEmpty());

            QString opened;
            EXPECT_EQ(opening.Make(recording.record, recording.plugin, 0, &opened), 0);
            EXPECT_TRUE(ReadAll(opened) == expected) << "opened for the thumbnail";

            CFirstPicture firstPicture; // outlives the player, whose threads call it
            CClipturner player;
            ASSERT_TRUE(OpenWatched(player, firstPicture, recording));
            EXPECT_FALSE(player.HasChannel(empty));
            EXPECT_TRUE(player.HasChannel(3));
            ASSERT_TRUE(player.Play());
            const QString kept = firstPicture.Take(group, recording.plugin, 60000, never);
            player.Stop();
            player.CloseFile();
            EXPECT_TRUE(ReadAll(kept) == expected) << "kept from the play";
            for (const QString &file : {expectedPath, opened, kept})
                QFile::remove(file);
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + ".kept", path));
        }
    }
}

// A capture that wrote no file (here the temporary folder is gone) is not
// handed over: the pass opens the recording instead.
TEST(PreviewEngineTest, PlayingRecordingWhoseCaptureWroteNothingGivesNoThumbnail)
{
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    const TestRecording playing = WriteTestRecording("unwritten", 2, 3);
    const FileGroup &group = playing.record.group;
    CFirstPicture first;
    CClipturner player;
    ASSERT_TRUE(OpenWatched(player, first, playing));
    const QString folder = GetPrivateTempFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(player.Play());
    const QString kept = first.Take(group, playing.plugin, 60000, [] { return false; });
    player.Stop();
    player.CloseFile();
    QDir().mkpath(folder);
    EXPECT_TRUE(kept.isEmpty()) << kept.toStdString();
}
} // namespace
