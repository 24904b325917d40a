// The record menu and its channel-file commands on temporary files: which
// files go, which channels stay, how both lists change, and that every
// channel of a large recording gets a command of its own.
#include "corvane/preview/RecordCommands.h"

#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "ScreenshotFile.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/Language.h"
#include "corvane/preview/RecordMenu.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "uiskin/GlobalFont.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Stands in for the host of the commands: it hands out its two lists, counts the calls that stop,
// close and filter, and records every question, report and proposed copy name.
class FakeHost : public IRecordCommandHost
{
public:
    std::vector<FileGroupEx> &GetPlaybackList() override { return playback; }
    // Applies the change to the shown list at once, with no filtering.
    void ChangeShownList(const std::function<void(std::vector<FileGroupEx> &)> &change) override
    {
        change(shown);
    }
    void FilterAgain() override { ++filtered; }
    void StopPlayback() override { ++stopped; }
    void CloseRemovedRecording() override { ++closed; }
    // Files the test pretends playback holds open.
    QStringList GetFilesHeldOpen() override { return heldOpen; }
    bool Confirm(const QString &text) override
    {
        // The question is stored and the preset answer is returned, so a test can cancel by
        // setting answer to false.
        question = text;
        return answer;
    }
    void Report(const QString &text) override { reports << text; }
    QString AskCopyTarget(const QString &proposedName) override
    {
        proposed = proposedName;
        // An empty copyTarget stands for a cancelled save dialog.
        return copyTarget;
    }
    QByteArray GetPluginName() override { return plugin; }

    std::vector<FileGroupEx> playback;
    std::vector<FileGroupEx> shown;
    QStringList heldOpen;
    bool answer = true;
    QString question;
    QStringList reports;
    QString proposed;
    QString copyTarget;
    QByteArray plugin;
    int filtered = 0;
    int stopped = 0;
    int closed = 0;
};

class RecordCommandsTest : public ::testing::Test
{
protected:
    // The settings live in the test's program folder, and the language is dropped after each test
    // so that the next one loads its own.
    void SetUp() override { InitSettingsInProgramFolder(folders.ProgramFolder()); }
    void TearDown() override { CLanguage::DestroyInstance(); }

    // A file in the test folder; missing ones are named but not written.
    QString File(const QString &name, bool write = true)
    {
        // With write false the path is only named; it is missing on disk until a test writes it.
        const QString path = folders.Root() + "/rec/" + name;
        QDir().mkpath(folders.Root() + "/rec");
        if (write) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return path;
    }
    // Its thumbnail is named in the test folder (not written).
    FileGroupEx Record(const QStringList &paths, int minute = 0)
    {
        FileGroupEx record{};
        FileGroup &group = record.group;
        // Channel i is stored with number i, and the thumbnail path is named by the minute; minute
        // 2 gives "<root>/thumb2.bmp", so records of different minutes never share one.
        group.nCount = static_cast<int>(paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            std::snprintf(group.szPath[i], sizeof(group.szPath[i]), "%s",
                          paths[i].toUtf8().constData());
            group.nChannel[i] = i;
        }
        group.stStart = SYSTEMTIME{2026, 12, 1, 14, 9, static_cast<WORD>(minute), 0, 0};
        std::snprintf(record.szThumbPath, sizeof(record.szThumbPath), "%s/thumb%d.bmp",
                      folders.Root().toUtf8().constData(), minute);
        return record;
    }
    // The record at index 1 of the playback list; the shown list holds the
    // same recordings in another order with one more.
    void Load(const FileGroupEx &record)
    {
        // Playback holds the recordings of minutes 1, record and 3; the shown list holds 3, an
        // extra one at minute 4, record and 1. So the record under test is at playback index 1 and
        // shown index 2.
        host.playback = {Record({File("p0")}, 1), record, Record({File("p2")}, 3)};
        host.shown = {host.playback[2], Record({File("x")}, 4), record, host.playback[0]};
        // The current record is chosen by its playback index.
        ASSERT_TRUE(commands.SetCurrentRecord(1));
    }
    // Report lines "<path> <text>" with this text.
    int Lines(const QString &report, int id) const
    {
        int n = 0;
        // section(' ', 1) takes everything after the first space, so the line "rec/a.grec <text>"
        // counts when the text matches; empty lines are skipped.
        for (const QString &line : report.split('\n', Qt::SkipEmptyParts))
            n += line.section(' ', 1) == LangText(id);
        return n;
    }

