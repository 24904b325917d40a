/*
 * One preview cell: an image child widget sits in the upper part of the cell and three or four
 * text lines sit below it. SetRecord fills the texts and calls RecalcLayout, which splits the
 * height between the picture frame and the text area. GetTextFont caches the font that
 * ChooseTextFont measures, keyed on the line texts and the text-area size. paintEvent draws the
 * frame and text only while the picture has an image. Clicks, whether they come from the image
 * child as WM_IMG_* messages or from the cell itself, are posted to the parent as WM_PREVIEW_CELL
 * with the kind and the cell number.
 */
#include "corvane/preview/WndPreview.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/FileGroupRecord.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndImg.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace
{
constexpr int kTextStatusLabel = 10154;
constexpr int kTextStartLabel = 11102;
constexpr int kTextDurationLabel = 10156;
constexpr int kTextAlarmTypesLabel = 10018;
constexpr int kTextAlarm = 10160;
constexpr int kTextNormal = 10161;
// Below this the lines are cut rather than made smaller.
constexpr int kLeastFontHeight = 9;
// At the least height a line too wide is drawn narrower, down to this
// width (percent), before it is cut.
constexpr int kNarrowestStretch = 75;

// The size a line of text takes in the font, with the fonts that stand in
// for glyphs it lacks (Chinese text) counted.
QSizeF LineSize(const QFont &font, const QString &text)
{
    // The line is laid out with no width limit, so naturalTextWidth is the width of the whole
    // text; an invalid line yields an empty size.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? QSizeF(line.naturalTextWidth(), line.height()) : QSizeF();
}

// The tallest and the widest of the lines in the font.
QSize LinesExtent(const QFont &font, const QStringList &lines)
{
    // The result starts as a default QSize, so an empty list returns it unchanged; each line's
    // size is rounded up before the larger width and height are kept.
    QSize extent;
    for (const QString &line : lines) {
        const QSizeF size = LineSize(font, line);
        extent = extent.expandedTo(QSize(static_cast<int>(std::ceil(size.width())),
                                         static_cast<int>(std::ceil(size.height()))));
    }
    return extent;
}
} // namespace

CWndPreview::CWndPreview(QWidget *parent) : QWidget(parent)
{
    // The picture reports its clicks back to this cell as WM_IMG_* messages, which event() turns
    // into cell notifications.
    m_pPicture = new CWndImg(this);
    m_pPicture->setProperty("controlId", kPictureId);
    m_pPicture->SetClickTarget(this, WM_IMG_CLICK);
    m_pPicture->SetDblClickTarget(this, WM_IMG_DBLCLICK);
    m_pPicture->SetRClickTarget(this, WM_IMG_RCLICK);
    m_pPicture->show();
}

BOOL CWndPreview::SetImagePath(const QString &path)
{
    const BOOL shown = m_pPicture->SetImagePath(path);
    // The cell repaints only when the picture changed; on failure it stays as it was.
    if (shown)
        update();
    return shown;
}

QString CWndPreview::GetImagePath() const
{
    return m_pPicture->GetImagePath();
}

HWND CWndPreview::GetPictureHwnd() const
{
    // Only the xcb platform has a native X11 window to hand out; every other platform gets 0.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    return static_cast<HWND>(m_pPicture->winId());
}

void CWndPreview::SetRecord(const FileGroupEx *record)
{
    // Reset first so that a null record leaves the cell out of alarm.
    m_bAlarm = FALSE;
    if (!record) {
        m_strStatus.clear();
        m_strStart.clear();
        m_strDuration.clear();
        m_strAlarmTypes.clear();
    } else {
        m_strStart = FormatDateTime(record->group.stStart);
        // nDuration is divided by 1000 before formatting, so 90500 becomes 90.
        m_strDuration = FormatDuration(record->group.nDuration / 1000);
        m_bAlarm = record->group.nAlarm != 0 ? TRUE : FALSE;
        m_strStatus = LangText(m_bAlarm ? kTextAlarm : kTextNormal);
        m_strAlarmTypes = GetAlarmTypeNames(record);
    }
    // The room the lines need depends on what they say.
    RecalcLayout();
    update();
}

void CWndPreview::SetSelected(BOOL selected)
{
    m_bSelected = selected;
    update();
}

QStringList CWndPreview::GetTextLines() const
{
    QStringList lines = {LangText(kTextStatusLabel) + ":" + m_strStatus,
                         LangText(kTextStartLabel) + ":" + m_strStart,
                         LangText(kTextDurationLabel) + ":" + m_strDuration};
    // The fourth line depends on the setting at each call, so toggling the setting changes the
    // line count, the layout and the cached font.
    if (CSetting::GetInstance()->GetShowAlarmType())
        lines << LangText(kTextAlarmTypesLabel) + ":" + m_strAlarmTypes;
    return lines;
}

QRect CWndPreview::GetLineRect(int i, int lines) const
{
    // Rows share the text area by integer division: a 45 px area with 4 lines gives 11 px rows and
    // leaves 1 px unused, and zero lines give zero-height rows.
    const int rowHeight = lines > 0 ? m_textArea.height() / lines : 0;
    return QRect(m_textArea.left(), m_textArea.top() + i * rowHeight, m_textArea.width(),
                 rowHeight);
}

