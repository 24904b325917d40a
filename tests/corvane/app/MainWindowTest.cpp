// The main window on the offscreen platform: keys, Esc in the tool windows,
// closing with and without the exit question, full screen, tabs and the
// map-type choice; the start path of the command line, the restart and the
// mount watcher.
#include "PlaybackTestEnv.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "corvane/app/AppKeyFilter.h"
#include "corvane/app/DlgTop.h"
#include "corvane/app/MountWatcher.h"
#include "corvane/app/RoadlensApp.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/PreviewPass.h"
#include "corvane/preview/WndPicker.h"
#include "corvane/preview/WndPickerManager.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/tools/DlgConvert.h"
#include "corvane/tools/DlgConvertBatch.h"
#include "corvane/tools/GPSExport.h"
#include "corvane/tools/PlaybackTools.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Answers the next message box with answer and keeps its text.
void AnswerNextMessage(int answer, QString *text)
{
    // The callback runs every 20 ms until a CDlgMsgTip is the active modal widget, so it can be
    // scheduled before the call that opens the box. The callback then runs inside that box's own
    // modal event loop.
    QTimer::singleShot(20, [answer, text] {
        auto *box = qobject_cast<CDlgMsgTip *>(QApplication::activeModalWidget());
        if (!box) {
            // No box is up yet, so another try is scheduled. Once a box has been answered, nothing
            // is rescheduled, so each call answers exactly one box.
            AnswerNextMessage(answer, text);
            return;
        }
        *text = box->GetText();
        box->done(answer);
    });
}

