// The engine wrappers on the real engine, with recorder recordings and a test
// plug-in that wants a password for "*.locked" files.
#include "corvane/engine/Clipturner.h"

#include "CommandOutput.h"
#include "EngineRecording.h"
#include "PlaybackTestEnv.h"
#include "WaitFor.h"
#include "corvane/engine/AVConvertor.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgPassword.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Written once for the whole suite and opened by each test through Open.
TestRecording g_rec;

class ClipturnerTest : public ::testing::Test
{
protected:
    // Runs once before the suite: it starts the playback library, writes the "wrap" recording and
    // requires a non-empty plug-in name.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(InitPlaybackLibrary(), 0);
        g_rec = WriteTestRecording("wrap", 3, 4);
        ASSERT_NE(g_rec.plugin[0], '\0');
    }
    // Opens the suite's recording on three channels with null window handles. A return of 0 counts
    // as success.
    bool Open(CClipturner &player)
    {
        player.SetPluginName(g_rec.plugin);
        const HWND windows[3] = {};
        return player.OpenFile(g_rec.record.group.szPath, g_rec.record.group.nChannel, windows, 3,
                               0) == 0;
    }
    // One record file the test plug-in asks a password for.
    static int OpenLocked(CClipturner &player)
    {
        // Creates an empty file with a .locked name and copies its path into a 260-byte slot. It
        // then opens that file on channel 0 with an empty plug-in name and returns the engine's
        // result code unchanged.
        char paths[1][260] = {};
        const QString path = TestHome() + "/secret.locked";
        QFile(path).open(QIODevice::WriteOnly);
        // snprintf bounds the copy to the slot and always terminates it.
        std::snprintf(paths[0], sizeof(paths[0]), "%s", path.toUtf8().constData());
        const int channels[1] = {0};
        const HWND windows[1] = {};
        PluginName none = {};
        player.SetPluginName(none);
        return player.OpenFile(paths, channels, windows, 1, 1);
    }
};

TEST_F(ClipturnerTest, ClosedWrapperCallsNothing)
{
    CClipturner player;
    EXPECT_FALSE(player.Play());
    EXPECT_FALSE(player.Faster());
    EXPECT_EQ(player.GetRate(), 0);
    EXPECT_EQ(player.GetPlayTime(), 0);
    FileInfo info;
    // Fills info with a non-zero byte pattern, so the check below shows that GetFileInfo cleared
    // it.
    std::memset(&info, 0x5A, sizeof(info));
    EXPECT_EQ(player.GetFileInfo(&info), 1);
    EXPECT_EQ(info.nDuration, 0) << "outputs are zeroed first";
    int w = 0, h = 0;
    // With no file open, the size call fails but still sets 352 x 288.
    EXPECT_NE(player.GetVideoSize(0, &w, &h), 0);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
    EXPECT_EQ(player.SetMsgInitDraw(1, 0x1413), 0);
}

TEST_F(ClipturnerTest, RateWrapsAndCarriesOverToTheNextRecording)
{
    CClipturner player;
    ASSERT_TRUE(Open(player));
    // Faster steps the rate from 1 up to 6, and one more step wraps it to 0. Slower mirrors this
    // down to -6 and back to 0.
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(player.Faster());
    EXPECT_EQ(player.GetRate(), 6);
    EXPECT_TRUE(player.Faster());
    EXPECT_EQ(player.GetRate(), 0) << "past 6 returns to normal speed";
    for (int i = 1; i <= 6; ++i)
        player.Slower();
    EXPECT_EQ(player.GetRate(), -6);
    player.Slower();
    EXPECT_EQ(player.GetRate(), 0);

    // A rate set before closing reads 0 while closed and is applied again on the next open.
    ASSERT_TRUE(player.SetRate(3));
    player.CloseFile();
    EXPECT_EQ(player.GetRate(), 0);
    EXPECT_FALSE(player.IsOpen());
    ASSERT_TRUE(Open(player));
    EXPECT_EQ(player.GetRate(), 3);

    FileInfo info{};
    EXPECT_EQ(player.GetFileInfo(&info), 0);
    // The total time equals the duration from GetFileInfo.
    EXPECT_EQ(player.GetTotalTime(), info.nDuration);
    EXPECT_GE(info.nDuration, 3900);
    int w = 0, h = 0;
    EXPECT_EQ(player.GetVideoSize(1, &w, &h), 0);
    EXPECT_EQ(w, 352);
    EXPECT_NE(player.GetVideoSize(12, &w, &h), 0) << "the engine's refusal is passed on";
}