    ScopedUserFolders folders;
    FakeHost host;
    CRecordCommands commands{host};
};

TEST_F(RecordCommandsTest, OneFileHoldingEveryChannel)
{
    // A single file holds all four channels of the recording.
    const QString a = File("all.grec");
    Load(Record({a, a, a, a}, 2));
    commands.DeleteChannelFile(1);
    EXPECT_EQ(host.stopped, 1);
    EXPECT_FALSE(QFileInfo::exists(a));
    ASSERT_EQ(host.reports.size(), 1);
    // The report has one deleted line per channel that named the file, four here, even though only
    // one file went.
    EXPECT_EQ(Lines(host.reports[0], 20601), 4);
    // No channel left: the recording leaves both lists, the others stay.
    ASSERT_EQ(host.playback.size(), 2u);
    EXPECT_EQ(host.shown.size(), 3u);
    EXPECT_EQ(CRecordCommands::FindRecording(host.shown, Record({a, a, a, a}, 2).group), -1);
    EXPECT_EQ(host.filtered, 1);
}

// Each case lists the channel files, the position to delete (-1 for delete-all), the files held
// open, the channels that must be left, and the expected deleted and kept report lines. "A B B,
// channel 2" deletes B, which channel 3 also names, so two lines are deleted and only A is left.
TEST_F(RecordCommandsTest, DeletedFileCountsWhereverItRecurs)
{
    struct Case {
        const char *name;
        QStringList channels; // file names; "-" prefix: missing on disk
        int position;         // -1: delete all
        QStringList heldOpen;
        QStringList left; // channels left, in order
        int deletedLines, keptLines;
    } cases[] = {
        {"A B B, channel 2", {"A", "B", "B"}, 1, {}, {"A"}, 2, 0},
        {"A B A, channel 1", {"A", "B", "A"}, 0, {}, {"B"}, 2, 0},
        {"all, second missing", {"A", "-B", "C"}, -1, {}, {"-B"}, 2, 1},
        {"all, A B A", {"A", "B", "A"}, -1, {}, {}, 3, 0},
        {"all while playing", {"A", "B"}, -1, {"A", "B"}, {"A", "B"}, 0, 2},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A prefix per case keeps its files apart from those of earlier cases.
        const QString prefix = QString::number(++n) + "_";
        auto path = [&](QString name) {
            const bool missing = name.startsWith('-');
            return File(prefix + name.remove('-'), !missing);
        };
        QStringList paths;
        for (const QString &name : c.channels)
            paths << path(name);
        // commands holds a reference to host, so the host is reset by assignment and the reference
        // stays valid.
        host = FakeHost();
        for (const QString &name : c.heldOpen)
            host.heldOpen << path(name);
        const FileGroupEx record = Record(paths, 2);
        Load(record);
        // In "all, second missing" the missing B cannot be deleted, so it is reported as kept and
        // stays as a channel.
        if (c.position < 0)
            commands.DeleteAllChannelFiles();
        else
            commands.DeleteChannelFile(c.position);

        // Deleting a single channel stops playback first, delete-all does not.
        EXPECT_EQ(host.stopped, c.position < 0 ? 0 : 1) << "delete-all does not stop playback";
        ASSERT_EQ(host.reports.size(), 1);
        EXPECT_EQ(Lines(host.reports[0], 20601), c.deletedLines) << host.reports[0].toStdString();
        EXPECT_EQ(Lines(host.reports[0], 20602), c.keptLines);
        for (const QString &held : host.heldOpen)
            EXPECT_TRUE(QFileInfo::exists(held)) << held.toStdString();
        // No channel left: the recording leaves both lists, and the counts drop by one.
        if (c.left.isEmpty()) {
            EXPECT_EQ(host.playback.size(), 2u);
            EXPECT_EQ(host.shown.size(), 3u);
            continue;
        }
        // The changed recording, in both lists, keeps its thumbnail.
        FileGroupEx expected = record;
        QStringList left;
        for (const QString &name : c.left)
            left << path(name);
        // Each channel that is left keeps its old number; in "A B A, channel 1" the remaining B
        // keeps number 1.
        expected.group = Record(left, 2).group;
        for (int i = 0; i < left.size(); ++i)
            expected.group.nChannel[i] = static_cast<int>(paths.indexOf(left[i]));
        ASSERT_EQ(host.playback.size(), 3u);
        ASSERT_EQ(host.shown.size(), 4u);
        // Both copies of the recording change in the same way: playback index 1 and shown index 2.
        for (const FileGroupEx *changed : {&host.playback[1], &host.shown[2]}) {
            EXPECT_TRUE(CRecordCommands::IsSameRecording(changed->group, expected.group));
            EXPECT_STREQ(changed->szThumbPath, record.szThumbPath);
            for (int i = 0; i < left.size(); ++i)
                EXPECT_EQ(changed->group.nChannel[i], expected.group.nChannel[i]) << i;
        }
        // A recording that stays needs no new filtering.
        EXPECT_EQ(host.filtered, 0);
    }
}