// Answers every message box with Cancel while it lives, keeping their texts.
class AnswerEveryMessage
{
public:
    // A repeating 20 ms timer, unlike AnswerNextMessage, answers every box shown while the object
    // lives. If no box appears, texts stays empty, which the Esc test checks.
    AnswerEveryMessage()
    {
        // The lambda has no context object, but it is tied to m_timer; when the timer is destroyed
        // the connection goes with it, so this is never used after the object is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<CDlgMsgTip *>(QApplication::activeModalWidget())) {
                texts << box->GetText();
                box->done(IDCANCEL);
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    // Declared after texts, so it is destroyed first and stops firing before texts is destroyed.
    QTimer m_timer;
};

// Only a press is sent, with no release. sendEvent delivers it at once through QApplication, so
// application-wide event filters see it before the widget does.
void SendKey(QWidget *to, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
}

class MainWindowTest : public ::testing::Test
{
protected:
    // OnInitDialog is called directly, without show(). After it, GetMainDlg returns this window,
    // as the first test checks.
    void SetUp() override
    {
        main = std::make_unique<CRoadlensDlg>();
        main->OnInitDialog();
        // The File tab is selected through the top bar, two posts away.
        for (int i = 0; i < 2; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // The window is destroyed before ReloadSettings runs, so no part of it is alive while the
    // settings are read again.
    void TearDown() override
    {
        main.reset();
        ReloadSettings();
    }

    std::unique_ptr<CRoadlensDlg> main;
};

TEST_F(MainWindowTest, StartsOnTheFileTabWithTheVideoPanelHidden)
{
    EXPECT_EQ(CRoadlensDlg::GetMainDlg(), main.get());
    EXPECT_FALSE(main->GetPanelFile()->isHidden());
    EXPECT_TRUE(main->GetPanelVideo()->isHidden());
    EXPECT_FALSE(main->windowIcon().isNull()) << "the program's icon";
    const QRect top = main->GetTopBar()->geometry();
    // The bar is inset 1 pixel on the left, top and right. For example, a 1000 pixel wide window
    // gives QRect(1, 1, 998, kHeight).
    EXPECT_EQ(top, QRect(1, 1, main->width() - 2, CDlgTop::kHeight));
    // The panel starts right under the bar and its height is the window height less 61. For
    // example, an 800 pixel tall window gives 739.
    EXPECT_EQ(main->GetPanelVideo()->geometry(),
              QRect(1, CDlgTop::kHeight, main->width() - 2, main->height() - 61));

    // The tab change is posted, so it only takes effect once sendPostedEvents delivers it to main.
    PostWndMessage(main.get(), WM_SELECT_TAB, CDlgTop::kVideoTab, 0);
    QCoreApplication::sendPostedEvents(main.get());
    EXPECT_TRUE(main->GetPanelFile()->isHidden());
    EXPECT_FALSE(main->GetPanelVideo()->isHidden());
}

// The window shrinks no further than the size where every control shows;
// there the control bar still holds all of its buttons.
TEST_F(MainWindowTest, LeastSizeShowsEveryControl)
{
    main->show();
    main->resize(400, 300);
    // resize is clamped to the minimum size, so asking for 400 x 300 gives 800 x 500.
    EXPECT_EQ(main->size(), QSize(800, 500));
    PostWndMessage(main.get(), WM_SELECT_TAB, CDlgTop::kVideoTab, 0);
    QCoreApplication::sendPostedEvents(main.get());
    // Processing events lets the show and layout changes land, so isVisible and the child
    // geometries are current.
    QCoreApplication::processEvents();
    const CDlgCtrlBar *bar = main->GetPanelVideo()->GetVideo()->GetCtrlBar();
    ASSERT_TRUE(bar->isVisible());
    int buttons = 0;
    // Only direct children that are buttons and would show with the bar are counted. Each one must
    // lie wholly inside the bar, and its x is printed if it spills over.
    for (const QWidget *child : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(bar) || !child->inherits("QAbstractButton"))
            continue;
        ++buttons;
        EXPECT_TRUE(bar->rect().contains(child->geometry())) << child->geometry().x();
    }
    // A lower bound, so adding buttons still passes.
    EXPECT_GE(buttons, 17);
}

TEST_F(MainWindowTest, EnterDoesNothingAndEscInFullScreenOnlyLeavesIt)
{
    // Return sent straight to the dialog must neither accept nor close it.
    SendKey(main.get(), Qt::Key_Return);
    EXPECT_TRUE(main->isVisible());

    // In full screen the top bar is hidden and the video panel is full screen. Esc must then only
    // leave full screen: no modal question opens and the window stays.
    main->ToggleFullScreen();
    EXPECT_TRUE(main->GetTopBar()->isHidden());
    EXPECT_TRUE(main->GetPanelVideo()->IsFullScreen());
    SendKey(main.get(), Qt::Key_Escape);
    EXPECT_FALSE(main->IsFullScreenOn());
    EXPECT_FALSE(main->GetTopBar()->isHidden());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindowTest, EscInAToolWindowHidesItAndLeavesTheProgramAlone)
{
    // Through the application's key filter, as the program has it.
    CAppKeyFilter keys;
    keys.SetTarget(main.get());
    qApp->installEventFilter(&keys);
    // Any question that Esc raised would be answered and recorded here rather than block the loop.
    // The check below requires none.
    AnswerEveryMessage questions;
    const CPlaybackTools *tools = main->GetTools();
    QWidget *const windows[] = {tools->GetConvertDialog(), tools->GetBatchDialog(),
                                tools->GetGpsExportDialog()};
    for (QWidget *tool : windows) {
        ASSERT_NE(tool, nullptr);
        SCOPED_TRACE(tool->metaObject()->className());
        tool->show();
        // The key passes qApp's filter before the tool gets it, and processEvents lets a queued
        // hide or question come through.
        SendKey(tool, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tool->isHidden());
    }
    // Removed while keys is still alive.
    qApp->removeEventFilter(&keys);
    EXPECT_TRUE(questions.texts.isEmpty()) << questions.texts.join(" / ").toStdString();
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindowTest, ClosingAsksAndCancelKeepsTheWindow)
{
    // Counts finished emissions: none after a cancelled close, one after a confirmed one.
    QSignalSpy finished(main.get(), &CRoadlensDlg::finished);
    QString asked;
    // Scheduled first, because OnCancel blocks in the modal question until the timer answers it.
    AnswerNextMessage(IDCANCEL, &asked);
    main->OnCancel();
    EXPECT_EQ(asked, LangText(11113));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(finished.count(), 0);

    AnswerNextMessage(IDOK, &asked);
    main->OnCancel();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(finished.count(), 1);

    // Later message boxes of the same process still wait for their answer.
    asked.clear();
    AnswerNextMessage(IDCANCEL, &asked);
    // After the window has finished, a new box still runs its own loop and returns the answer
    // given, here IDCANCEL.
    EXPECT_EQ(ShowMessageTip(LangText(11113), MB_OKCANCEL, nullptr), IDCANCEL);
    EXPECT_EQ(asked, LangText(11113));
}

TEST_F(MainWindowTest, ClosingWhileMinimisedAsksNothing)
{
    // Minimised, OnCancel closes at once; the null modal widget shows that no question opened.
    main->showMinimized();
    ASSERT_TRUE(main->isMinimized());
    main->OnCancel();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindowTest, OtherMapTypeIsSavedAndRestartsWithoutTheExitQuestion)
{
    CSetting *settings = CSetting::GetInstance();
    const int current = settings->GetMapType();
    // Choosing the type already set neither flags a restart nor closes the window.
    main->OnMapTypeChosen(current);
    EXPECT_FALSE(settings->NeedRestart());
    EXPECT_TRUE(main->isVisible());

    // other is 2 when current is 1 and 1 otherwise, so it differs from current in every case; for
    // example, current 2 gives 1.
    const int other = current == 1 ? 2 : 1;
    QString told;
    // Only one box is answered; the close that follows must not ask anything.
    AnswerNextMessage(IDOK, &told);
    main->OnMapTypeChosen(other);
    EXPECT_EQ(told, LangText(10606));
    EXPECT_TRUE(settings->NeedRestart());
    EXPECT_EQ(settings->GetMapType(), other);
    // The close comes round through the queue and asks nothing.
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !main->isVisible();
    }));
    EXPECT_TRUE(told == LangText(10606));
}

