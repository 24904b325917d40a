/*
 * The program's message box. SetText measures the text into columns and lines. OnInitDialog sizes
 * the box with FitSize against the free area of the screen, centres it there, shows the buttons
 * for the type and adds a scroll bar when the wrapped text is taller than the text area.
 * OnPopupPaint draws the icon and the wrapped text, moved up by the scroll value or centred when
 * it fits. A key filter on the box and on its children scrolls with the arrow and page keys. The
 * buttons and reject turn the answer into IDOK, IDYES, IDNO or IDCANCEL, depending on the type.
 */
#include "corvane/widgets/DlgMsgTip.h"

#include "common/CommonFunc.h"
#include "corvane/foundation/Language.h"
#include "corvane/widgets/WrappedText.h"
#include "uiskin/DrawHelpers.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/PathManager.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unicode/uchar.h>

namespace
{

// Columns in a line before SetText counts it as wrapped; FitSize also uses it as the line length
// in average characters.
constexpr int kMaxLineColumns = 100;
// These bound the measured size: at least 30 columns, and between 3 and 50 lines.
constexpr int kMinColumns = 30;
constexpr int kMinLines = 3;
constexpr int kMaxLines = 50;
// The text's place: its left and top, and what the box keeps right of it and
// below it (the buttons).
constexpr int kTextLeft = 100;
constexpr int kTextTop = 75;
constexpr int kTextRightMargin = 20;
constexpr int kTextBottomMargin = 60;
// The bar is centred in the 20-pixel right margin, 2 pixels in from each side.
constexpr int kScrollBarWidth = 16;

// Columns a line takes: one per character, two for the wide characters of
// East Asian scripts, which are drawn about twice as wide.
int LineColumns(QStringView line)
{
    // Example: "ab" followed by one wide CJK character counts 1 + 1 + 2 = 4 columns.
    int columns = 0;
    for (const char32_t c : line.toUcs4()) {
        const int width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
        columns += (width == U_EA_WIDE || width == U_EA_FULLWIDTH) ? 2 : 1;
    }
    return columns;
}

} // namespace

CDlgMsgTip::CDlgMsgTip(int type, QWidget *parent)
    : CDlgPopupBase(parent), m_nType(type), m_pIcon(CreateImgObject(1))
{
    m_pIcon->LoadFile(PopupThemeFolder() + QStringLiteral("msg_tip.png"));
    m_pOk = new CKvxTextButton(this);
    m_pCancel = new CKvxTextButton(this);
    m_pNo = new CKvxTextButton(this);
    m_pOk->setObjectName(QStringLiteral("msgOk"));
    m_pCancel->setObjectName(QStringLiteral("msgCancel"));
    m_pNo->setObjectName(QStringLiteral("msgNo"));
    connect(m_pOk, &QAbstractButton::clicked, this, &CDlgMsgTip::OnOK);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CDlgMsgTip::OnCancel);
    connect(m_pNo, &QAbstractButton::clicked, this, &CDlgMsgTip::OnNo);
}

CDlgMsgTip::~CDlgMsgTip() = default;

QSize CDlgMsgTip::BoxSize(int columns, int lines)
{
    return QSize(columns * 6 + kTextLeft + kTextRightMargin,
                 lines * 13 + kTextTop + kTextBottomMargin);
}

int CDlgMsgTip::TextHeight(int width) const
{
    // At least 1 keeps the wrap width positive when the text area has shrunk to nothing.
    const CWrappedText text(m_strText, CGlobalFont::GetNormalFont(), std::max(1, width));
    return int(std::ceil(text.Height()));
}

QSize CDlgMsgTip::FitSize(const QSize &available) const
{
    constexpr int kMarginsX = kTextLeft + kTextRightMargin;
    constexpr int kMarginsY = kTextTop + kTextBottomMargin;
    const QSize least = BoxSize(m_nColumns, m_nLines);
    const QFont font = CGlobalFont::GetNormalFont();
    // As wide as the widest line, wrapping at 100 average characters.
    const int widest = int(std::ceil(CWrappedText(m_strText, font, 0).Width()));
    const int longest = int(std::ceil(QFontMetricsF(font).averageCharWidth() * kMaxLineColumns));
    const int width =
        std::min(std::max(least.width(), std::min(widest, longest) + kMarginsX), available.width());
    // The height comes from the text wrapped to the width just chosen, less the margins.
    const int height = std::min(std::max(least.height(), TextHeight(width - kMarginsX) + kMarginsY),
                                available.height());
    return QSize(width, height);
}

QRect CDlgMsgTip::GetTextArea() const
{
    // Clamped to 0 so that a box smaller than its margins gives an empty area rather than a
    // negative one.
    return QRect(kTextLeft, kTextTop, std::max(0, width() - kTextLeft - kTextRightMargin),
                 std::max(0, height() - kTextTop - kTextBottomMargin));
}

