// Drawing and layout helpers, pictures.
#include "uiskin/DrawHelpers.h"

#include "SkinTestUtil.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/ImgBase.h"

#include <QBuffer>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(DrawHelpersTest, CenterCtrlsAtBottomPlacesARowOrLeavesItAlone)
{
    struct Case {
        const char *name;
        int parentWidth;
        std::vector<int> widths;
        // Expected x is the centred row with truncating division. Two 80s with gap 30 take 190,
        // giving (400-190)/2 = 105 and then 105+80+30 = 215. Four 50s with gap 5 take 215, giving
        // 185/2 = 92. A row wider than the parent is left where it was.
        std::vector<int> expectedX; // empty: nothing moves
    } cases[] = {
        {"two buttons, gap 30", 400, {80, 80}, {105, 215}},
        {"three buttons, gap 15", 400, {80, 80, 80}, {65, 160, 255}},
        {"one button, gap 5", 400, {80}, {160}},
        {"four buttons, gap 5", 400, {50, 50, 50, 50}, {92, 147, 202, 257}},
        {"wider than the parent", 150, {80, 80}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(c.parentWidth, 100);
        std::vector<QPushButton *> buttons;
        for (int w : c.widths) {
            auto *b = new QPushButton(&parent);
            // The starting position (3, 4) lets an unmoved button be told apart.
            b->setGeometry(3, 4, w, 24);
            buttons.push_back(b);
        }
        std::vector<QWidget *> list(buttons.begin(), buttons.end());
        CenterCtrlsRow(list.data(), static_cast<int>(list.size()), &parent, 12);
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (c.expectedX.empty()) {
                EXPECT_EQ(buttons[i]->pos(), QPoint(3, 4));
            } else {
                // y is 100 - 12 - 24 = 64: the bottom margin of 12 above the parent's bottom edge.
                EXPECT_EQ(buttons[i]->pos(), QPoint(c.expectedX[i], 100 - 12 - 24));
                EXPECT_EQ(buttons[i]->size(), QSize(c.widths[i], 24));
            }
        }
    }
    QWidget parent;
    parent.resize(400, 100);
    QPushButton a(&parent), b(&parent);
    a.resize(80, 24);
    b.resize(80, 24);
    // Gives the same 105, 215 and y 64 as the first case, so for this row it places the buttons
    // like CenterCtrlsRow with margin 12.
    CenterCtrlsAtBottom(&parent, {&a, &b});
    EXPECT_EQ(a.pos(), QPoint(105, 64));
    EXPECT_EQ(b.pos(), QPoint(215, 64));
}

TEST(DrawHelpersTest, GradientLineAndFill)
{
    QImage image(20, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        RECT rect{0, 0, 10, 30};
        // Covers columns 0 to 9: row 0 is the start grey and row 29, the last before the exclusive
        // bottom, is white.
        FillGradientV(&p, &rect, RGB(180, 180, 180), RGB(255, 255, 255));
        RECT empty{5, 5, 5, 20};
        // A zero-width rect and a null painter are passed to check that both are accepted.
        FillGradientV(&p, &empty, 0, 0);
        FillGradientV(nullptr, &rect, 0, 0);
        DrawLineColor(&p, POINT{12, 2}, POINT{18, 2}, RGB(0, 0, 255));
        RECT fill{12, 10, 14, 12};
        // Right and bottom are exclusive, so only x 12 to 13 and y 10 to 11 turn green. Pixel (14,
        // 11) stays white.
        FillRectColor(&p, &fill, RGB(0, 255, 0));
    }
    EXPECT_COLOR(image, 3, 0, QColor(180, 180, 180));
    EXPECT_COLOR(image, 3, 29, QColor(255, 255, 255));
    // The red channel rises from top to bottom.
    EXPECT_LT(Pixel(image, 3, 10).red(), Pixel(image, 3, 20).red());
    EXPECT_COLOR(image, 12, 2, QColor(0, 0, 255));
    EXPECT_COLOR(image, 17, 2, QColor(0, 0, 255));
    EXPECT_COLOR(image, 18, 2, QColor(255, 255, 255)); // the end point is not drawn
    EXPECT_COLOR(image, 13, 11, QColor(0, 255, 0));
    EXPECT_COLOR(image, 14, 11, QColor(255, 255, 255));
}

