// The playback view's tools over a fake view: OSD texts, clip marks, the
// capture and the windows the commands show.
#include "corvane/tools/PlaybackTools.h"

#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "ReportTestUtil.h"
#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgConvert.h"
#include "corvane/tools/DlgConvertBatch.h"
#include "corvane/tools/DlgGetPicture.h"
#include "corvane/tools/DlgPrintNotes.h"
#include "corvane/tools/GPSExport.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/OsdTexts.h"
#include "platform/profile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

namespace
{

// One OSD line as last shown: its text and its colour.
struct OsdLine {
    QString text;
    COLORREF colour;
};

// Records what the tools do to the view; the fields are public so each test sets the inputs and
// reads the results.
class FakeView : public IToolsView
{
public:
    bool IsOpen() const override { return open; }
    int GetPlayTimeMs() override { return playMs; }
    void GetMarks(int *pa, int *pb, bool *set) const override
    {
        *pa = a;
        *pb = b;
        *set = aSet;
    }
    void SetMarks(int na, int nb, bool set) override
    {
        a = na;
        b = nb;
        aSet = set;
    }
    int GetClipsAdded() const override { return clipsAdded; }
    void SetClipsAdded(int n) override { clipsAdded = n; }
    const FileGroupEx *GetCurrentRecord() const override { return &record; }
    TerminalInfo GetTerminalInfo() const override { return terminal; }
    int GetSoundChannel() const override { return soundChannel; }
    int GetChannelCount() const override { return record.group.nCount; }
    int GetShownCellCount() const override { return shownCells; }
    void GetVehicleState(int *s, int *unit, int *sector) const override
    {
        *s = speed;
        *unit = speedUnit;
        *sector = direction;
    }
    bool Capture(int channel, const QString &path, int type) override
    {
        // Every call is recorded first, refused ones too, so tests see each channel that was
        // tried.
        captures.push_back({channel, path, type});
        // Only type 2, the report capture, writes files; every other type succeeds without them.
        if (type != 2)
            return true;
        // A channel outside the record fails; the case of sound channel 5 with two channels relies
        // on this.
        if (channel >= GetChannelCount())
            return false;
        // The pair of pictures a report capture leaves.
        WriteReportPictures(QFileInfo(path).path(), {Qt::gray});
        // The pictures are written under the base name roadlens0 and then renamed to the asked
        // path plus ".bmp" and ".jpg", so path is a base without suffix; QFile::rename fails if
        // the target already exists.
        const QString made = QFileInfo(path).path() + "/roadlens0";
        return QFile::rename(made + ".bmp", path + ".bmp") &&
               QFile::rename(made + ".jpg", path + ".jpg");
    }
    void ShowOsdLine(int line, const QString &text, const OsdOption &, COLORREF colour) override
    {
        // Keyed by line, so a later call replaces the text and colour of the same line.
        osd[line] = {text, colour};
    }
    CDlgCtrlBar *GetCtrlBar() const override { return bar; }

