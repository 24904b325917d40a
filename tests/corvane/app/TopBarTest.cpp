// The top bar on the offscreen platform: button places for several widths,
// the wrapped and centred title, the settings button and its menu, dragging
// the window by the bar.
#include "PlaybackTestEnv.h"
#include "corvane/app/DlgTop.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/profile.h"
#include "uiskin/GlobalFont.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace
{

// Writes the title into the shared test ini and reloads it, so that bars built afterwards read it.
// An empty title clears it again.
void SetTitle(const QString &title)
{
    WritePrivateProfileStringA("APP", "title", title.toUtf8().constData(),
                               TestIniPath().toUtf8().constData());
    ReloadSettings();
}

class TopBarTest : public ::testing::Test
{
protected:
    // The ini is shared between tests, so the title and IsShowParamSetting=1 are put back after
    // each test.
    void TearDown() override
    {
        SetTitle(QString());
        WriteIni("VIDEO", "IsShowParamSetting", 1);
        ReloadSettings();
    }
};

TEST_F(TopBarTest, ButtonsKeepTheirPlacesAtEveryWidth)
{
    // The odd width 1917 checks that the right-hand buttons follow the right edge exactly.
    for (int width : {640, 1280, 1917}) {
        SCOPED_TRACE(width);
        CDlgTop bar;
        bar.resize(width, CDlgTop::kHeight);
        bar.OnInitDialog();
        bar.show();
        const struct {
            int id;
            QRect place;
        } expected[] = {
            {CDlgTop::kFileTab, QRect(200, 16, 131, 44)},
            {CDlgTop::kVideoTab, QRect(334, 16, 131, 44)},
            {CDlgTop::kExit, QRect(width - 18, 5, 14, 14)},
            {CDlgTop::kMaxRestore, QRect(width - 37, 5, 14, 14)},
            {CDlgTop::kMinimise, QRect(width - 56, 5, 14, 14)},
            {CDlgTop::kSettings, QRect(width - 75, 5, 14, 14)},
        };
        for (const auto &e : expected)
            EXPECT_EQ(bar.GetButton(e.id)->geometry(), e.place) << e.id;
        // Only the top corners are rounded.
        const QRegion mask = bar.mask();
        // The top-left corner pixel is cut away by the mask, while both bottom corners stay inside
        // it.
        EXPECT_FALSE(mask.contains(QPoint(0, 0)));
        EXPECT_TRUE(mask.contains(QPoint(0, CDlgTop::kHeight - 1)));
        EXPECT_TRUE(mask.contains(QPoint(width - 1, CDlgTop::kHeight - 1)));
    }
}

TEST_F(TopBarTest, LongTitleWrapsBetweenLogoAndFileTabAndStaysCentred)
{
    const QString longTitle = "Fleet video centre of the northern depot, night shift";
    SetTitle(longTitle);
    CDlgTop bar;
    bar.resize(1280, CDlgTop::kHeight);
    bar.OnInitDialog();
    ASSERT_EQ(bar.GetTitle(), longTitle);

    QRect box, text;
    bar.GetTitleLayout(&box, &text);
    const int logoRight = bar.GetLogoRight();
    // The title box starts 1 px right of the logo, or at 17 when GetLogoRight gives 0 or less. It
    // ends 5 px before the file tab at 200, so right() + 1 is 195.
    EXPECT_EQ(box.left(), logoRight > 0 ? logoRight + 1 : 17);
    EXPECT_EQ(box.right() + 1, 200 - 5);
    const int lineHeight = QFontMetrics(CGlobalFont::GetBigBoldFont()).height();
    // Text taller than one line of the big bold font means the title wrapped.
    EXPECT_GT(text.height(), lineHeight) << "the title did not wrap";
    // The gaps above and below the text may differ by at most 1 px, allowing for rounding when the
    // text is centred.
    EXPECT_LE(std::abs((text.top() - box.top()) - (box.bottom() - text.bottom())), 1);

    // The title colour is painted in both lines and nowhere right of the box.
    const QImage shot = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb title = qRgb(22, 111, 167);
    int upper = 0, lower = 0, outside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != title)
                continue;
            if (x > box.right())
                ++outside;
            else if (y < text.center().y())
                ++upper;
            else
                ++lower;
        }
    EXPECT_GT(upper, 0);
    EXPECT_GT(lower, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(TopBarTest, ShortTitleTakesOneLine)
{
    SetTitle("Depot");
    CDlgTop bar;
    bar.resize(1280, CDlgTop::kHeight);
    bar.OnInitDialog();
    QRect box, text;
    bar.GetTitleLayout(&box, &text);
    // Less than two line heights means the short title stays on one line.
    EXPECT_LT(text.height(), 2 * QFontMetrics(CGlobalFont::GetBigBoldFont()).height());
}

TEST_F(TopBarTest, SystemMenuOffersSettingsStatusSetupAndAbout)
{
    SetTitle("Depot");
    CDlgTop bar;
    bar.OnInitDialog();
    // The menu belongs to the caller. Each action's data holds its command id, and separators
    // carry none.
    std::unique_ptr<QMenu> menu = bar.BuildSystemMenu();
    std::vector<int> ids;
    QString about;
    for (QAction *action : menu->actions())
        if (!action->isSeparator()) {
            ids.push_back(action->data().toInt());
            if (action->data().toInt() == CDlgTop::kCmdAbout)
                about = action->text();
        }
    // Nobody logs in, so no user is the administrator.
    EXPECT_EQ(ids, (std::vector<int>{CDlgTop::kCmdSettings, CDlgTop::kCmdStatusSetup,
                                     CDlgTop::kCmdAbout}));
    // The About entry is the language text 10201, a space and the title.
    EXPECT_EQ(about, LangText(10201) + " Depot");
}

TEST_F(TopBarTest, SettingsButtonFollowsIsShowParamSetting)
{
    for (int show : {0, 1}) {
        // The setting is reloaded before each bar is built. A value of 0 hides the settings
        // button.
        WriteIni("VIDEO", "IsShowParamSetting", show);
        ReloadSettings();
        CDlgTop bar;
        bar.OnInitDialog();
        EXPECT_EQ(bar.GetButton(CDlgTop::kSettings)->isHidden(), show == 0);
    }
}

TEST_F(TopBarTest, TabButtonsSelectAndTellTheWindow)
{
    // The bar's window records the messages it gets.
    struct RecordingWindow : QWidget {
        std::vector<WPARAM> tabs;
        bool event(QEvent *e) override
        {
            if (GetWndMessage(e) == WM_SELECT_TAB)
                tabs.push_back(static_cast<CWndMessageEvent *>(e)->WParam());
            return QWidget::event(e);
        }
    } window;
    // The bar gets the window as its Qt parent, so the window deletes it.
    auto *bar = new CDlgTop(&window);
    bar->OnInitDialog();
    bar->OnCommand(CDlgTop::kVideoTab);
    EXPECT_TRUE(bar->GetButton(CDlgTop::kVideoTab)->IsSelected());
    EXPECT_FALSE(bar->GetButton(CDlgTop::kFileTab)->IsSelected());
    bar->OnCommand(CDlgTop::kFileTab);
    EXPECT_TRUE(bar->GetButton(CDlgTop::kFileTab)->IsSelected());
    EXPECT_FALSE(bar->GetButton(CDlgTop::kVideoTab)->IsSelected());
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.tabs, (std::vector<WPARAM>{CDlgTop::kVideoTab, CDlgTop::kFileTab}));
}