TEST_F(ClipturnerTest, SoundFollowsTheChannel)
{
    CClipturner player;
    ASSERT_TRUE(Open(player));
    ASSERT_TRUE(player.Play());
    // Sound stays off after Play until a channel is chosen. Choosing the same channel again still
    // succeeds.
    EXPECT_TRUE(player.IsSoundOff());
    EXPECT_TRUE(player.PlaySound(1));
    EXPECT_EQ(player.GetSoundChannel(), 1);
    EXPECT_FALSE(player.IsSoundOff());
    EXPECT_TRUE(player.PlaySound(1));
    EXPECT_TRUE(player.PlaySound(2));
    EXPECT_EQ(player.GetSoundChannel(), 2);
    EXPECT_TRUE(player.StopSound());
    EXPECT_TRUE(player.IsSoundOff());
    // Stop resets the sound channel to -1 and leaves the file open.
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.GetSoundChannel(), -1);
    EXPECT_TRUE(player.IsOpen()) << "a stop keeps the handle";
}

TEST_F(ClipturnerTest, CaptureBothWritesJpegThenBmp)
{
    CClipturner player;
    ASSERT_TRUE(Open(player));
    ASSERT_TRUE(player.Play());
    const QString dir = QStringLiteral(CORVANE_BUILD_DIR) + "/test-artifacts/playback";
    QDir().mkpath(dir);
    const QString base = dir + "/capture";
    QFile::remove(base + ".jpg");
    QFile::remove(base + ".bmp");
    // A channel writes nothing until it has shown a picture.
    EXPECT_TRUE(WaitFor([&] {
        // Retries until both files exist. Type 2 writes a .jpg and a .bmp from the same base path.
        return player.Capture(1, &base, 2) && QFile::exists(base + ".jpg") &&
               QFile::exists(base + ".bmp");
    }));
    // ProbeStreams returns key=value stream details, checked here for codec and the 352 x 288
    // size.
    const std::string jpg = ProbeStreams((base + ".jpg").toStdString());
    const std::string bmp = ProbeStreams((base + ".bmp").toStdString());
    EXPECT_NE(jpg.find("codec_name=mjpeg"), std::string::npos) << jpg;
    EXPECT_NE(jpg.find("width=352"), std::string::npos) << jpg;
    EXPECT_NE(jpg.find("height=288"), std::string::npos) << jpg;
    EXPECT_NE(bmp.find("codec_name=bmp"), std::string::npos) << bmp;
    EXPECT_NE(bmp.find("width=352"), std::string::npos) << bmp;

    // A path the engine's buffer cannot hold is refused, not cut.
    const QString tooLong = dir + "/" + QString(300, 'x');
    EXPECT_FALSE(player.Capture(0, &tooLong, 0));
    // The base path has dir.size() + 1 + (255 - dir.size()) = 256 characters, so an added
    // extension cannot fit.
    const QString nearlyFull = dir + "/" + QString(255 - dir.size(), 'y');
    EXPECT_FALSE(player.Capture(0, &nearlyFull, 2)) << "no room for the appended extension";
    // Type 7 is accepted but writes no file.
    EXPECT_TRUE(player.Capture(0, &base, 7)) << "other types write nothing";

    QString osd = QString(300, QChar(0x00E9)); // 2 bytes each in the engine's text
    EXPECT_TRUE(player.ShowOSDText(-1, 0, &osd, 0, 0, 0, 0xFFFFFF));
    char cut[260];
    // 300 two-byte characters take 600 bytes. A 260-byte buffer holds 129 whole characters, 258
    // bytes, because the next one would leave no room for the terminator.
    CutTextToBuffer(osd, cut, sizeof(cut));
    EXPECT_EQ(std::strlen(cut), 258u) << "cut between characters";
}