TEST(DrawHelpersTest, ComboItemData)
{
    QComboBox combo;
    // An empty combo gives -1.
    EXPECT_EQ(ComboFindItemData(&combo, 5, TRUE), -1);
    ComboAddItem(&combo, "a", 10);
    ComboAddItem(&combo, "b", 20);
    // Inserting "c" at index 0 moves "b" to index 2.
    ComboInsertItem(&combo, 0, "c", 30);
    const int before = combo.currentIndex();
    // With FALSE only the index is returned. With TRUE the found item also becomes current.
    EXPECT_EQ(ComboFindItemData(&combo, 20, FALSE), 2);
    EXPECT_EQ(combo.currentIndex(), before);
    EXPECT_EQ(ComboFindItemData(&combo, 20, TRUE), 2);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(ComboFindItemData(&combo, 99, TRUE), -1);
}

TEST(DrawHelpersTest, RoundRegionCutsTheCornersOnly)
{
    // A 101×51 region with corner size 6 loses its corner pixels. Points 3 in from a corner along
    // an edge stay inside, and a zero width gives an empty region.
    const QRegion region = MakeRoundRectRegion(0, 0, 101, 51, 6, 6);
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(100, 50)));
    EXPECT_TRUE(region.contains(QPoint(3, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 3)));
    EXPECT_TRUE(region.contains(QPoint(50, 25)));
    EXPECT_TRUE(region.contains(QPoint(99, 49)));
    EXPECT_TRUE(MakeRoundRectRegion(0, 0, 0, 10, 6, 6).isEmpty());
}

TEST(ImgBaseTest, FactoryLoadDrawAndSave)
{
    // Among 0, 1 and 2, only type 1 yields an object. A fresh object is invalid, 0 wide, and draws
    // nothing without a painter.
    EXPECT_EQ(CreateImgObject(2), nullptr);
    EXPECT_EQ(CreateImgObject(0), nullptr);
    std::unique_ptr<CImgBase> picture = CreateImgObject(1);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsValid());
    EXPECT_EQ(picture->GetWidth(), 0);
    EXPECT_EQ(picture->Draw(nullptr, 0, 0, -1, -1), 0);

    TempProgramFolder folder;
    folder.WriteFile("broken.jpg", "not a picture");
    EXPECT_FALSE(picture->LoadFile(folder.Path() + "broken.jpg"));
    EXPECT_FALSE(picture->IsValid());

    folder.WriteSolidImage("red.png", 6, 4, QColor(255, 0, 0));
    ASSERT_TRUE(picture->LoadFile(folder.Path() + "red.png"));
    EXPECT_EQ(picture->GetWidth(), 6);
    EXPECT_EQ(picture->GetHeight(), 4);
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        // -1, -1 draws at the picture's own size: the 6×4 red covers x 2 to 7 and y 3 to 6,
        // checked at both edges below.
        EXPECT_EQ(picture->Draw(&p, 2, 3, -1, -1), 1); // own size
    }
    EXPECT_COLOR(canvas, 2, 3, QColor(255, 0, 0));
    EXPECT_COLOR(canvas, 7, 6, QColor(255, 0, 0));
    EXPECT_COLOR(canvas, 8, 6, QColor(255, 255, 255));
    EXPECT_COLOR(canvas, 7, 7, QColor(255, 255, 255));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    blue.save(&buffer, "PNG");
    EXPECT_TRUE(picture->LoadMemory(bytes.constData(), static_cast<size_t>(bytes.size())));
    EXPECT_EQ(picture->GetWidth(), 3);
    // A null buffer fails, and the blue picture loaded before is gone after it.
    EXPECT_FALSE(picture->LoadMemory(nullptr, 10));
    EXPECT_FALSE(picture->IsValid());

    ASSERT_TRUE(picture->LoadFile(folder.Path() + "red.png"));
    EXPECT_EQ(picture->SaveJpeg(folder.Path() + "out.jpg"), 1);
    EXPECT_EQ(QImage(folder.Path() + "out.jpg").size(), QSize(6, 4));
    // Gives a non-negative result for a MIME type with an encoder and -1 for one without.
    EXPECT_GE(picture->GetEncoderClsid("image/jpeg"), 0);
    EXPECT_EQ(picture->GetEncoderClsid("image/none"), -1);
}

TEST(GlobalFontTest, PixelHeightsAndWeights)
{
    EXPECT_EQ(CGlobalFont::GetNormalFont().pixelSize(), 11);
    EXPECT_EQ(CGlobalFont::GetBoldFont().pixelSize(), 11);
    EXPECT_EQ(CGlobalFont::GetBoldFont().weight(), QFont::Bold);
    EXPECT_EQ(CGlobalFont::GetBigBoldFont().pixelSize(), 18);
    EXPECT_EQ(CGlobalFont::GetBigBoldFont().weight(), QFont::Bold);
}