TEST_F(RecordCommandsTest, CancelAndInvalidRecordsChangeNothing)
{
    const QString a = File("keep.grec");
    Load(Record({a}, 2));
    host.answer = false;
    commands.DeleteAllChannelFiles();
    // The question names each channel by its 1-based number and path, and ends with a blank line
    // and the confirmation text.
    EXPECT_TRUE(host.question.contains(LangText(10004) + "1:" + a + "\n"));
    EXPECT_TRUE(host.question.endsWith("\n\n" + LangText(20603)));
    // The answer is still false, so this delete is cancelled as well.
    commands.DeleteChannelFile(0);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(host.reports.isEmpty());

    // The playback list has three entries, so only 0 to 2 are valid; a rejected index leaves the
    // current record as it was.
    EXPECT_FALSE(commands.SetCurrentRecord(3));
    EXPECT_FALSE(commands.SetCurrentRecord(-1));
    EXPECT_EQ(commands.GetCurrentRecord(), 1);
    host.answer = true;
    // Channel 5 does not exist in a one-channel record, so nothing is asked and nothing is
    // deleted.
    commands.DeleteChannelFile(5); // no such channel
    EXPECT_TRUE(QFileInfo::exists(a));

    commands.RemoveRecord();
    EXPECT_TRUE(QFileInfo::exists(a)) << "removing from the list deletes nothing";
    EXPECT_EQ(host.playback.size(), 2u);
    EXPECT_EQ(host.shown.size(), 3u);
    // RemoveRecord changes both lists and filters once.
    EXPECT_EQ(host.filtered, 1);
}

// A recording that leaves the list takes its thumbnail picture along, unless
// another record still names it; the one that plays is closed, the others
// are left to the filter that follows.
TEST_F(RecordCommandsTest, ARemovedRecordingTakesItsThumbnailAndClosesWhenItPlays)
{
    struct Case {
        const char *name;
        bool playing;
        bool deleteLastChannel; // else "remove from list"
        // Each case says whether the record is playing, whether it leaves by deleting its last
        // channel or by "remove from list", and whether another record names the same thumbnail.
        bool sharedThumbnail;   // another record of the list names it too
    } cases[] = {
        {"removed", false, false, false},
        {"removed while it plays", true, false, false},
        {"last channel deleted while it plays", true, true, false},
        {"last channel deleted", false, true, false},
        {"removed, picture shared", false, false, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host = FakeHost();
        const QString file = File(QString::number(++n) + ".grec");
        const FileGroupEx record = Record({file}, 2);
        Load(record);
        if (c.sharedThumbnail)
            std::memcpy(host.playback[2].szThumbPath, record.szThumbPath,
                        sizeof(record.szThumbPath));
        // Each thumbnail is written, so the test can tell which files the command removes.
        for (const FileGroupEx &r : host.playback) {
            QFile thumbnail(QString::fromUtf8(r.szThumbPath));
            ASSERT_TRUE(thumbnail.open(QIODevice::WriteOnly));
        }
        // When the record is not playing, another record's file is held open, so something is
        // still playing but not this recording.
        if (c.playing)
            host.heldOpen = {file};
        else
            host.heldOpen = {CRecordCommands::ChannelPath(host.playback[0].group, 0)};
        if (c.deleteLastChannel)
            commands.DeleteChannelFile(0);
        else
            commands.RemoveRecord();

        ASSERT_EQ(host.playback.size(), 2u);
        EXPECT_EQ(host.shown.size(), 3u);
        EXPECT_EQ(host.closed, c.playing ? 1 : 0);
        // The removed record's thumbnail is left only when another record still names it.
        EXPECT_EQ(QFileInfo::exists(QString::fromUtf8(record.szThumbPath)), c.sharedThumbnail);
        for (const FileGroupEx &r : host.playback)
            EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(r.szThumbPath))) << r.szThumbPath;
        // Every case filters once, because in each of them the recording leaves the lists.
        EXPECT_EQ(host.filtered, 1);
    }
}

