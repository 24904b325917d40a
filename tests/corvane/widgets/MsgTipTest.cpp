// Message box: its size from the text, its buttons and its answers.
#include "SkinTestUtil.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "uiskin/GlobalFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

class MsgTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.WriteSolidImage("Theme/Default/btn_bk.jpg", 80, 26, QColor(240, 240, 240));
        program.UseAsTheme();
    }
    void TearDown() override { UseDefaultTheme(); }
    TempProgramFolder program;
};

} // namespace

TEST_F(MsgTipTest, TextDecidesLinesColumnsAndSize)
{
    struct Case {
        const char *name;
        QString text;
        int lines, columns;
        QSize size;
    } cases[] = {
        {"short text", "Hello", 3, 30, QSize(300, 174)},
        {"one line of 250 bytes", QString(250, 'x'), 3, 100, QSize(720, 174)},
        {"60 lines", QString("line\n").repeated(59) + "end", 50, 30, QSize(300, 785)},
        {"empty lines count", "a\n\n\n\nb", 5, 30, QSize(300, 200)},
        {"carriage return not counted", QString(40, 'y') + "\r\nz", 3, 40, QSize(360, 174)},
        {"wide characters take two columns", QString(40, QChar(0x4E2D)), 3, 80, QSize(600, 174)},
        {"wide characters past 100 columns", QString(70, QChar(0x4E2D)), 3, 100, QSize(720, 174)},
        {"accented letters take one", QString(40, QChar(0x00E9)), 3, 40, QSize(360, 174)},
        {"two long lines", QString(101, 'a') + "\n" + QString(300, 'b'), 5, 100, QSize(720, 200)},
        {"empty text", "", 3, 30, QSize(300, 174)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(MB_OK);
        box.SetText(c.text, "Caption");
        EXPECT_EQ(box.GetLines(), c.lines);
        EXPECT_EQ(box.GetColumns(), c.columns);
        box.show();
        EXPECT_EQ(box.size(), c.size);
        EXPECT_EQ(box.windowTitle(), QString("Caption"));
        box.hide();
    }
}

TEST_F(MsgTipTest, ButtonsOfEachType)
{
    struct Case {
        int type;
        bool ok, no, cancel;
    } cases[] = {
        {MB_OK, true, false, false},
        {MB_OKCANCEL, true, false, true},
        {MB_YESNOCANCEL, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        CDlgMsgTip box(c.type);
        box.SetText("Text", "");
        box.show();
        CKvxTextButton *ok = box.GetButton(CDlgMsgTip::kIdOk);
        CKvxTextButton *no = box.GetButton(CDlgMsgTip::kIdNo);
        CKvxTextButton *cancel = box.GetButton(CDlgMsgTip::kIdCancel);
        EXPECT_EQ(ok->isVisible(), c.ok);
        EXPECT_EQ(no->isVisible(), c.no);
        EXPECT_EQ(cancel->isVisible(), c.cancel);
        EXPECT_EQ(ok->size(), QSize(80, 26)); // default button picture
        // Every shown button sits 12 px above the bottom.
        EXPECT_EQ(ok->geometry().bottom(), 174 - 12 - 1);
        if (c.type == MB_OK) {
            EXPECT_EQ(ok->x(), (300 - 80) / 2);
        }
        if (c.type == MB_OKCANCEL) {
            EXPECT_EQ(ok->x(), 55); // (300 + 30 - 220) / 2
            EXPECT_EQ(cancel->x(), ok->x() + 110);
        }
        if (c.type == MB_YESNOCANCEL) {
            EXPECT_LT(ok->x(), no->x());
            EXPECT_LT(no->x(), cancel->x());
        }
    }
}

TEST_F(MsgTipTest, AnswersToKeysAndButtons)
{
    struct Case {
        const char *name;
        int type;
        std::function<void(QWidget *)> act;
        int answer;
    } cases[] = {
        {"type 0, Esc", MB_OK, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, IDOK},
        {"type 1, Esc", MB_OKCANCEL, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); },
         IDCANCEL},
        {"type 3, Esc", MB_YESNOCANCEL, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); },
         IDCANCEL},
        {"type 1, Enter", MB_OKCANCEL, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); },
         IDOK},
        {"type 1, Space on Cancel", MB_OKCANCEL,
         [](QWidget *w) {
             auto *cancel = w->findChild<QWidget *>("msgCancel");
             QTest::keyClick(cancel, Qt::Key_Space);
         },
         IDOK},
        {"type 1, Cancel clicked", MB_OKCANCEL,
         [](QWidget *w) {
             QTest::mouseClick(w->findChild<QWidget *>("msgCancel"), Qt::LeftButton);
         },
         IDCANCEL},
        {"type 3, No clicked", MB_YESNOCANCEL,
         [](QWidget *w) { QTest::mouseClick(w->findChild<QWidget *>("msgNo"), Qt::LeftButton); },
         IDNO},
        {"type 3, OK clicked", MB_YESNOCANCEL,
         [](QWidget *w) { QTest::mouseClick(w->findChild<QWidget *>("msgOk"), Qt::LeftButton); },
         IDYES},
        {"type 0, title close", MB_OK,
         [](QWidget *w) {
             QTest::mouseClick(w->findChild<QWidget *>("popupClose"), Qt::LeftButton);
         },
         IDOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(c.type);
        box.SetText("Question?", "");
        WhenModal(c.act);
        QTimer::singleShot(3000, &box, [&box] { box.done(-1); }); // never hang
        EXPECT_EQ(box.DoModal(), c.answer);
    }
}

