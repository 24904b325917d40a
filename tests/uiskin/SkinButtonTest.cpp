// Skinned buttons: state pictures, texts and their colours, bitmap fallbacks.
#include "SkinTestUtil.h"
#include "uiskin/ButtonSTEX.h"
#include "uiskin/KvxButton.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Four different solid colours, one for each picture, so a single pixel tells which picture was
// drawn.
const QColor kNormal(200, 40, 40), kHover(40, 40, 200), kPressed(40, 160, 40),
    kDisabled(220, 220, 220);

class KvxButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No pressed picture is written; the pressed case below expects the hover picture.
        program.WriteSolidImage("Theme/Default/btn_bk.jpg", 80, 26, kNormal);
        program.WriteSolidImage("Theme/Default/btn_bk_over.jpg", 80, 26, kHover);
        program.WriteSolidImage("Theme/Default/btn_bk_unenable.jpg", 80, 26, kDisabled);
        program.UseAsTheme();
    }
    // The temporary folder goes away with the fixture, so the theme is switched back for the tests
    // that follow.
    void TearDown() override { UseDefaultTheme(); }

    void Hover(QWidget *button)
    {
        // Sending the enter event directly gives the hover state without a shown window or a real
        // mouse.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
    }

    TempProgramFolder program;
};