    struct CaptureCall {
        int channel;
        QString path;
        int type;
    };
    bool open = true;
    int playMs = 0;
    // -1 means no mark.
    int a = -1, b = -1;
    bool aSet = false;
    int clipsAdded = 0;
    int soundChannel = 0;
    // Four cells by default, so the report takes every channel unless a test shows one cell alone.
    int shownCells = 4;
    int speed = 0, speedUnit = 0, direction = 0;
    FileGroupEx record{};
    TerminalInfo terminal{};
    std::vector<CaptureCall> captures;
    std::map<int, OsdLine> osd;
    CDlgCtrlBar *bar = nullptr;
};

class PlaybackToolsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are made first, because the bar and the tools read them.
        InitSettingsInProgramFolder(m_folders.ProgramFolder());
        // The bar is set up before the tools may add clip marks to it.
        m_bar.OnInitDialog();
        m_view.bar = &m_bar;
        // Two channels, so the convert window should list two rows.
        m_view.record.group.nCount = 2;
        m_view.record.group.stStart = {2026, 5, 0, 14, 10, 0, 0, 0};
        m_view.record.group.nDuration = 60000;
        // Stands in for message boxes: it records each message id and answers with m_answer.
        m_tools.SetMessageSink([this](int id, int) {
            m_messages.push_back(id);
            return m_answer;
        });
        // Makes the dialogs that GetBatchDialog and the other getters return.
        m_tools.CreateChildren();
    }
    // Writes the switch to the ini file, then Init reads the settings again so the switch takes
    // effect.
    void SetOsdSwitch(const char *key, int on)
    {
        WritePrivateProfileStringA("VIDEO", key, on ? "1" : "0",
                                   CSetting::GetIniPath().toUtf8().constData());
        CSetting::GetInstance()->Init({"/opt/corvane/Corvane"});
    }
    void MarkAt(int second)
    {
        // The extra 400 ms lies within the second, so MarkAt(10) plays at 10400 ms and should mark
        // second 10.
        m_view.playMs = second * 1000 + 400;
        m_tools.OnCommand(CPlaybackTools::kCmdClipMark);
    }

    ScopedUserFolders m_folders;
    CDlgCtrlBar m_bar;
    FakeView m_view;
    // Declared after m_view, so the view exists when the tools are built; the tools have no
    // parent.
    CPlaybackTools m_tools{&m_view, nullptr};
    std::vector<int> m_messages;
    int m_answer = IDOK;
};

