// Popup theme files, and the popup base painted with them.
#include "SkinTestUtil.h"
#include "uiskin/DlgPopupBase.h"
#include "uiskin/PathManager.h"
#include "uiskin/WndPopoTitle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

class TestPopup : public CDlgPopupBase
{
public:
    using CDlgPopupBase::CDlgPopupBase;
    int closeEvents = 0;

protected:
    // Counts close events and still passes them to the base, so the base's close handling runs as
    // usual.
    void closeEvent(QCloseEvent *event) override
    {
        ++closeEvents;
        CDlgPopupBase::closeEvent(event);
    }
};

class PopupTest : public ::testing::Test
{
protected:
    // Restores the default theme so one test's theme files cannot affect the next.
    void TearDown() override { UseDefaultTheme(); }
};

// Builds a mouse event with its local position and the matching global one, and delivers it
// synchronously through sendEvent.
void SendMouse(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(PopupTest, ThemeFilesGiveStyleFolderAndColours)
{
    struct Case {
        const char *name;
        const char *uiStyleIni;  // nullptr: no UIStyle.ini
        const char *colorFolder; // where color_config.ini goes
        const char *colorIni;    // nullptr: no color_config.ini
        int style;
        const char *folder;
        COLORREF titleTop, titleText, frame, background, listItem;
        BOOL flat;
    } cases[] = {
        {"no theme files", nullptr, "Default", nullptr, 0, "Default", RGB(180, 180, 180),
         RGB(60, 60, 60), RGB(127, 127, 127), RGB(255, 255, 255), RGB(255, 255, 255), TRUE},
        {"style 2, empty colours", "[CONFIG]\nUI_STYLE=2\n[STYLE2]\nFOLDER=Blue\n", "Blue", "", 2,
         "Blue", RGB(133, 181, 227), RGB(60, 60, 60), RGB(15, 76, 139), RGB(255, 255, 255), 0,
         TRUE},
        {"fourth number ignored", nullptr, "Default", "[COLOR]\nm_dwRGBDlgPopupBase=15,76,139,9\n",
         0, "Default", RGB(180, 180, 180), RGB(60, 60, 60), RGB(15, 76, 139), RGB(255, 255, 255),
         RGB(255, 255, 255), TRUE},
        {"non-numbers and overflow", nullptr, "Default",
         "[COLOR]\nm_dwRGBDlgPopupBaseBK=abc,300,7.9\nm_dwRGBWndPopoTitle[2]=10\n", 0, "Default",
         RGB(180, 180, 180), RGB(10, 0, 0), RGB(127, 127, 127), RGB(0, 44, 7), RGB(255, 255, 255),
         TRUE},
        {"rounded design", nullptr, "Default", "[COLOR]\nm_nFlatDesign=0,1,1\n", 0, "Default",
         RGB(180, 180, 180), RGB(60, 60, 60), RGB(127, 127, 127), RGB(255, 255, 255),
         RGB(255, 255, 255), FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder program;
        if (c.uiStyleIni)
            program.WriteFile("UIStyle.ini", c.uiStyleIni);
        if (c.colorIni)
            program.WriteFile(QString("Theme/%1/color_config.ini").arg(c.colorFolder), c.colorIni);
        // Reads UIStyle.ini and the chosen folder's color_config.ini from the given program
        // folder.
        CPathManager theme(program.PathStd());
        EXPECT_EQ(theme.GetUiStyle(), c.style);
        EXPECT_EQ(theme.GetThemeFolder(), program.PathStd() + "Theme/" + c.folder + "/");
        EXPECT_EQ(theme.GetColor(CPathManager::TitleTop), c.titleTop);
        EXPECT_EQ(theme.GetColor(CPathManager::TitleBottom), RGB(255, 255, 255));
        EXPECT_EQ(theme.GetTitleTextColor(), c.titleText);
        EXPECT_EQ(theme.GetColor(CPathManager::PopupFrame), c.frame);
        EXPECT_EQ(theme.GetColor(CPathManager::PopupBackground), c.background);
        EXPECT_EQ(theme.GetColor(CPathManager::ListItemBk0), c.listItem);
        EXPECT_EQ(theme.IsFlatDesign(), c.flat);
    }
}

TEST_F(PopupTest, WithoutThemeFilesPaintsDefaultFrameTitleAndSquareCorners)
{
    UseDefaultTheme();
    TestPopup popup;
    popup.resize(300, 200);
    popup.SetTitle("Settings WWW");
    const QImage image = popup.RenderToImage();

    // Corners are square and the mask is empty, so the corner pixel is the grey frame line itself.
    EXPECT_COLOR(image, 0, 0, QColor(127, 127, 127)); // square corner: the frame line
    EXPECT_COLOR(image, 299, 199, QColor(127, 127, 127));
    EXPECT_COLOR(image, 150, 199, QColor(127, 127, 127));
    EXPECT_COLOR(image, 150, 120, QColor(255, 255, 255));
    // Title bar at (1, 1), 30 high: gradient from 180 grey to white.
    EXPECT_COLOR(image, 230, 1, QColor(180, 180, 180));
    EXPECT_COLOR(image, 230, 30, QColor(255, 255, 255));
    const QColor middle = Pixel(image, 230, 16);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.red(), 255);
    // Caption in 60,60,60 inside x 10..200 of the title bar.
    const QColor ink = DarkestPixel(image, QRect(11, 5, 190, 22));
    EXPECT_NEAR(ink.red(), 60, 25);
    EXPECT_EQ(ink.red(), ink.blue());
    EXPECT_TRUE(popup.mask().isEmpty());
}

TEST_F(PopupTest, StyleTwoAndRoundedDesignShapePopupAndTitle)
{
    TempProgramFolder program;
    program.WriteFile("UIStyle.ini", "[CONFIG]\nUI_STYLE=2\n[STYLE2]\nFOLDER=Blue\n");
    program.WriteFile("Theme/Blue/color_config.ini", "[COLOR]\nm_nFlatDesign=0\n");
    program.UseAsTheme();
    TestPopup popup;
    popup.resize(300, 200);
    const QImage image = popup.RenderToImage();

    // Rounded corners leave fully transparent pixels in the rendered image.
    EXPECT_EQ(Pixel(image, 0, 0).alpha(), 0); // rounded corner cut away
    EXPECT_EQ(Pixel(image, 299, 0).alpha(), 0);
    EXPECT_EQ(Pixel(image, 0, 199).alpha(), 0);
    // With the Blue style, the top row is the frame colour and row 1 begins the title's (133, 181,
    // 227).
    EXPECT_COLOR(image, 150, 0, QColor(15, 76, 139));
    EXPECT_COLOR(image, 150, 1, QColor(133, 181, 227));
    // The title bar's own top corner is rounded: the popup shows through.
    EXPECT_COLOR(image, 1, 1, QColor(255, 255, 255));
    EXPECT_COLOR(image, 6, 1, QColor(133, 181, 227));
    // Only the top corners of the title bar are rounded.
    EXPECT_COLOR(image, 1, 30, QColor(255, 255, 255));
    EXPECT_COLOR(image, 298, 30, QColor(255, 255, 255));
    // At row 29 the title colour reaches x 1, so the title's bottom corners are square.
    EXPECT_COLOR(image, 1, 29, Pixel(image, 100, 29));
}

TEST_F(PopupTest, CloseButtonClosesThePopupThroughItsCloseHandling)
{
    UseDefaultTheme();
    TestPopup popup;
    popup.resize(300, 200);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    CKvxButton *close = popup.GetTitleBar()->GetCloseButton();
    ASSERT_NE(close, nullptr);
    // The title bar sits inside the 1-pixel frame and is 298 wide. The close button stays 5 pixels
    // from its right end and 4 from its top.
    EXPECT_EQ(close->x(), 298 - close->width() - 5);
    EXPECT_EQ(close->y(), 4);
    // The click must close the popup through closeEvent exactly once and leave it Rejected.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.closeEvents, 1);
    EXPECT_EQ(popup.result(), QDialog::Rejected);
}

namespace
{
// A popup that makes its control when it is created, as derived dialogs do.
class PopupWithControl : public CDlgPopupBase
{
public:
    QLabel *label = nullptr;
    // Records the order in which the creation and init hooks ran.
    std::vector<std::string> hooks;

protected:
    int OnPopupCreate() override
    {
        hooks.push_back("create");
        label = new QLabel("made at creation", this);
        label->setGeometry(10, 40, 120, 20);
        return 0;
    }
    BOOL OnInitDialog() override
    {
        hooks.push_back("init");
        return CDlgPopupBase::OnInitDialog();
    }
};
} // namespace

TEST_F(PopupTest, ControlsMadeAtCreationExistBeforeAndShowWithThePopup)
{
    UseDefaultTheme();
    PopupWithControl hidden; // an owner keeps it hidden and fills it first
    hidden.resize(200, 100);
    // Create alone runs the creation hook, so the label exists and can be filled while the popup
    // stays hidden.
    hidden.Create();
    ASSERT_NE(hidden.label, nullptr);
    EXPECT_FALSE(hidden.isVisible());
    hidden.label->setText("filled while hidden");
    hidden.show();
    EXPECT_TRUE(hidden.label->isVisible());
    // Showing afterwards adds init only once, after create.
    EXPECT_EQ(hidden.hooks, (std::vector<std::string>{"create", "init"}));

    PopupWithControl shown; // shown straight away
    shown.resize(200, 100);
    shown.show();
    ASSERT_NE(shown.label, nullptr);
    EXPECT_TRUE(shown.label->isVisible());
    shown.hide();
    // Hiding and showing again must not repeat either hook.
    shown.show();
    EXPECT_EQ(shown.hooks, (std::vector<std::string>{"create", "init"}));
}

TEST_F(PopupTest, DraggingMovesThePopupUnlessShiftOrControlIsHeld)
{
    UseDefaultTheme();
    struct Case {
        const char *name;
        bool onTitle;
        Qt::KeyboardModifiers modifiers;
        QPoint expectedShift;
    } cases[] = {
        {"title, plain", true, Qt::NoModifier, QPoint(30, 20)},
        {"title, Shift", true, Qt::ShiftModifier, QPoint(0, 0)},
        {"title, Control", true, Qt::ControlModifier, QPoint(0, 0)},
        {"body, plain", false, Qt::NoModifier, QPoint(30, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPopup popup;
        popup.resize(300, 200);
        popup.move(100, 100);
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QWidget *target = c.onTitle ? static_cast<QWidget *>(popup.GetTitleBar()) : &popup;
        // The press point lies in the title bar or in the body below it.
        const QPoint start = c.onTitle ? QPoint(50, 10) : QPoint(150, 120);
        const QPoint before = popup.pos();
        SendMouse(target, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton,
                  c.modifiers);
        SendMouse(target, QEvent::MouseMove, start + QPoint(10, 5), Qt::NoButton, Qt::LeftButton,
                  c.modifiers);
        // Global positions are taken from the unmoved popup's origin.
        QMouseEvent release(
            QEvent::MouseButtonRelease, QPointF(start),
            QPointF(target->mapToGlobal(start) - (popup.pos() - before) + QPoint(30, 20)),
            Qt::LeftButton, Qt::NoButton, c.modifiers);
        QCoreApplication::sendEvent(target, &release);
        EXPECT_EQ(popup.pos() - before, c.expectedShift);
    }
}