// Without antialiasing, text pixels carry the pen colour exactly, so the darkest pixel is the text
// colour.
QFont CrispFont()
{
    QFont font;
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

TEST_F(KvxButtonTest, DefaultSkinSizesTheButtonAndDrawsEachState)
{
    CKvxButton button;
    button.move(7, 9);
    // With no arguments the button takes the theme's normal picture, 80 × 26, and keeps its
    // position.
    button.SetImages();
    EXPECT_EQ(button.geometry(), QRect(7, 9, 80, 26));

    struct Case {
        const char *name;
        bool hover, pressed, enabled;
        int state;
        QColor picture;
    } cases[] = {
        {"normal", false, false, true, CKvxButton::StateNormal, kNormal},
        {"hover", true, false, true, CKvxButton::StateHover, kHover},
        {"pressed", false, true, true, CKvxButton::StatePressed, kHover},
        {"disabled", false, false, false, CKvxButton::StateDisabled, kDisabled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CKvxButton b;
        b.SetImages();
        b.setEnabled(c.enabled);
        if (c.hover)
            Hover(&b);
        b.setDown(c.pressed);
        EXPECT_EQ(b.GetDrawState(), c.state);
        const QImage image = b.grab().toImage();
        // The points (2, 2) and (77, 23) lie near opposite corners of the 80 × 26 picture.
        EXPECT_COLOR(image, 2, 2, c.picture);
        EXPECT_COLOR(image, 77, 23, c.picture);
    }
}

TEST_F(KvxButtonTest, ExplicitPicturesFallBackAsDocumented)
{
    program.WriteSolidImage("n.png", 40, 20, kNormal);
    program.WriteSolidImage("p.png", 40, 20, kPressed);
    CKvxButton button;
    // The first picture sets the size, 40 × 20.
    button.SetImages(program.Path() + "n.png", program.Path() + "p.png");
    EXPECT_EQ(button.size(), QSize(40, 20));
    Hover(&button); // hover takes the pressed picture
    EXPECT_COLOR(button.grab().toImage(), 3, 3, kPressed);
    button.setEnabled(false); // disabled takes the normal picture
    EXPECT_COLOR(button.grab().toImage(), 3, 3, kNormal);
}

TEST_F(KvxButtonTest, MissingNormalPictureKeepsTheButtonUsable)
{
    CKvxButton button;
    button.resize(90, 30);
    button.SetImages(program.Path() + "missing.jpg", program.Path() + "missing_too.jpg");
    // When neither picture can be loaded, the size set before stays.
    EXPECT_EQ(button.size(), QSize(90, 30));
}

TEST_F(KvxButtonTest, TextIsDrawnInTheStateColour)
{
    CKvxButton button;
    button.SetImages();
    button.SetCustomFont(CrispFont());
    button.SetText("WWWW");
    EXPECT_EQ(button.text(), QString("WWWW"));
    const QRect textArea(10, 2, 60, 22);
    // Enabled text is black and disabled text is 0x7F7F7F, which RefColor converts from COLORREF.
    EXPECT_EQ(DarkestPixel(button.grab().toImage(), textArea), QColor(0, 0, 0));
    button.setEnabled(false);
    EXPECT_EQ(DarkestPixel(button.grab().toImage(), textArea), RefColor(0x7F7F7F));

    // An empty text is stored as a single space; SetAltText then shows its own text.
    button.SetText(QString());
    EXPECT_EQ(button.text(), QString(" "));
    button.SetAltText("Alt");
    EXPECT_EQ(button.text(), QString("Alt"));
}

TEST(ButtonSTEXTest, DisabledWithoutFourthBitmapShowsGreyFirstBitmap)
{
    TempProgramFolder program;
    // First bitmap: a coloured tile with a black (transparent) border.
    QImage first(20, 10, QImage::Format_RGB32);
    first.fill(Qt::black);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 18; ++x)
            first.setPixel(x, y, qRgb(200, 100, 50));
    first.save(program.Path() + "hover.bmp");
    program.WriteSolidImage("normal.bmp", 20, 10, QColor(10, 120, 10));
    program.WriteSolidImage("sel.bmp", 20, 10, QColor(10, 10, 120));

    CButtonSTEX button;
    button.resize(40, 30);
    ASSERT_TRUE(button.SetBitmaps(program.Path() + "hover.bmp", program.Path() + "normal.bmp",
                                  program.Path() + "sel.bmp"));

    // (20, 15) is the centre of the 40 × 30 button and, as the checks show, falls inside the tile.
    EXPECT_COLOR(button.grab().toImage(), 20, 15, QColor(10, 120, 10)); // normal: second
    button.SetSelected(TRUE);
    EXPECT_COLOR(button.grab().toImage(), 20, 15, QColor(10, 10, 120)); // selected: third
    button.SetSelected(FALSE);
    button.setEnabled(false);
    const QImage image = button.grab().toImage();
    const QColor face = button.palette().color(QPalette::Button);
    // Luminance weights give 0.299 × 200 + 0.587 × 100 + 0.114 × 50 = 124.2, truncated to 124 for
    // the tile in the grey copy.
    const int grey = static_cast<int>(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
    EXPECT_COLOR(image, 20, 15, QColor(grey, grey, grey));
    // The first bitmap's black border is painted 0x828282 in the grey copy;
    // around the bitmap the background shows.
    EXPECT_COLOR(image, 10, 10, QColor(0x82, 0x82, 0x82));
    EXPECT_COLOR(image, 1, 1, face);
}

TEST(ButtonSTEXTest, BlackPixelsOfABitmapAreTransparent)
{
    TempProgramFolder program;
    QImage tile(20, 10, QImage::Format_RGB32);
    tile.fill(Qt::black);
    tile.setPixel(10, 5, qRgb(250, 250, 0));
    tile.save(program.Path() + "normal.bmp");
    CButtonSTEX button;
    button.resize(20, 10);
    // Only the first bitmap is given, and the button is exactly the bitmap's size.
    ASSERT_TRUE(button.SetBitmaps(program.Path() + "normal.bmp"));
    const QImage image = button.grab().toImage();
    EXPECT_COLOR(image, 10, 5, QColor(250, 250, 0));
    // Every pixel but (10, 5) is black, so the button face shows through there.
    EXPECT_COLOR(image, 3, 3, button.palette().color(QPalette::Button));
}

TEST_F(KvxButtonTest, HoverPassesFromOneButtonToTheNext)
{
    QWidget parent;
    parent.resize(300, 100);
    CKvxButton first(&parent), second(&parent);
    first.SetImages();
    second.SetImages();
    first.move(10, 10);
    second.move(150, 10);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Real mouse moves need the shown parent; moving onto the second button takes the hover away
    // from the first.
    QTest::mouseMove(&first, QPoint(20, 10));
    EXPECT_TRUE(first.IsHovering());
    EXPECT_FALSE(second.IsHovering());
    QTest::mouseMove(&second, QPoint(20, 10));
    EXPECT_FALSE(first.IsHovering());
    EXPECT_TRUE(second.IsHovering());
    EXPECT_COLOR(second.grab().toImage(), 2, 2, kHover);
    EXPECT_COLOR(first.grab().toImage(), 2, 2, kNormal);
}
