// Message box: its size from the text, its buttons and its answers.
#include "SkinTestUtil.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "uiskin/GlobalFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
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
        // This 80x26 picture is what ButtonsOfEachType expects as the size of every button, and it
        // sits in a temporary program folder so no real theme is touched.
        program.WriteSolidImage("Theme/Default/btn_bk.jpg", 80, 26, QColor(240, 240, 240));
        // The picture is written first so that the theme loaded here already finds it.
        program.UseAsTheme();
    }
    // Switching back to the default theme keeps this fixture's pictures from reaching the tests
    // that run after it.
    void TearDown() override { UseDefaultTheme(); }
    TempProgramFolder program;
};

} // namespace

// The table's sizes fit a width of 120 + 6 px per column and a height of 135 + 13 px per line,
// with at least 3 lines and 30 columns. For example, 40 columns give 120 + 240 = 360 and 5 lines
// give 135 + 65 = 200. Columns stop at 100 and lines at 50, so the 60-line text gives 785.
TEST_F(MsgTipTest, TextDecidesLinesColumnsAndTheLeastSize)
{
    struct Case {
        const char *name;
        QString text;
        int lines, columns;
        // The case "two long lines" counts 2 lines for 101 columns and 3 lines for 300 columns, 5
        // in all, which fits one extra line for each started 100 columns.
        QSize size; // the least; a text the font draws larger makes the box larger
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
    // A fresh box for each case keeps one case's text and size from carrying over into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(MB_OK);
        box.SetText(c.text, "Caption");
        EXPECT_EQ(box.GetLines(), c.lines);
        EXPECT_EQ(box.GetColumns(), c.columns);
        // BoxSize is static and depends only on columns and lines, so it gives the least size
        // before any font is applied.
        EXPECT_EQ(CDlgMsgTip::BoxSize(c.columns, c.lines), c.size);
        // The checks after show use at least rather than equal, because the box grows when its
        // font draws the text wider or taller than the least size.
        box.show();
        EXPECT_GE(box.width(), c.size.width());
        EXPECT_GE(box.height(), c.size.height());
        EXPECT_EQ(box.windowTitle(), QString("Caption"));
        box.hide();
    }
    // With a short text that the font fits, the shown box stays at exactly the least 300x174, with
    // no growth for the empty caption.
    CDlgMsgTip small(MB_OK);
    small.SetText("Hello", "");
    small.show();
    EXPECT_EQ(small.size(), QSize(300, 174)) << "a short text keeps the least box";
}

namespace
{
// Bands of pixel rows in the area that hold dark ink.
int InkLines(const QImage &image, const QRect &area);

// Only the red channel is tested, so any pixel below 0x80 counts as dark ink on the light
// background. The scan stops at the first such pixel.
bool InkInRow(const QImage &image, const QRect &area, int y)
{
    for (int x = area.left(); x <= area.right(); ++x)
        if (Pixel(image, x, y).red() < 0x80)
            return true;
    return false;
}
} // namespace

// The box is as large as its text drawn in its font, up to the screen; a
// text taller than the screen scrolls. Nothing is cut at the text's edges.
TEST_F(MsgTipTest, BoxHoldsItsTextUpToTheScreenAndScrollsBeyond)
{
    // The `%1` is zero-padded to two digits, so the paths run from CH01 to CH16 and every line has
    // the same length.
    QStringList paths;
    for (int i = 1; i <= 16; ++i)
        paths << QString(
                     "/media/driver/CARD-0417/2026-05-14/CH%1/2026-05-14-09-30-00_%1.grec deleted")
                     .arg(i, 2, 10, QChar('0'));
    struct Case {
        const char *name;
        QString text;
        // The flag is true only where the text is taller than the available screen.
        bool scrolls;
    } cases[] = {
        {"one channel and the question",
         "CH1:2026-05-14-09-30-00_01.grec\n\nThese files will be deleted for good. Go on?", false},
        {"sixteen long paths", paths.join('\n') + "\n", false},
        {"a word longer than a line", QString(330, 'W'), false},
        {"Chinese", QString::fromUtf8("这些文件将被永久删除。是否继续？\n").repeated(6), false},
        {"more lines than the screen holds", QString("line\n").repeated(120) + "end", true},
    };
    // The available geometry excludes areas the desktop reserves, and the box must fit inside it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // These metrics come from the global normal font, which the checks below take to be the font
    // the box draws its text with.
    const QFontMetrics metrics(CGlobalFont::GetNormalFont());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(MB_OKCANCEL);
        box.SetText(c.text, "");
        box.show();
        EXPECT_LE(box.width(), screen.width());
        EXPECT_LE(box.height(), screen.height());
        const QRect area = box.GetTextArea();
        // At least a line of the font for each line of the text, more where
        // a line is wider than the area.
        int lines = 0;
        // This is a lower bound on drawn rows: each text line needs ceil(width / area width) rows,
        // and at least 1 even when empty. For example, 700 px in a 600 px area gives (700 + 599) /
        // 600 = 2.
        for (const QString &line : c.text.split('\n')) {
            const int width = metrics.horizontalAdvance(line);
            lines += std::max(1, (width + area.width() - 1) / area.width());
            // A line of 80 characters or fewer must fit the area's width, so the box widens for it
            // instead of wrapping it.
            if (line.size() <= 80) {
                EXPECT_LE(width, area.width()) << "a line this short is not broken";
            }
        }
        // The visible height plus the scroll range must hold every row, so no line of text is out
        // of reach.
        EXPECT_GE(area.height() + box.GetScrollRange(), lines * metrics.height());
        EXPECT_EQ(box.GetScrollRange() > 0, c.scrolls);
        // The null test short-circuits, so a box without a scroll bar counts as not scrolling.
        EXPECT_EQ(box.GetScrollBar() && box.GetScrollBar()->isVisible(), c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(box.height(), screen.height());
            // The End key must move the scroll bar to its maximum, which is the full range.
            QTest::keyClick(&box, Qt::Key_End); // the last lines
            EXPECT_EQ(box.GetScrollBar()->value(), box.GetScrollRange());
        }
        const QImage image = box.RenderToImage();
        EXPECT_GT(InkLines(image, area), 0);
        // After End the view may start partway through a line, so the top edge is checked only
        // when nothing scrolls. The bottom edge is checked in both cases.
        if (!c.scrolls) {
            EXPECT_FALSE(InkInRow(image, area, area.top())) << "a line cut at the top";
        }
        EXPECT_FALSE(InkInRow(image, area, area.bottom())) << "a line cut at the bottom";
        box.hide();
    }
}