TEST_F(PlaybackToolsTest, StatusAndAlarmTexts)
{
    // status[0] is ACC, status[1] the brake and status[2] the light bits; 0x5 sets bits 0 and 2,
    // giving Left turn and Reverse, while 0xF sets all four bits.
    struct Case {
        uint8_t acc, brake, lights;
        const char *text;
    } cases[] = {
        {0, 0, 0, "ACC off"},
        {1, 0, 0, "ACC on"},
        {1, 1, 0, "ACC on, Brake"},
        {1, 0, 0x5, "ACC on, Left turn, Reverse"},
        {0, 1, 0xF, "ACC off, Brake, Left turn, Right turn, Reverse, High beam"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        IoStatusInfo io{};
        io.status[0] = c.acc;
        io.status[1] = c.brake;
        io.status[2] = c.lights;
        EXPECT_EQ(StatusOsdText(io), c.text);
    }
    IOName names{};
    std::snprintf(names.szName[0], 20, "Door");
    std::snprintf(names.szName[2], 20, "Panic");
    names.nCount = 3;
    IoStatusInfo io{};
    // Input 8 lies beyond nCount, so it has no name and reads as IN8; inputs 1 and 3 take their
    // names.
    io.status[7] = 0x85; // inputs 1, 3 and 8
    EXPECT_EQ(IoAlarmOsdText(io, names), "Door, Panic, IN8");
    io.status[7] = 0;
    EXPECT_EQ(IoAlarmOsdText(io, names), "");

    TerminalInfo info{};
    // Only slot 3 is filled, then slot 1 is added; the text joins slot 1 and slot 3.
    std::snprintf(info.szText[3], 20, "Meier");
    EXPECT_EQ(DriverOsdText(info), "Meier") << "no separator without slot 1";
    std::snprintf(info.szText[1], 20, "D-17");
    EXPECT_EQ(DriverOsdText(info), "D-17, Meier");
}

TEST_F(PlaybackToolsTest, LinesFollowTheirSwitches)
{
    IoStatusInfo io{};
    io.status[0] = 1;
    io.status[7] = 1;
    SetOsdSwitch("IOALARM", 0);
    SetOsdSwitch("ACC", 1);
    m_tools.ShowIOAlarmOSD(io);
    m_tools.ShowStatusOSD(io);
    EXPECT_EQ(m_view.osd[0].text, "") << "an empty line 0 on every sample while off";
    EXPECT_EQ(m_view.osd[0].colour, RGB(255, 0, 0));
    EXPECT_EQ(m_view.osd[1].text, "ACC on");
    SetOsdSwitch("IOALARM", 1);
    m_tools.ShowIOAlarmOSD(io);
    EXPECT_EQ(m_view.osd[0].text, "IN1");

    std::snprintf(m_view.terminal.szText[2], 20, "ZH 123");
    SetOsdSwitch("LICENSENUM", 1);
    m_tools.ShowPlateOSD();
    EXPECT_EQ(m_view.osd[3].text, "ZH 123");
    // Once the recording is closed, neither the plate nor the driver line is written at all.
    m_view.open = false;
    m_view.osd.clear();
    m_tools.ShowPlateOSD();
    m_tools.ShowDriverOSD();
    EXPECT_TRUE(m_view.osd.empty()) << "nothing while no recording is open";
}

TEST_F(PlaybackToolsTest, ClipMarksMakeOrderedClips)
{
    // The first mark only sets A.
    MarkAt(10);
    EXPECT_TRUE(m_view.aSet);
    EXPECT_EQ(m_view.a, 10);
    // A mark on A's own second makes no clip and keeps A.
    MarkAt(10); // the same second again
    EXPECT_TRUE(m_view.aSet);
    EXPECT_EQ(m_tools.GetBatchDialog()->GetClipCount(), 0);
    // A mark before A closes the clip in order, 4 to 10 seconds; it clears A, counts the clip and
    // puts a mark on the bar.
    MarkAt(4); // backwards
    EXPECT_FALSE(m_view.aSet);
    ASSERT_EQ(m_tools.GetBatchDialog()->GetClipCount(), 1);
    EXPECT_EQ(m_tools.GetBatchDialog()->GetClip(0).nStartSecond, 4);
    EXPECT_EQ(m_tools.GetBatchDialog()->GetClip(0).nEndSecond, 10);
    EXPECT_EQ(m_view.clipsAdded, 1);
    ASSERT_EQ(m_bar.GetClipMarks().size(), 1u);

    // Another recording opened: the list holds more than this one added.
    m_view.clipsAdded = 0;
    m_view.aSet = false;
    // The list holds a clip this view did not add, so the tools should ask before going on.
    m_answer = IDCANCEL;
    MarkAt(20);
    EXPECT_FALSE(m_view.aSet) << "cancel ends the command";
    m_answer = IDOK;
    MarkAt(20);
    // Both marks asked with the same message id, once cancelled and once accepted.
    EXPECT_EQ(m_messages, (std::vector<int>{11068, 11068}));
    // On OK the old list is cleared before the new A is set.
    EXPECT_EQ(m_tools.GetBatchDialog()->GetClipCount(), 0);
    EXPECT_TRUE(m_view.aSet);
}

TEST_F(PlaybackToolsTest, CommandsShowTheirWindowsAndCapture)
{
    // With no clips, the single convert window shows one row per channel of the two.
    m_tools.OnCommand(CPlaybackTools::kCmdConvert);
    EXPECT_TRUE(m_tools.GetConvertDialog()->isVisible());
    EXPECT_EQ(m_tools.GetConvertDialog()->GetChannelList()->topLevelItemCount(), 2);
    m_tools.GetConvertDialog()->hide();
    // Marks at seconds 1 and then 3 make one clip, so the next convert goes to the batch.
    MarkAt(1);
    MarkAt(3);
    m_tools.OnCommand(CPlaybackTools::kCmdConvert);
    EXPECT_TRUE(m_tools.GetBatchDialog()->isVisible()) << "clips go to the batch";
    EXPECT_FALSE(m_tools.GetConvertDialog()->isVisible());
    m_tools.OnCommand(CPlaybackTools::kCmdGpsExport);
    EXPECT_TRUE(m_tools.GetGpsExportDialog()->isVisible());

    // Sound channel 1 is expected to give a suggested name ending "_2".
    m_view.soundChannel = 1;
    m_tools.SetSavePathChooser([](const QString &name) {
        EXPECT_TRUE(name.endsWith("_2.jpg")) << name.toStdString();
        return QString("/tmp/picture.jpg");
    });
    m_tools.OnCommand(CPlaybackTools::kCmdCapture);
    ASSERT_EQ(m_view.captures.size(), 1u);
    EXPECT_EQ(m_view.captures[0].path, "/tmp/picture.jpg");
    // A ".jpg" name is captured as type 1.
    EXPECT_EQ(m_view.captures[0].type, 1);
    m_view.soundChannel = 2; // not a channel of the record
    m_tools.OnCommand(CPlaybackTools::kCmdCapture);
    // The second capture makes no call at all.
    EXPECT_EQ(m_view.captures.size(), 1u);
    EXPECT_FALSE(m_tools.IsConverting());
}

TEST_F(PlaybackToolsTest, CaptureAsksBeforeReplacingAndOpensWhereTheLastOneWent)
{
    QTemporaryDir day;
    for (int i = 0; i < 2; ++i)
        std::snprintf(m_view.record.group.szPath[i], REELFMT_PATH_LEN, "%s/rec_%d.grec",
                      day.path().toUtf8().constData(), i + 1);
    // An older file with the name the dialog will be given.
    WriteTextFile(day.path() + "/shot.jpg", "an older picture");

    // The real dialog: the name typed without its suffix is the existing file's.
    QString folder;
    bool asked = false, stillOpen = false;
    // The real save dialog runs here; the question box handler is registered inside it, before
    // accept(), so it catches the box that accept() raises.
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("shot");
        WhenModal([&](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            asked = box != nullptr;
            if (box)
                box->button(QMessageBox::No)->click();
        });
        static_cast<QDialog *>(dialog)->accept(); // as the dialog's Save button does
        // Read before reject(), so it tells whether No left the dialog open.
        stillOpen = dialog->isVisible();
        dialog->reject();
    });
    m_tools.OnCommand(CPlaybackTools::kCmdCapture);
    EXPECT_EQ(folder, day.path()) << "the recording's folder";
    EXPECT_TRUE(asked) << "shot.jpg is there already";
    EXPECT_TRUE(stillOpen) << "No keeps the dialog";
    EXPECT_TRUE(m_view.captures.empty());
    // The older picture is untouched.
    EXPECT_EQ(ReadWholeFile(day.path() + "/shot.jpg"), "an older picture");

    QTemporaryDir other;
    QStringList proposed;
    // The chooser takes the dialog's place; it records the proposed path and always saves into
    // other.
    m_tools.SetSavePathChooser([&](const QString &path) {
        proposed << path;
        return other.path() + "/mine.jpg";
    });
    // Two captures: the first proposes the recording's folder, the second proposes where the first
    // one went.
    m_tools.OnCommand(CPlaybackTools::kCmdCapture);
    m_tools.OnCommand(CPlaybackTools::kCmdCapture);
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(QFileInfo(proposed[0]).absolutePath(), day.path());
    EXPECT_EQ(QFileInfo(proposed[1]).absolutePath(), other.path()) << "where the last one went";
    ASSERT_EQ(m_view.captures.size(), 2u);
    EXPECT_EQ(m_view.captures[1].path, other.path() + "/mine.jpg");
}

