/*
 * A QPushButton that paints itself from four state images and text colours, with its own font and
 * text position. paintEvent draws the picture and text of the current state into a transparent
 * offscreen image and then copies it to the widget. GetDrawState picks that state: selected, held
 * down or hovered gives active, otherwise normal or disabled. Mouse tracking, enter and leave keep
 * the hover flag, and each setter asks for a repaint.
 */
#include "corvane/widgets/KvxVantorButton.h"

#include "corvane/foundation/DrawHelpers.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CKvxVantorButton::CKvxVantorButton(QWidget *parent)
    : QPushButton(parent), m_font(CreateUiFont(12, 400))
{
    // One image object for each of the four states in m_images.
    for (auto &image : m_images)
        image = CreateImgObject(1);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

CKvxVantorButton::~CKvxVantorButton() = default;

void CKvxVantorButton::SetImages(const QString &normal, const QString &active)
{
    // The disabled state reuses the normal picture, and pressed reuses the active one;
    // SetTextColors pairs the colours the same way.
    m_images[StateNormal]->LoadFile(normal);
    m_images[StateDisabled]->LoadFile(normal);
    m_images[StateActive]->LoadFile(active);
    m_images[StatePressed]->LoadFile(active);
    update();
}

void CKvxVantorButton::SetTextColors(COLORREF normal, COLORREF active)
{
    m_crText[StateNormal] = normal;
    m_crText[StateDisabled] = normal;
    m_crText[StateActive] = active;
    m_crText[StatePressed] = active;
    update();
}

void CKvxVantorButton::SetText(const QString &text)
{
    m_strText = text;
    // The base text is kept in step so that QPushButton::text() gives the same string.
    QPushButton::setText(text);
    update();
}

void CKvxVantorButton::SetFontSize(int height, int weight)
{
    m_font = CreateUiFont(height, weight);
    // Without text a font change shows nothing, so no repaint is needed.
    if (!m_strText.isEmpty())
        update();
}

void CKvxVantorButton::SetTextLeft(int x)
{
    m_nTextLeft = x;
    update();
}

void CKvxVantorButton::SetTextTop(int y)
{
    m_nTextTop = y;
    update();
}

void CKvxVantorButton::SetSelected(BOOL selected)
{
    m_bSelected = selected;
    repaint();
}

int CKvxVantorButton::GetDrawState() const
{
    // Selected, down and hovered all win over disabled.
    if (m_bSelected || isDown() || m_bHover)
        return StateActive;
    return isEnabled() ? StateNormal : StateDisabled;
}

void CKvxVantorButton::paintEvent(QPaintEvent *)
{
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter painter(&buffer);
        const int state = GetDrawState();
        RECT client{0, 0, width(), height()};
        m_images[state]->DrawRect(&painter, &client);
        if (!m_strText.isEmpty()) {
            painter.setFont(m_font);
            painter.setPen(ColorFromRef(m_crText[state]));
            // -1 centres the text in the button. Otherwise it is left-aligned from m_nTextLeft and
            // vertically centred below a top clamped to at least 0. Example: left 10, top -1 gives
            // the rect (10, 0) to (width-1, height-1).
            if (m_nTextLeft == -1) {
                painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
            } else {
                const int top = m_nTextTop < 1 ? 0 : m_nTextTop;
                painter.drawText(QRect(QPoint(m_nTextLeft, top), QPoint(width() - 1, height() - 1)),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
            }
        }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CKvxVantorButton::SetHover(bool hover)
{
    // Repeated moves inside the button cause no repaint.
    if (hover == m_bHover)
        return;
    m_bHover = hover;
    repaint();
}

void CKvxVantorButton::mouseMoveEvent(QMouseEvent *event)
{
    // While the left button is held, hover is left as it is, and isDown decides the look.
    if (!(event->buttons() & Qt::LeftButton))
        SetHover(rect().contains(event->position().toPoint()));
    QPushButton::mouseMoveEvent(event);
}

void CKvxVantorButton::enterEvent(QEnterEvent *event)
{
    SetHover(true);
    QPushButton::enterEvent(event);
}

void CKvxVantorButton::leaveEvent(QEvent *event)
{
    SetHover(false);
    QPushButton::leaveEvent(event);
}