int CDlgMsgTip::GetScrollRange() const
{
    const QRect area = GetTextArea();
    // Example: text 2000 high in an area 900 high gives a range of 1100; a text of 600 gives 0.
    return std::max(0, TextHeight(area.width()) - area.height());
}

void CDlgMsgTip::SetText(const QString &text, const QString &caption)
{
    m_strText = text;
    m_strCaption = caption;
    // lines counts the breaks from the whole text, and only the stored result is clamped.
    long lines = 0;
    int columns = kMinColumns;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        // Removes the carriage return of CRLF lines so that it adds no column.
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        const int length = LineColumns(piece);
        // Example: a line of 40 columns adds 1 line and raises the columns to 40. A line of 250
        // adds (250 + 99) / 100 = 3 lines and sets the columns to 100. An empty text is one empty
        // piece, so it gives 1 line, clamped to 3, and 30 columns.
        if (length <= kMaxLineColumns) {
            ++lines;
            columns = std::max(columns, length);
        } else {
            lines += (length + kMaxLineColumns - 1) / kMaxLineColumns;
            columns = kMaxLineColumns;
        }
    }
    m_nLines = static_cast<int>(std::clamp<long>(lines, kMinLines, kMaxLines));
    m_nColumns = columns;
}

CKvxTextButton *CDlgMsgTip::GetButton(int id) const
{
    switch (id) {
    case kIdOk:
        return m_pOk;
    case kIdCancel:
        return m_pCancel;
    case kIdNo:
        return m_pNo;
    default:
        return nullptr;
    }
}

BOOL CDlgMsgTip::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    // All three are hidden first; PlaceButtons shows only those that the type uses.
    for (CKvxTextButton *button : {m_pOk, m_pCancel, m_pNo}) {
        button->hide();
        button->SetImages();
    }
    SetTitle(m_strCaption);
    QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a 32768-pixel square stands in as the free area, so the box takes its
    // own measured size.
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    const QSize size = FitSize(desktop.size());
    setFixedSize(size);
    move(desktop.center() - QPoint(size.width() / 2, size.height() / 2));
    // Both place children from width() and height(), so they must follow setFixedSize.
    PlaceButtons();
    PlaceScrollBar();
    // Enter and Space answer OK wherever the focus is.
    installEventFilter(this);
    // Children are filtered as they exist now, which includes the scroll bar if PlaceScrollBar has
    // just made it.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    m_pOk->setFocus();
    return TRUE;
}

void CDlgMsgTip::PlaceButtons()
{
    m_pOk->show();
    switch (m_nType) {
    case MB_OK:
        m_pOk->SetText(LangText(10001));
        // A single button is centred by hand, 12 pixels above the bottom edge.
        m_pOk->move((width() - m_pOk->width()) / 2, height() - 12 - m_pOk->height());
        break;
    case MB_YESNOCANCEL:
        // For the Yes/No types m_pOk is the Yes button: OnOK answers IDYES.
        m_pOk->SetText(LangText(11117));
        m_pNo->SetText(LangText(11118));
        m_pCancel->SetText(LangText(10003));
        m_pNo->show();
        m_pCancel->show();
        CenterCtrlsAtBottom(this, {m_pOk, m_pNo, m_pCancel});
        break;
    case MB_YESNO:
        m_pOk->SetText(LangText(11117));
        m_pNo->SetText(LangText(11118));
        m_pNo->show();
        CenterCtrlsAtBottom(this, {m_pOk, m_pNo});
        break;
    // This branch includes MB_OKCANCEL.
    default: // OK and Cancel for every other type
        m_pOk->SetText(LangText(10001));
        m_pCancel->SetText(LangText(10003));
        m_pCancel->show();
        CenterCtrlsAtBottom(this, {m_pOk, m_pCancel});
        break;
    }
}

