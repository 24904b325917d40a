// Frame panel, picture window and image button.
#include "SkinTestUtil.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndFrame.h"
#include "corvane/widgets/WndImg.h"
#include "platform/profile.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Keeps the message id and wParam of each CWndMessageEvent delivered to it and accepts the event;
// other events go to QObject.
class Recorder : public QObject
{
public:
    std::vector<std::pair<UINT, WPARAM>> got;

protected:
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<CWndMessageEvent *>(e)) {
            got.emplace_back(m->Message(), m->WParam());
            return true;
        }
        return QObject::event(e);
    }
};

// Writes the four WNDOFFEST trims into the settings ini, which CWndImg reads when it draws;
// callers set them back to zero afterwards.
void SetTrims(int left, int right, int top, int bottom)
{
    const std::string ini = CSetting::GetIniPath().toStdString();
    WritePrivateProfileIntA("WNDOFFEST", "LEFT", left, ini.c_str());
    WritePrivateProfileIntA("WNDOFFEST", "RIGHT", right, ini.c_str());
    WritePrivateProfileIntA("WNDOFFEST", "TOP", top, ini.c_str());
    WritePrivateProfileIntA("WNDOFFEST", "BOTTOM", bottom, ini.c_str());
}

} // namespace

TEST(WndFrameTest, ChildInsetAndPanelColours)
{
    QWidget host;
    host.resize(300, 200);
    auto *frame_ = new CWndFrame(&host);
    CWndFrame &frame = *frame_;
    frame.resize(200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The child starts at (1, 1) and is 4 px smaller than the frame each way: 196 x 96.
    EXPECT_EQ(frame.GetChild()->geometry(), QRect(1, 1, 196, 96));
    const QImage image = frame.grab().toImage();
    EXPECT_COLOR(image, 100, 50, RefColor(0xF2F2F2));
    EXPECT_COLOR(image, 100, 0, RefColor(0x7F7F7F));
    EXPECT_COLOR(image, 100, 98, RefColor(0x7F7F7F));
    // The corner pixel is outside the mask, so the frame is not a plain rectangle.
    EXPECT_FALSE(frame.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(frame.mask().contains(QPoint(100, 50)));
    EXPECT_NE(frame.GetChildHwnd(), 0u);
}

TEST(WndImgTest, EdgeTrimsAreCutOffBeforeStretching)
{
    // Arguments are width, height, left, right, top, bottom: x = 8, width 704 - 8 - 8 = 688,
    // height 576 - 0 - 16 = 560.
    EXPECT_EQ(CWndImg::TrimmedSource(704, 576, 8, 8, 0, 16), QRect(8, 0, 688, 560));

    TempProgramFolder folder;
    QImage picture(704, 576, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0)); // the part that must show
    // The left 8 columns are green, the right 8 blue and the bottom 16 rows yellow, exactly the
    // trimmed parts, so any of these colours at a corner means a trim was stretched in.
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.setPixel(x, y, qRgb(0, 255, 0));
            picture.setPixel(703 - x, y, qRgb(0, 0, 255));
        }
    }
    for (int y = 560; y < 576; ++y)
        for (int x = 0; x < 704; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 0));
    picture.save(folder.Path() + "cell.bmp");

    SetTrims(8, 8, 0, 16);
    CWndImg window;
    window.resize(344, 280);
    ASSERT_TRUE(window.SetImagePath(folder.Path() + "cell.bmp"));
    const QImage image = window.grab().toImage();
    // All four corners of the 344 x 280 window must be red.
    for (QPoint p : {QPoint(0, 0), QPoint(343, 0), QPoint(0, 279), QPoint(343, 279)})
        EXPECT_COLOR(image, p.x(), p.y(), QColor(255, 0, 0));
    SetTrims(0, 0, 0, 0);

    EXPECT_FALSE(window.SetImagePath(folder.Path() + "missing.bmp"));
    // A failed load leaves the previous path in place.
    EXPECT_EQ(window.GetImagePath(), folder.Path() + "cell.bmp");
    window.ClearImage();
    EXPECT_FALSE(window.HasImage());
    window.SetCaption("12");
    const QImage captioned = window.grab().toImage();
    EXPECT_COLOR(captioned, 2, 2, QColor(0, 0, 0));
    int white = 0;
    // Some white caption pixels must appear near the centre of the black, imageless window.
    for (int y = 120; y < 160; ++y)
        for (int x = 150; x < 194; ++x)
            white += Pixel(captioned, x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 0);
}

TEST(WndImgTest, ClicksArePostedWithTheIndex)
{
    Recorder owner;
    CWndImg window;
    window.resize(50, 50);
    window.SetIndex(5);
    window.SetClickTarget(&owner, WM_IMG_CLICK);
    window.SetDblClickTarget(&owner, WM_IMG_DBLCLICK);
    window.SetRClickTarget(&owner, WM_IMG_RCLICK);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(&window, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // The click messages are posted, so none arrive until the event loop runs.
    EXPECT_TRUE(owner.got.empty()); // posted, not sent
    QCoreApplication::processEvents();
    ASSERT_GE(owner.got.size(), 3u);
    // Each message carries the window's index, 5, as wParam.
    EXPECT_EQ(owner.got.front(), std::make_pair(UINT(WM_IMG_CLICK), WPARAM(5)));
    EXPECT_EQ(owner.got.back(), std::make_pair(UINT(WM_IMG_RCLICK), WPARAM(5)));
    bool doubleClick = false;
    for (const auto &g : owner.got)
        doubleClick |= g.first == WM_IMG_DBLCLICK;
    EXPECT_TRUE(doubleClick);
}

TEST(KvxVantorButtonTest, SelectedLookAndTextPlacement)
{
    TempProgramFolder folder;
    folder.WriteSolidImage("n.jpg", 60, 30, QColor(220, 220, 220));
    folder.WriteSolidImage("a.jpg", 60, 30, QColor(30, 60, 200));
    CKvxVantorButton button;
    button.resize(60, 30);
    button.SetImages(folder.Path() + "n.jpg", folder.Path() + "a.jpg");
    EXPECT_EQ(button.GetDrawState(), CKvxVantorButton::StateNormal);
    EXPECT_COLOR(button.grab().toImage(), 2, 2, QColor(220, 220, 220));
    button.SetSelected(TRUE);
    EXPECT_EQ(button.GetDrawState(), CKvxVantorButton::StateActive);
    EXPECT_COLOR(button.grab().toImage(), 2, 2, QColor(30, 60, 200));
    EXPECT_EQ(button.GetTextColor(CKvxVantorButton::StateActive), COLORREF(0xFF0000));
    button.SetSelected(FALSE);
    button.setEnabled(false);
    // A disabled button reports the disabled state but draws the normal picture.
    EXPECT_EQ(button.GetDrawState(), CKvxVantorButton::StateDisabled);
    EXPECT_COLOR(button.grab().toImage(), 2, 2, QColor(220, 220, 220));

    // A text top of 0 and of -5 give the same picture.
    button.setEnabled(true);
    button.SetTextColors(0x000000, 0x000000);
    button.SetText("Ab");
    button.SetTextLeft(4);
    button.SetTextTop(0);
    const QImage top0 = button.grab().toImage();
    button.SetTextTop(-5);
    // Tops 0 and -5 draw the same picture; 8 moves the text.
    EXPECT_EQ(button.grab().toImage(), top0);
    button.SetTextTop(8);
    EXPECT_NE(button.grab().toImage(), top0);
}