TEST_F(PlaybackToolsTest, CaptureIsWrittenInTheFormatItsNameSays)
{
    const struct {
        const char *name;
        int type; // -1: refused
    } cases[] = {{"/tmp/c1.jpg", 1}, {"/tmp/c2.BMP", 0}, {"/tmp/c3.png", -1}, {"/tmp/c4", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_view.captures.clear();
        m_messages.clear();
        m_tools.SetSavePathChooser([&](const QString &) { return QString(c.name); });
        m_tools.OnCommand(CPlaybackTools::kCmdCapture);
        if (c.type < 0) {
            EXPECT_TRUE(m_view.captures.empty());
            // A refused name gives exactly one message and no capture.
            EXPECT_EQ(m_messages, std::vector<int>{11122}) << "the report's own refusal";
            continue;
        }
        ASSERT_EQ(m_view.captures.size(), 1u);
        EXPECT_EQ(m_view.captures[0].type, c.type);
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(PlaybackToolsTest, ReportSaveOpensWhereTheLastPictureWentElseInTheRecordingsFolder)
{
    QTemporaryDir day, other, third;
    for (int i = 0; i < 2; ++i)
        std::snprintf(m_view.record.group.szPath[i], REELFMT_PATH_LEN, "%s/rec_%d.grec",
                      day.path().toUtf8().constData(), i + 1);
    QStringList proposed;
    // Opens the report, saves its picture under the given folder, closes it.
    const auto saveFromReport = [&](const QString &into) {
        WhenModal([&](QWidget *modal) {
            auto *report = qobject_cast<CDlgGetPicture *>(modal);
            ASSERT_NE(report, nullptr);
            report->SetSavePathChooser([&](const QString &path) {
                proposed << QFileInfo(path).absolutePath();
                return into + "/report.jpg";
            });
            report->GetNotesWindow()->GetSaveButton()->click();
            report->done(0);
        });
        m_tools.OnCommand(CPlaybackTools::kCmdReport);
    };
    // Three saves in turn: the report, then a capture, then the report again.
    saveFromReport(other.path());
    m_tools.SetSavePathChooser([&](const QString &path) {
        proposed << QFileInfo(path).absolutePath();
        return third.path() + "/shot.jpg";
    });
    m_tools.OnCommand(CPlaybackTools::kCmdCapture);
    saveFromReport(other.path());
    // Each proposal is the folder of the save before it, and the first is the recording's folder.
    EXPECT_EQ(proposed, (QStringList{day.path(), other.path(), third.path()}))
        << "the recording's folder, then where the last report or capture went";
    EXPECT_TRUE(QFileInfo::exists(other.path() + "/report.jpg"));
}

TEST_F(PlaybackToolsTest, ReportOfTheShownCellOrOfEveryChannel)
{
    // captured lists the channels tried, in order; pictures counts what the report got.
    struct Case {
        int shownCells, soundChannel;
        std::vector<int> captured; // channels, in order
        int pictures;
    } cases[] = {
        {1, 1, {1}, 1},       // one cell alone: the shown channel
        {1, 5, {5, 0, 1}, 2}, // its capture failed: every channel
        {4, 1, {0, 1}, 2},
    };
    // A speed of 1234 is expected to read "Speed 12.3 km/h" below.
    m_view.speed = 1234;
    for (const Case &c : cases) {
        // Traced as 11, 15 and 41.
        SCOPED_TRACE(c.shownCells * 10 + c.soundChannel);
        m_view.captures.clear();
        m_view.shownCells = c.shownCells;
        m_view.soundChannel = c.soundChannel;
        QStringList pictures;
        QString speed;
        WhenModal([&](QWidget *modal) {
            auto *report = qobject_cast<CDlgGetPicture *>(modal);
            ASSERT_NE(report, nullptr);
            pictures = report->GetPictureFiles();
            speed = report->GetSpeedLabel()->text();
            // Enter must leave the report open, while Escape in the notes window must close it.
            QTest::keyClick(report, Qt::Key_Return);
            EXPECT_TRUE(report->isVisible()) << "Enter does not close the report";
            QTest::keyClick(report->GetNotesWindow(), Qt::Key_Escape);
            if (report->isVisible()) {
                ADD_FAILURE() << "Escape in the notes window closes the report";
                // Closed by hand so the command can return.
                report->done(0);
            }
        });
        m_tools.OnCommand(CPlaybackTools::kCmdReport);
        std::vector<int> channels;
        for (const FakeView::CaptureCall &call : m_view.captures) {
            channels.push_back(call.channel);
            EXPECT_EQ(call.type, 2);
        }
        EXPECT_EQ(channels, c.captured);
        ASSERT_EQ(pictures.size(), c.pictures);
        EXPECT_EQ(speed, "Speed 12.3 km/h");
        // Each picture base is checked on disk after the report has closed.
        for (const QString &base : pictures)
            EXPECT_FALSE(QFileInfo::exists(base + ".bmp")) << "closing removes the captures";
    }
    // With no recording open, the report command captures nothing.
    m_view.open = false;
    m_view.captures.clear();
    m_tools.OnCommand(CPlaybackTools::kCmdReport);
    EXPECT_TRUE(m_view.captures.empty()) << "no report without a recording";
}

} // namespace
