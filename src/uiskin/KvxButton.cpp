/*
 * Implements a skinned push button that paints its state picture and text itself. SetImages fills
 * four picture slots indexed by DrawState. GetDrawState chooses a slot from the pressed, hover,
 * enabled and selected-look flags, and DrawItem stretches that picture over the button and places
 * the state text on top. Enter, leave and move events keep m_bHover up to date through SetHover,
 * which runs the OnHoverEnter and OnHoverLeave hooks and repaints. Each setter stores its value
 * and schedules a repaint.
 */
#include "uiskin/KvxButton.h"

#include "uiskin/GlobalFont.h"
#include "uiskin/PathManager.h"
#include "uiskin/SkinColor.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CKvxButton::CKvxButton(QWidget *parent) : QPushButton(parent)
{
    // All four slots always hold an object, so DrawItem indexes them without null checks.
    for (auto &image : m_images)
        image = CreateImgObject(1);
    setCursor(Qt::PointingHandCursor);
    // Tracking delivers move events with no button held; TrackHover depends on them.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::TabFocus);
}

CKvxButton::~CKvxButton() = default;

void CKvxButton::SetImages(const QString &normal, const QString &pressed, const QString &hover,
                           const QString &disabled)
{
    QString paths[4];
    if (!normal.isEmpty() && !pressed.isEmpty()) {
        paths[StateNormal] = normal;
        paths[StatePressed] = pressed;
        // For example, SetImages("n","p") gives hover "p" and disabled "n".
        paths[StateHover] = hover.isEmpty() ? pressed : hover;
        paths[StateDisabled] = disabled.isEmpty() ? normal : disabled;
    } else {
        const QString folder = PopupThemeFolder();
        paths[StateNormal] = folder + QStringLiteral("btn_bk.jpg");
        paths[StateDisabled] = folder + QStringLiteral("btn_bk_unenable.jpg");
        paths[StateHover] = folder + QStringLiteral("btn_bk_over.jpg");
        // The default skin has no pressed picture, so a pressed button shows the hover picture.
        paths[StatePressed] = paths[StateHover];
    }
    // A path that fails to load leaves its slot empty, and nothing is drawn for that state.
    for (int i = 0; i < 4; ++i)
        m_images[i]->LoadFile(paths[i]);
    // Without a normal picture the button keeps its size rather than
    // shrinking to nothing, so that it can still be seen and clicked.
    if (m_images[StateNormal]->IsValid())
        resize(m_images[StateNormal]->GetWidth(), m_images[StateNormal]->GetHeight());
    update();
}

void CKvxButton::SetText(const QString &text)
{
    // Only a null text becomes a space; an empty non-null text stays empty.
    m_strText = text.isNull() ? QStringLiteral(" ") : text;
    ApplyWindowText();
}

void CKvxButton::SetAltText(const QString &text)
{
    m_strAltText = text;
    ApplyWindowText();
}

void CKvxButton::ApplyWindowText()
{
    // When the text is empty or a single space, the window text uses the alt text if one is set.
    // For example, SetText(QString()) followed by SetAltText("Go") gives "Go".
    if (m_strText.isEmpty() || m_strText == QStringLiteral(" "))
        QPushButton::setText(m_strAltText.isEmpty() ? m_strText : m_strAltText);
    else
        QPushButton::setText(m_strText);
    update();
}

void CKvxButton::SetSelectedLook(BOOL selected)
{
    m_bSelectedLook = selected;
    update();
}

void CKvxButton::SetTextColors(COLORREF normal, COLORREF hover, COLORREF disabled)
{
    m_crNormal = normal;
    m_crHover = hover;
    m_crDisabled = disabled;
    update();
}

void CKvxButton::SetBold(BOOL bold)
{
    m_bBold = bold;
    update();
}

void CKvxButton::SetTextPos(int x, int y)
{
    m_nTextX = x;
    m_nTextY = y;
    update();
}

void CKvxButton::SetCustomFont(const QFont &font)
{
    m_customFont = std::make_unique<QFont>(font);
    update();
}