TEST_F(TopBarTest, DraggingTheBarMovesARestoredWindowOnly)
{
    // The bar's window counts the presses that reach it: the main window
    // starts a move of its own on every one.
    struct Window : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent *e) override
        {
            ++presses;
            QWidget::mousePressEvent(e);
        }
    };
    // A maximised window fills the primary screen's available area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The pointer's screen positions: the window moves under it.
    const auto send = [](QWidget *to, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // The global point is mapped when each event is sent, because the window moves between the
        // press and the move. A move event has no button of its own but reports the left button as
        // held.
        QMouseEvent event(type, to->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    };
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        Window window;
        window.setGeometry(maximised ? area
                                     : QRect(area.topLeft() + QPoint(20, 30), QSize(500, 300)));
        auto *bar = new CDlgTop(&window);
        bar->resize(window.width(), CDlgTop::kHeight);
        bar->OnInitDialog();
        window.show();
        const QPoint from = window.pos();

        // The press lands inside the bar, away from its buttons, and is dragged by 40, 25.
        const QPoint press = bar->mapToGlobal(QPoint(150, 30));
        send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(bar, QEvent::MouseMove, press + QPoint(40, 25), Qt::LeftButton);
        send(bar, QEvent::MouseButtonRelease, press + QPoint(40, 25), Qt::NoButton);
        // The bar keeps the press to itself, so the window's own move never starts.
        EXPECT_EQ(window.presses, 0);
        // A restored window moves by the drag's offset, while a maximised one stays where it is.
        EXPECT_EQ(window.pos(), maximised ? from : from + QPoint(40, 25));
    }
}

} // namespace