TEST_F(ClipturnerTest, UnsavedPasswordIsForgottenAfterEveryOpen)
{
    CSetting *settings = CSetting::GetInstance();
    // A stored entry with the password "kept". With saving off, an open must blank the password
    // but keep the entry.
    FilePassword entry{};
    std::strcpy(entry.szPassword, "kept");
    settings->SetFilePassword(entry);
    settings->SetSavePassword(0);
    CClipturner player;
    ASSERT_TRUE(Open(player));
    std::vector<FilePassword> list = settings->GetFilePasswords();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].szPassword[0], '\0');

    // With saving on, the same entry keeps its password across a close and reopen.
    settings->SetFilePassword(entry);
    settings->SetSavePassword(1);
    player.CloseFile();
    ASSERT_TRUE(Open(player));
    list = settings->GetFilePasswords();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].szPassword, "kept");
}

TEST_F(ClipturnerTest, PasswordPromptLoop)
{
    // Saving is on and no password is stored, so opening the locked file must prompt.
    CSetting::GetInstance()->SetSavePassword(1);
    CSetting::GetInstance()->ClearFilePassword();
    int prompts = 0;
    // WhenModal runs this once the prompt opens: it types a password and accepts.
    WhenModal([&](QWidget *modal) {
        auto *prompt = qobject_cast<CDlgPassword *>(modal);
        ASSERT_NE(prompt, nullptr);
        ++prompts;
        prompt->GetEdit()->setText("opensesame");
        prompt->accept();
    });
    CClipturner player;
    // The test plug-in accepts the password and then has nothing to read: 1.
    EXPECT_EQ(OpenLocked(player), 1);
    EXPECT_EQ(prompts, 1);
    EXPECT_FALSE(player.IsOpen());

    // Clearing again forces a second prompt. Closing it counts as a cancel, and the open returns
    // 2.
    CSetting::GetInstance()->ClearFilePassword();
    WhenModal([&](QWidget *modal) {
        ++prompts;
        modal->close();
    });
    EXPECT_EQ(OpenLocked(player), 2) << "a cancelled prompt";
    EXPECT_EQ(prompts, 2);
}

TEST_F(ClipturnerTest, WorkerThreadNeverPrompts)
{
    // On a worker thread the open must return 2 without any dialog and without writing authz.dat.
    CSetting::GetInstance()->SetSavePassword(0);
    CSetting::GetInstance()->ClearFilePassword();
    const QString authz = TestHome() + "/config/player/authz.dat";
    QFile::remove(authz);
    int result = -1;
    std::thread worker([&] {
        CClipturner player;
        result = OpenLocked(player);
    });
    worker.join();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(QFile::exists(authz)) << "no setting is written off the UI thread";
    // Restores password saving for the tests that follow.
    CSetting::GetInstance()->SetSavePassword(1);
}

TEST_F(ClipturnerTest, ConvertorOpensStartsAndRefusesLongPaths)
{
    CAVConvertor convert;
    int widths[REELFMT_MAX_CHANNELS] = {};
    int heights[REELFMT_MAX_CHANNELS] = {};
    ASSERT_EQ(convert.OpenConvert(g_rec.plugin, g_rec.record.group.szPath,
                                  g_rec.record.group.nChannel, 1, 0, 0, widths, heights),
              0);
    EXPECT_TRUE(convert.IsOpen());
    // A 300-letter file name is refused, and StopConvert then returns 1 with nothing started.
    EXPECT_FALSE(convert.StartConvert(0, 1000, TestHome() + "/" + QString(300, 'z'), 0));
    EXPECT_EQ(convert.StopConvert(), 1);
    convert.CloseConvert();
    EXPECT_FALSE(convert.IsOpen());
    // After the close, starting is refused even with a short path.
    EXPECT_FALSE(convert.StartConvertA(0, 1000, "/tmp/x.avi", 0));
}

} // namespace