void CDlgMsgTip::PlaceScrollBar()
{
    // In the margin right of the text, so that the text keeps its lines.
    const int range = GetScrollRange();
    // When the text fits, the bar is hidden and the paint code centres the text.
    if (range <= 0) {
        if (m_pScroll)
            m_pScroll->hide();
        return;
    }
    // The bar is made once and reused when later resizes need it again.
    if (!m_pScroll) {
        m_pScroll = new QScrollBar(Qt::Vertical, this);
        m_pScroll->setObjectName(QStringLiteral("msgScroll"));
        m_pScroll->setFocusPolicy(Qt::NoFocus);
        // The paint code reads the bar's value, so each change repaints the box.
        connect(m_pScroll, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    const QRect area = GetTextArea();
    // Example: box width 820, text area 100..799, so the bar spans x 802..817 within the margin
    // 800..819.
    m_pScroll->setGeometry(area.right() + 1 + (kTextRightMargin - kScrollBarWidth) / 2, area.top(),
                           kScrollBarWidth, area.height());
    m_pScroll->setRange(0, range);
    // A page scrolls one area height, and a single step scrolls one line of the text font.
    m_pScroll->setPageStep(area.height());
    m_pScroll->setSingleStep(QFontMetrics(CGlobalFont::GetNormalFont()).lineSpacing());
    m_pScroll->show();
}

void CDlgMsgTip::OnPopupSize(int, int, int)
{
    // Before OnInitDialog has shown the OK button, resizes are ignored.
    if (m_pOk && m_pOk->isVisible()) {
        PlaceButtons();
        PlaceScrollBar();
    }
}

void CDlgMsgTip::wheelEvent(QWheelEvent *event)
{
    // Wheel turns anywhere over the box scroll the text once the bar is shown.
    if (m_pScroll && m_pScroll->isVisible())
        QCoreApplication::sendEvent(m_pScroll, event);
    else
        CDlgPopupBase::wheelEvent(event);
}

void CDlgMsgTip::OnPopupPaint(QPainter &painter)
{
    m_pIcon->Draw(&painter, 50, 70, -1, -1);
    if (m_strText.isEmpty())
        return;
    const QRect area = GetTextArea();
    // Lines break between words, and inside a word too long for a line
    // rather than cutting it off. Tabs expand; '&' is shown as it is.
    const CWrappedText text(m_strText, CGlobalFont::GetNormalFont(), std::max(1, area.width()));
    qreal top = area.top();
    // The value moves the text up by the scrolled pixels. When it fits, example: area 300 high and
    // text 120 high moves the top down by 90.
    if (m_pScroll && m_pScroll->isVisible())
        top -= m_pScroll->value();
    else
        top += (area.height() - text.Height()) / 2; // centred when it fits
    painter.save();
    // Clipping keeps lines that are scrolled out of the area off the icon, the title and the
    // buttons.
    painter.setClipRect(area);
    painter.setPen(QColor(0x3C, 0x3C, 0x3C));
    text.Draw(painter, QPointF(area.left(), top));
    painter.restore();
}

bool CDlgMsgTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // This also holds while No or Cancel has the focus, so Space on them answers as OK does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            OnOK();
            return true;
        }
        // The arrow, page, Home and End keys go to the bar only while it is shown; any other key
        // goes on to the base filter.
        if (m_pScroll && m_pScroll->isVisible()) {
            const auto action = [key] {
                switch (key) {
                case Qt::Key_Up:
                    return QAbstractSlider::SliderSingleStepSub;
                case Qt::Key_Down:
                    return QAbstractSlider::SliderSingleStepAdd;
                case Qt::Key_PageUp:
                    return QAbstractSlider::SliderPageStepSub;
                case Qt::Key_PageDown:
                    return QAbstractSlider::SliderPageStepAdd;
                case Qt::Key_Home:
                    return QAbstractSlider::SliderToMinimum;
                case Qt::Key_End:
                    return QAbstractSlider::SliderToMaximum;
                default:
                    return QAbstractSlider::SliderNoAction;
                }
            }();
            if (action != QAbstractSlider::SliderNoAction) {
                m_pScroll->triggerAction(action);
                return true;
            }
        }
    }
    return CDlgPopupBase::eventFilter(watched, event);
}

void CDlgMsgTip::OnOK()
{
    // The Yes/No types answer IDYES, and every other type answers IDOK.
    done(m_nType == MB_YESNOCANCEL || m_nType == MB_YESNO ? IDYES : IDOK);
}

void CDlgMsgTip::OnNo()
{
    done(IDNO);
}

void CDlgMsgTip::OnCancel()
{
    reject();
}

void CDlgMsgTip::reject()
{
    // Esc, the title bar's close button and Cancel end here.
    switch (m_nType) {
    // MB_OK has no other answer, MB_YESNO has no Cancel button, and every other type answers
    // IDCANCEL.
    case MB_OK:
        done(IDOK);
        break;
    case MB_YESNO:
        done(IDNO);
        break;
    default:
        done(IDCANCEL);
        break;
    }
}

int CDlgMsgTip::DoModal()
{
    // Logs the text before the box blocks in exec.
    TraceDebug("CDlgMsgTip::DoModal(%s)", m_strText.toUtf8().constData());
    return exec();
}

int ShowMessageTip(const QString &text, int type, QWidget *parent, const QString &caption)
{
    // The box lives on the stack for the length of the modal loop, and its answer is what done was
    // given.
    CDlgMsgTip box(type, parent);
    box.SetText(text, caption);
    return box.DoModal();
}