QFont CWndPreview::GetTextFont() const
{
    const QStringList lines = GetTextLines();
    // The cache key is the line texts plus the text-area size; a change in either makes
    // ChooseTextFont measure again.
    if (lines != m_chosenForLines || m_textArea.size() != m_chosenForArea) {
        m_chosenFont = ChooseTextFont(lines);
        m_chosenForLines = lines;
        m_chosenForArea = m_textArea.size();
    }
    return m_chosenFont;
}

QFont CWndPreview::ChooseTextFont(const QStringList &lines) const
{
    // The lines shrink with the cell, down to a size still readable; below
    // that they are cut with an ellipsis rather than drawn over each other.
    const int rowHeight = GetLineRect(0, static_cast<int>(lines.size())).height();
    // Heights run from m_nFontHeight down to one above kLeastFontHeight, and the first one where
    // the tallest line fits a row and the widest line fits the area is taken; with 12 that means
    // trying 12, 11 and 10.
    for (int height = m_nFontHeight; height > kLeastFontHeight; --height) {
        const QFont font = CreateUiFont(height, 400);
        const QSize extent = LinesExtent(font, lines);
        if (extent.height() <= rowHeight && extent.width() <= m_textArea.width())
            return font;
    }
    // At the least height a line too wide for the cell is set narrower.
    QFont font = CreateUiFont(kLeastFontHeight, 400);
    // At the least height only the width is checked: stretches 100, 95, 90, 85 and 80 are tried,
    // and if none fits, 75 is used and paintEvent elides whatever is still too wide.
    for (int stretch = 100; stretch > kNarrowestStretch; stretch -= 5) {
        font.setStretch(stretch);
        if (LinesExtent(font, lines).width() <= m_textArea.width())
            return font;
    }
    font.setStretch(kNarrowestStretch);
    return font;
}

void CWndPreview::RecalcLayout()
{
    // The text takes 30 % of the cell, or in a small cell what its lines
    // need at the least font, up to a little over half of it.
    const int w = width();
    const QStringList texts = GetTextLines();
    const int lines = static_cast<int>(texts.size());
    const int least = lines * LinesExtent(CreateUiFont(kLeastFontHeight, 400), texts).height();
    // The text gets 30 % of the height, raised to least and capped at 55 %. With least 56, a 200
    // px cell gets 60 px of text, while an 80 px cell gets 56, which is then capped to 44.
    const int text =
        std::min(std::max(height() - static_cast<int>(height() * 0.7), least), height() * 11 / 20);
    const int h = height() - text;
    // The picture is inset in the frame area by 4 px on the left, 2 px on the right and 2 px at
    // the top and bottom.
    m_pPicture->setGeometry(4, 2, w - 2 - 4, h - 4);
    m_frameArea = QRect(0, 0, w, h);
    m_textArea = QRect(0, h, w, height() - h);
}

void CWndPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CWndPreview::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // Drawing goes into an off-screen image at the device pixel ratio, which is then copied in one
    // step; without an image the cell is plain white.
    QImage buffer(size() * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::white);
    if (m_pPicture->HasImage()) {
        QPainter painter(&buffer);
        // The font is set before the metrics are taken so that elision measures with the chosen
        // font.
        painter.setFont(GetTextFont());
        const QFontMetrics metrics = painter.fontMetrics();
        const QRect &f = m_frameArea;
        DrawRoundRectFrame(painter, f.left(), f.top(), f.left() + f.width(), f.top() + f.height(),
                           3, 3, m_bSelected ? 0xFF0000 : 0xAAAAAA);
        const QRect &t = m_textArea;
        if (m_bSelected)
            FillSolidRect(painter, t.left(), t.top(), t.left() + t.width(), t.top() + t.height(),
                          0xFFC8C8);
        painter.setPen(m_bAlarm ? QColor(255, 0, 0) : QColor(0, 0, 0));
        const QStringList lines = GetTextLines();
        for (int i = 0; i < lines.size(); ++i) {
            const QRect row = GetLineRect(i, static_cast<int>(lines.size()));
            // Clipping plus right elision keep a line that is too wide inside its own row instead
            // of letting it run into the next one.
            painter.setClipRect(row);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             metrics.elidedText(lines[i], Qt::ElideRight, row.width()));
        }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CWndPreview::Notify(WPARAM what)
{
    // The message is posted, not sent, so the parent handles the kind (wParam) and the cell number
    // (lParam) after this returns.
    PostWndMessage(parentWidget(), WM_PREVIEW_CELL, what, m_nCell);
}

bool CWndPreview::event(QEvent *event)
{
    // Clicks on the picture are passed on here with the same kinds as clicks on the cell itself.
    switch (GetWndMessage(event)) {
    case WM_IMG_CLICK:
        Notify(kClick);
        return true;
    case WM_IMG_DBLCLICK:
        Notify(kDblClick);
        return true;
    case WM_IMG_RCLICK:
        Notify(kRightClick);
        return true;
    default:
        return QWidget::event(event);
    }
}

void CWndPreview::mousePressEvent(QMouseEvent *event)
{
    // A left press that reaches the cell itself counts as a click too, and the base handler still
    // runs.
    if (event->button() == Qt::LeftButton)
        Notify(kClick);
    QWidget::mousePressEvent(event);
}

void CWndPreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A left double click is consumed here; double clicks with other buttons go to the base
    // handler.
    if (event->button() == Qt::LeftButton)
        Notify(kDblClick);
    else
        QWidget::mouseDoubleClickEvent(event);
}