TEST_F(RecordCommandsTest, EveryChannelOfALargeRecordingHasItsOwnCommands)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << File(QStringLiteral("ch%1.grec").arg(i));
    // Channel 4 has no folder part, so it gets no copy item and no delete item of its own.
    paths[4] = "no-folder.grec"; // a path without a folder part gets no item
    Load(Record(paths, 2));
    QMenu menu;
    BuildRecordMenu(menu, commands.GetMenuChannels());
    const QList<QAction *> top = menu.actions();
    // The top level has a plain item followed by the copy and remove submenus.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), LangText(10040));
    QMenu *copy = top[1]->menu();
    QMenu *remove = top[2]->menu();
    ASSERT_TRUE(copy && remove);
    ASSERT_EQ(copy->actions().size(), 11);
    // The remove menu starts with delete-all and then has the eleven channels that have a folder,
    // which makes twelve items; the copy menu has only the eleven channels.
    ASSERT_EQ(remove->actions().size(), 12);
    EXPECT_EQ(remove->actions()[0]->text(), LangText(20600));
    // The label numbers channels from 1, so channel 11 shows as "12" followed by its bare file
    // name.
    EXPECT_EQ(copy->actions()[10]->text(), LangText(10004) + "12:ch11.grec");

    // Channel 10's delete would carry delete-all's id 32798 as a number.
    QSet<QPair<int, int>> commandsSeen;
    RecordMenuCommand command = RecordMenuCommand::Remove;
    int position = 0;
    // Every (command, position) pair must be unique across both submenus.
    for (QMenu *sub : {copy, remove})
        for (const QAction *action : sub->actions()) {
            ASSERT_TRUE(GetRecordMenuAction(action, &command, &position));
            const QPair<int, int> key(static_cast<int>(command), position);
            EXPECT_FALSE(commandsSeen.contains(key)) << key.first << " " << key.second;
            commandsSeen.insert(key);
        }
    // Item 9 of the remove menu is channel 9's delete: delete-all is at 0, channels 0 to 3 are at
    // 1 to 4, channel 4 has no item, and channel 5 is at 5.
    ASSERT_TRUE(GetRecordMenuAction(remove->actions()[9], &command, &position));
    EXPECT_EQ(command, RecordMenuCommand::DeleteChannel);
    EXPECT_EQ(position, 9);
    // Channel 11's copy and delete act on channel 11's file.
    host.copyTarget.clear(); // the save dialog cancelled
    // The save dialog is offered the bare file name of channel 11.
    RunRecordMenuAction(copy->actions()[10], commands);
    EXPECT_EQ(host.proposed, "ch11.grec");
    // The delete is cancelled, so the file remains, but the question is still recorded.
    host.answer = false;
    RunRecordMenuAction(remove->actions()[11], commands);
    EXPECT_EQ(host.question, LangText(10004) + "12:" + paths[11] + "\n\n" + LangText(20603));
}

TEST_F(RecordCommandsTest, CopyOverwritesThroughThePlugin)
{
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    // The copy goes through the named format plugin, so the playback library is loaded first.
    host.plugin = "libreelfmt_kzw.so";
    // Both paths are only named here; the lambda below writes them.
    const QString source = File("ch1.grec", false);
    const QString target = File("copy.grec", false);
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(source, "recorded bytes");
    // The target starts out longer than the source.
    write(target, "older and longer content");
    Load(Record({source}, 2));

    host.copyTarget = target; // the dialog has asked about the overwrite
    commands.CopyChannelFile(0);
    EXPECT_EQ(host.proposed, "ch1.grec");
    ASSERT_EQ(host.reports.size(), 1);
    EXPECT_EQ(host.reports[0], LangText(20607));
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // The whole target is replaced, so no tail of the older, longer content is left.
    EXPECT_EQ(copied.readAll(), "recorded bytes");

    // The target folder does not exist, so the copy fails and the failure text is reported.
    host.copyTarget = folders.Root() + "/missing/copy.grec";
    commands.CopyChannelFile(0);
    ASSERT_EQ(host.reports.size(), 2);
    EXPECT_EQ(host.reports[1], LangText(20608));

    // The bare proposed name, with no folder, copies nothing and reports nothing.
    host.copyTarget = "ch1.grec"; // the bare proposed name: nothing is copied
    commands.CopyChannelFile(0);
    EXPECT_EQ(host.reports.size(), 2);
}
} // namespace