// Makes each thumbnail as a new picture file in a folder.
class FolderThumbnailMaker : public IThumbnailMaker
{
public:
    // folder must end with a separator, because file names are appended to it directly.
    explicit FolderThumbnailMaker(const std::string &folder) : m_folder(folder) {}
    // Ignores its record, name and window, and writes an 8 x 6 blue BMP named thumb0.bmp,
    // thumb1.bmp and so on. It returns 0 if the save worked and 1 if not.
    int Make(const FileGroupEx &, const char *, HWND, QString *path) override
    {
        *path = QString::fromStdString(m_folder) + QString("thumb%1.bmp").arg(m_nMade++);
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        return picture.save(*path, "BMP") ? 0 : 1;
    }

private:
    std::string m_folder;
    int m_nMade = 0;
};

// Zeroed records that differ only in start hour and name no file. For example, {7, 8, 9} gives
// captions 07:00:00, 08:00:00 and 09:00:00.
std::vector<FileGroupEx> RecordsAt(std::initializer_list<WORD> hours)
{
    std::vector<FileGroupEx> list;
    for (const WORD hour : hours) {
        FileGroupEx record{};
        record.group.stStart.wHour = hour;
        list.push_back(record);
    }
    return list;
}

TEST_F(MainWindowTest, StripShowsThePlayList)
{
    // Reads the strip's captions back in order.
    const auto captions = [this] {
        QStringList texts;
        CWndPicker *strip = main->GetPanelVideo()->GetPicker()->GetStrip();
        for (int i = 0; i < strip->GetCount(); ++i)
            texts << strip->GetItem(i).caption;
        return texts;
    };
    // The four calls the window makes to refill the strip, in this order; the list is moved in.
    const auto show = [this](std::vector<FileGroupEx> list) {
        main->SetPlayList(std::move(list));
        main->SetPreviewList();
        main->ShowPickerList();
        main->FillPicker();
    };
    show(RecordsAt({7, 8, 9}));
    EXPECT_EQ(captions(), QStringList({"07:00:00", "08:00:00", "09:00:00"}));
    show(RecordsAt({10}));
    EXPECT_EQ(captions(), QStringList({"10:00:00"}));
    // An empty list must clear the strip, not keep the old items.
    show({});
    EXPECT_TRUE(captions().isEmpty());
}

// A recording that began before the strip was filled (a start file plays as
// soon as its search ends, and the thumbnails come after) stays selected.
TEST_F(MainWindowTest, FilledStripSelectsTheRecordingThatPlays)
{
    main->SetPlayList(RecordsAt({7, 8, 9}));
    main->SetPreviewList();
    main->ShowPickerList();
    QString told;
    // Opening a record that names no file raises a box; answering it keeps PlayIndex from
    // blocking.
    AnswerNextMessage(IDOK, &told); // the records name no file: it does not open
    // Index 2 plays before FillPicker runs, and the strip must keep it selected.
    main->GetPanelVideo()->GetVideo()->PlayIndex(2);
    main->FillPicker();
    EXPECT_EQ(main->GetPanelVideo()->GetPicker()->GetStrip()->GetSelection(), 2);
}

