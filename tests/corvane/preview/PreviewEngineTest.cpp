// The preview's thumbnail pass on the real engine: a recording's first frame
// becomes a BMP in the private temporary folder, and a file that wants a
// password shows the record's texts without a prompt.
#include "EngineRecording.h"
#include "PlaybackTestEnv.h"
#include "WaitFor.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/WndPreview.h"
#include "corvane/widgets/KvxVantorButton.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{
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
} // namespace