namespace
{
// A pixel row of the area that holds dark ink: a line cut there.
bool InkInRow(const QImage &image, const QRect &area, int y)
{
    // A pixel whose red channel is below 0x80 counts as ink; QRect::right() is the last column
    // inside the area.
    for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixelColor(x, y).red() < 0x80)
            return true;
    return false;
}
} // namespace

// The question before deleting and the report after it, with every channel
// of a large recording on long paths, in both languages: the box holds the
// text whole, however the font draws it.
TEST_F(RecordCommandsTest, DeleteMessagesShowWholeInTheirBox)
{
    // The paths are relative to the test folder: written in full they would
    // hold its random name, and their width would change from run to run.
    const QString before = QDir::currentPath();
    // The guard changes back to the old folder even when an assertion returns early.
    ASSERT_TRUE(QDir::setCurrent(folders.Root()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    const QString folder = QStringLiteral("card-A/DCIM/2026-05-14/event/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Line widths and heights are measured with the global normal font.
    const QFontMetrics metrics(CGlobalFont::GetNormalFont());
    for (const char *language : {"english", "chinese"}) {
        const QString file = folders.ProgramFolder() + "language/" + language;
        ASSERT_TRUE(QFileInfo::exists(file));
        CLanguage::GetInstance()->Load(file); // false when it is the one loaded
        // A single channel is removed with DeleteChannelFile, larger recordings with
        // DeleteAllChannelFiles.
        for (const int channels : {1, 4, 16}) {
            SCOPED_TRACE(std::string(language) + ", " + std::to_string(channels) + " channels");
            QStringList paths;
            for (int i = 1; i <= channels; ++i) {
                // The channel number is padded to two digits, so channel 1 becomes "CH01" and
                // every path has the same length.
                paths << folder + QStringLiteral("2026-05-14-09-30-00_CH%1_ZH-1234_event.grec")
                                      .arg(i, 2, 10, QChar('0'));
                QFile written(paths.back());
                ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            }
            Load(Record(paths, 2));
            host.reports.clear();
            host.answer = true;
            if (channels == 1)
                commands.DeleteChannelFile(0);
            else
                commands.DeleteAllChannelFiles();
            ASSERT_EQ(host.reports.size(), 1);
            // The last file has gone, so the report describes files that were really deleted.
            EXPECT_FALSE(QFileInfo::exists(paths.back())) << "the report is of deleted files";
            const QString texts[] = {host.question, host.reports[0]};
            for (int t = 0; t < 2; ++t) {
                // The question box has OK and Cancel, the report box only OK.
                CDlgMsgTip box(t == 0 ? MB_OKCANCEL : MB_OK);
                box.SetText(texts[t], "");
                box.show();
                const QRect area = box.GetTextArea();
                int lines = 0;
                for (const QString &line : texts[t].split('\n')) {
                    const int width = metrics.horizontalAdvance(line);
                    // Each line must fit the text area unbroken.
                    EXPECT_LE(width, area.width()) << "a path is not broken";
                    // Each text line takes at least one row, and a line wider than the area would
                    // take ceil(width / area) rows; 450 pixels in a 400-pixel area gives 2.
                    lines += std::max(1, (width + area.width() - 1) / area.width());
                }
                // The visible height plus the scroll range must hold every row; 20 rows of a
                // 16-pixel font need 320 pixels.
                EXPECT_GE(area.height() + box.GetScrollRange(), lines * metrics.height());
                const QImage image = box.RenderToImage();
                // Ink in the first or last pixel row of the area would mean a glyph crosses the
                // edge.
                EXPECT_FALSE(InkInRow(image, area, area.top())) << "cut at the top";
                EXPECT_FALSE(InkInRow(image, area, area.bottom())) << "cut at the bottom";
                // Screenshots are saved only for the 1- and 16-channel cases.
                if (channels != 4)
                    SaveScreenshot(image, QStringLiteral("message_delete_%1_%2ch_%3")
                                              .arg(language)
                                              .arg(channels)
                                              .arg(t == 0 ? "question" : "report"));
            }
        }
    }
}