// The expected x positions assume the least box width of 300, which the short text "Text" keeps.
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
            // A single 80 px button is centred, giving an x of 110.
            EXPECT_EQ(ok->x(), (300 - 80) / 2);
        }
        if (c.type == MB_OKCANCEL) {
            // Two 80 px buttons spaced 110 px apart span 55 to 245, which leaves 55 px on each
            // side.
            EXPECT_EQ(ok->x(), 55); // (300 + 30 - 220) / 2
            EXPECT_EQ(cancel->x(), ok->x() + 110);
        }
        if (c.type == MB_YESNOCANCEL) {
            EXPECT_LT(ok->x(), no->x());
            EXPECT_LT(no->x(), cancel->x());
        }
    }
}

// Each case runs the box modal and acts on it once it is up. The expected answer comes from
// DoModal. Escape on an OK-only box answers IDOK, and the first button answers IDYES on a
// yes/no/cancel box.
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
             // The buttons are found by object name, so renaming msgOk, msgNo, msgCancel or
             // popupClose breaks these cases.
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
        // The action is registered before DoModal because DoModal blocks until the box closes.
        WhenModal(c.act);
        // The timer is parented to the box, so it dies with it. If an action fails to close the
        // box, DoModal returns -1 after 3 s and the case fails instead of hanging.
        QTimer::singleShot(3000, &box, [&box] { box.done(-1); }); // never hang
        EXPECT_EQ(box.DoModal(), c.answer);
    }
}

TEST_F(MsgTipTest, IconAndTextArePaintedOverTheBackground)
{
    // The second UseAsTheme reloads the theme so the icon picture written after SetUp is found.
    program.WriteSolidImage("Theme/Default/msg_tip.png", 40, 40, QColor(10, 150, 60));
    program.UseAsTheme();
    CDlgMsgTip box(MB_OK);
    box.SetText("WWWWWWWWWW", "");
    box.show();
    const QImage image = box.RenderToImage();
    // The 40x40 icon drawn at (50, 70) covers 50..89 and 70..109. The pixel at (90, 110) just past
    // its corner shows the white background.
    EXPECT_COLOR(image, 50, 70, QColor(10, 150, 60)); // icon at (50, 70), own size
    EXPECT_COLOR(image, 89, 109, QColor(10, 150, 60));
    EXPECT_COLOR(image, 90, 110, QColor(255, 255, 255));
    // The rectangle is the least box's text area: 180 wide (300 - 120) and 39 high (174 - 60 -
    // 75). The darkest ink there must be a grey near 0x3C.
    const QColor ink = DarkestPixel(image, QRect(100, 75, 180, 174 - 60 - 75));
    EXPECT_NEAR(ink.red(), 0x3C, 25);
    EXPECT_EQ(ink.red(), ink.green());
}

namespace
{
// Text lines in the area: bands of pixel rows that hold dark ink.
int InkLines(const QImage &image, const QRect &area)
{
    // A band starts each time an ink row follows a row without ink. For example, rows none, ink,
    // ink, none, ink give 2 bands.
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        // Scanning a row stops at its first dark pixel.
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
        bool wraps;
    } cases[] = {
        {"160-character word", QString(160, 'W'), true},
        {"words then a long one", "Path: " + QString(180, 'M') + " end", true},
        {"Chinese text", QString::fromUtf8("文件已加密，请输入密码后再打开。"), false},
    };
    const QFontMetrics metrics(CGlobalFont::GetNormalFont());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(MB_OK);
        box.SetText(c.text, "");
        box.show();
        const QRect text = box.GetTextArea();
        // The text area has a 100 px left margin, a 20 px right margin, 75 px at the top and 60 px
        // at the bottom, whatever the box's size.
        ASSERT_EQ(text, QRect(100, 75, box.width() - 120, box.height() - 60 - 75));
        if (c.wraps) { // the long word does not fit one line of the area
            // This assert makes sure a wrapping case really is wider than one line of the area, or
            // the wrap check would prove nothing.
            ASSERT_GT(metrics.horizontalAdvance(c.text), text.width());
        }
        const QImage image = box.RenderToImage();
        // The text is there, the part that does not fit goes to the next
        // line, and nothing runs past the area's right edge.
        EXPECT_LT(DarkestPixel(image, text).red(), 0x80);
        // The 16 Chinese characters fit one line of the area, so that case draws exactly one band.
        EXPECT_EQ(InkLines(image, text) > 1, c.wraps);
        // The 18 columns just right of the area must stay white, which shows that no part of a
        // long word was drawn past the edge.
        const QRect rightMargin(text.right() + 1, 75, 18, text.height());
        EXPECT_EQ(DarkestPixel(image, rightMargin), QColor(255, 255, 255));
    }
}