int CKvxButton::GetDrawState() const
{
    const bool pressed = isDown();
    // In the selected look only the hover and pressed pictures are used; hover wins only while the
    // button is not held down.
    if (m_bSelectedLook)
        return (m_bHover && !pressed) ? StateHover : StatePressed;
    if (pressed)
        return StatePressed;
    // Pressed takes priority over hover, and hover requires the button to be enabled, so a
    // disabled button never shows the hover picture.
    if (m_bHover && isEnabled())
        return StateHover;
    if (!isEnabled())
        return StateDisabled;
    return StateNormal;
}

QString CKvxButton::GetStateText(int state) const
{
    // The alt text replaces the text while hovered or pressed, and in every state under the
    // selected look.
    if (!m_strAltText.isEmpty() &&
        (state == StateHover || state == StatePressed || m_bSelectedLook))
        return m_strAltText;
    return m_strText;
}

QString CKvxTextButton::GetStateText(int state) const
{
    QString text = CKvxButton::GetStateText(state);
    return text.isEmpty() ? QPushButton::text() : text;
}

void CKvxButton::DrawItem(QPainter &painter)
{
    const int state = GetDrawState();
    RECT client{0, 0, width(), height()};
    m_images[state]->DrawRect(&painter, &client);

    const QString text = GetStateText(state);
    if (text.isEmpty())
        return;
    // Bold takes priority over the custom font, and the global normal font is the last fallback.
    QFont font = m_bBold ? CGlobalFont::GetBoldFont()
                         : (m_customFont ? *m_customFont : CGlobalFont::GetNormalFont());
    painter.setFont(font);
    COLORREF color = m_crNormal;
    if (state == StateDisabled)
        color = m_crDisabled;
    else if (state == StateHover || state == StatePressed)
        color = m_crHover;
    painter.setPen(RefToQColor(color));
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    // A position of -1 means centred. For example, with width 80 and a text advance of 30, x is
    // 40-15=25.
    const int x = m_nTextX == -1 ? width() / 2 - textWidth / 2 : m_nTextX;
    const int y = m_nTextY == -1 ? height() / 2 - textHeight / 2 : m_nTextY;
    // The box is raised 1 px and made 1 px wider than the measured advance.
    painter.drawText(QRect(x, y - 1, textWidth + 1, textHeight), Qt::AlignLeft | Qt::AlignTop,
                     text);
}

void CKvxButton::paintEvent(QPaintEvent *)
{
    // Compose off screen, then copy in one go.
    const qreal ratio = devicePixelRatioF();
    // The buffer is sized in device pixels. Its ratio lets DrawItem keep working in logical
    // coordinates, and the transparent fill keeps picture alpha visible.
    QImage buffer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::transparent);
    {
        // The painter is scoped so it ends before the buffer is copied to the screen.
        QPainter memory(&buffer);
        DrawItem(memory);
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CKvxButton::TrackHover(const QPoint &pos)
{
    // The first move marks the button as hovered; later moves clear the flag once the point leaves
    // rect().
    if (!m_bHover) {
        SetHover(true);
    } else if (!rect().contains(pos)) {
        SetHover(false);
    }
}

void CKvxButton::SetHover(bool hover)
{
    // Setting the same state again does nothing, so each hook runs once per change.
    if (hover == m_bHover)
        return;
    m_bHover = hover;
    if (hover)
        OnHoverEnter();
    else
        OnHoverLeave();
    // repaint() paints at once, so the hover look follows the pointer without waiting for a queued
    // update.
    repaint();
}

void CKvxButton::mouseMoveEvent(QMouseEvent *event)
{
    // Hover is left unchanged while the left button is held.
    if (!(event->buttons() & Qt::LeftButton))
        TrackHover(event->position().toPoint());
    QPushButton::mouseMoveEvent(event);
}

void CKvxButton::enterEvent(QEnterEvent *event)
{
    SetHover(true);
    QPushButton::enterEvent(event);
}

void CKvxButton::leaveEvent(QEvent *event)
{
    SetHover(false);
    QPushButton::leaveEvent(event);
}

void CKvxButton::changeEvent(QEvent *event)
{
    // Disabling clears the flag without calling OnHoverLeave, so a re-enabled button starts from
    // the normal picture.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_bHover = false;
    QPushButton::changeEvent(event);
}