// The preview, the strip and the playback view share one list of thousands
// of records: the preview's pictures are the strip's, and they go with the
// list.
TEST_F(MainWindowTest, PreviewPicturesGoIntoThePlayListAndAreDeletedWithIt)
{
    main->SetPlayList(RecordsAt({7, 8, 9}));
    main->SetPreviewList();
    main->ShowPickerList();
    auto *preview = main->findChild<CDlgPreview *>();
    ASSERT_NE(preview, nullptr);
    TempFolder temp;
    FolderThumbnailMaker maker(temp.Path());
    // The pass gets the folder maker and a callback that returns false.
    RunPreviewPass(preview->PreparePass(), maker, [] { return false; });

    const std::vector<FileGroupEx> &list = main->GetPlayList();
    // list refers to the window's own play list, so thumbOf sees paths as they arrive.
    const auto thumbOf = [&list](size_t i) { return QString::fromUtf8(list[i].szThumbPath); };
    // The paths reach the list through the event queue; the test waits for the last record's path.
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !thumbOf(2).isEmpty();
    }));
    // The paths are copied before the list is replaced, because the old entries go with it.
    const QStringList made = {thumbOf(0), thumbOf(1), thumbOf(2)};
    main->FillPicker();
    CWndPicker *strip = main->GetPanelVideo()->GetPicker()->GetStrip();
    ASSERT_EQ(strip->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strip->GetItem(i).picture, made[i]);
        EXPECT_TRUE(QFile::exists(made[i]));
    }

    // Replacing the list must delete the earlier records' picture files.
    main->SetPlayList(RecordsAt({10}));
    for (const QString &path : made)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
}

TEST(StartPath, FolderFileOrNothing)
{
    TempFolder temp;
    const QString folder = QString::fromStdString(temp.Sub("day"));
    const QString file = QString::fromStdString(temp.Path() + "a.grec");
    // Written so that the file exists; the .missing case shows that a path which is not a folder
    // is also taken as a file.
    std::ofstream(file.toStdString()) << "x";
    // The types are 0 for no path, 1 for a file and 2 for a folder. Only the first argument after
    // the program counts, so folder then file gives 2.
    const struct {
        QStringList arguments;
        int type;
    } cases[] = {
        {{"Corvane"}, 0},
        {{"Corvane", ""}, 0},
        {{"Corvane", folder}, 2},
        {{"Corvane", file}, 1},
        {{"Corvane", file + ".missing"}, 1}, // opened as a file, which names it
        {{"Corvane", folder, file}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString path;
        EXPECT_EQ(CRoadlensApp::ParseStartPath(c.arguments, &path), c.type);
        if (c.type != 0) {
            // Compared as QFileInfo, so the same file written in another form still matches.
            EXPECT_EQ(QFileInfo(path), QFileInfo(c.arguments.at(1)));
        }
    }
}

TEST(Restart, StartsTheProgramOnceWithoutArguments)
{
    TempFolder temp;
    // A shell script runs in the program's place and appends its argument count to record on each
    // run.
    const std::string program = temp.Path() + "stand-in";
    const std::string record = temp.Path() + "arguments";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho \"$#\" >> '" << record << "'\n";
    }
    // Read, write and execute for the owner, so the script can run.
    QFile::setPermissions(QString::fromStdString(program),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(CRoadlensApp::RestartProgram("stand-in")) << "a relative path is refused";
    ASSERT_TRUE(CRoadlensApp::RestartProgram(QString::fromStdString(program)));
    // The restart runs apart from this process, so the test waits until the script has written
    // something.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(QString::fromStdString(record)).size() > 0; }));
    std::ifstream in(record);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exactly one line reading 0: one start, with no arguments.
    EXPECT_EQ(all, "0\n");
}

TEST(MountWatcher, TellsAChangedTableOnce)
{
    TempFolder temp;
    const QString table = QString::fromStdString(temp.Path() + "mountinfo");
    // A single mount line.
    std::ofstream(table.toStdString()) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // Given this file and true, the watcher reports IsPolling.
    CMountWatcher watcher(table, true);
    EXPECT_TRUE(watcher.IsPolling());
    QSignalSpy spy(&watcher, &CMountWatcher::mountsChanged);
    // An unchanged table emits nothing.
    watcher.CheckNow();
    EXPECT_EQ(spy.count(), 0);
    std::ofstream(table.toStdString(), std::ios::app)
        << "2 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
    // Two checks after one change emit once, because the second check finds the same table as the
    // first.
    watcher.CheckNow();
    watcher.CheckNow();
    EXPECT_EQ(spy.count(), 1);

    // The kernel's table is watched without polling.
    CMountWatcher kernel;
    EXPECT_FALSE(kernel.IsPolling());
}

} // namespace