TEST_F(MsgTipTest, IconAndTextArePaintedOverTheBackground)
{
    program.WriteSolidImage("Theme/Default/msg_tip.png", 40, 40, QColor(10, 150, 60));
    program.UseAsTheme();
    CDlgMsgTip box(MB_OK);
    box.SetText("WWWWWWWWWW", "");
    box.show();
    const QImage image = box.RenderToImage();
    EXPECT_COLOR(image, 50, 70, QColor(10, 150, 60)); // icon at (50, 70), own size
    EXPECT_COLOR(image, 89, 109, QColor(10, 150, 60));
    EXPECT_COLOR(image, 90, 110, QColor(255, 255, 255));
    const QColor ink = DarkestPixel(image, QRect(100, 75, 180, 174 - 60 - 75));
    EXPECT_NEAR(ink.red(), 0x3C, 25);
    EXPECT_EQ(ink.red(), ink.green());
}

namespace
{
// Text lines in the area: bands of pixel rows that hold dark ink.
int InkLines(const QImage &image, const QRect &area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = Pixel(image, x, y).red() < 0x80;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}
} // namespace

TEST_F(MsgTipTest, LongWordsWrapInsteadOfBeingCut)
{
    struct Case {
        const char *name;
        QString text;
        int width;
        bool wraps;
    } cases[] = {
        {"60-character word", QString(60, 'W'), 480, true},
        {"words then a long one", "Path: " + QString(80, 'M') + " end", 660, true},
        {"Chinese text", QString::fromUtf8("文件已加密，请输入密码后再打开。"), 312, false},
    };
    const QFontMetrics metrics(CGlobalFont::GetNormalFont());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(MB_OK);
        box.SetText(c.text, "");
        box.show();
        ASSERT_EQ(box.width(), c.width); // columns by characters, wide ones two
        const QRect text(100, 75, box.width() - 120, box.height() - 60 - 75);
        if (c.wraps) { // the long word does not fit one line of the area
            ASSERT_GT(metrics.horizontalAdvance(c.text), text.width());
        }
        const QImage image = box.RenderToImage();
        // The text is there, the part that does not fit goes to the next
        // line, and nothing runs past the area's right edge.
        EXPECT_LT(DarkestPixel(image, text).red(), 0x80);
        EXPECT_EQ(InkLines(image, text) > 1, c.wraps);
        const QRect rightMargin(text.right() + 1, 75, 18, text.height());
        EXPECT_EQ(DarkestPixel(image, rightMargin), QColor(255, 255, 255));
    }
}
