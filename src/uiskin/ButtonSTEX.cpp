/*
 * Draws a flat push button by hand from up to four state bitmaps, whose pure black pixels are made
 * transparent when they are loaded, plus a greyed copy of the first bitmap that is used while
 * disabled when no fourth bitmap is given. SetBitmaps fills the slots, GetDrawSlot picks one from
 * the enabled, selected, hover and pressed states, and paintEvent centres that bitmap over the
 * palette's button colour with an optional overlay text. The hover flag is kept by the enter,
 * move, leave, focus and change handlers, and it is set only while the window is active.
 */
#include "uiskin/ButtonSTEX.h"

#include "uiskin/GlobalFont.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace
{

// Black pixels become transparent, everything else stays opaque.
QImage WithBlackTransparent(const QImage &source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask 0x00FFFFFF ignores alpha, so any pixel with zero red, green and blue counts
            // as black, whatever its alpha; writing 0 makes it fully transparent.
            if ((line[x] & 0x00FFFFFFu) == 0)
                line[x] = 0;
        }
    }
    return image;
}

QImage GreyCopy(const QImage &source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Pure black becomes 0x828282 instead of luminance 0, so it stays visible after the
            // later black-to-transparent pass.
            if ((p & 0x00FFFFFFu) == 0) {
                line[x] = qRgb(0x82, 0x82, 0x82);
                continue;
            }
            // The luminance weights are truncated; for example (0,0,2) weighs 0.228 and gives 0,
            // so near-black pixels like this one turn transparent in the grey copy.
            const int grey =
                static_cast<int>(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

} // namespace

CButtonSTEX::CButtonSTEX(QWidget *parent) : QPushButton(parent)
{
    // Mouse tracking delivers mouseMoveEvent without a pressed button, which lets hover be set
    // once the window turns active with the pointer already inside.
    setMouseTracking(true);
    setFlat(true);
    m_overlayFont = MakeUiFont(12, QFont::Normal);
}

BOOL CButtonSTEX::SetBitmaps(const QString &path1, const QString &path2, const QString &path3,
                             const QString &path4)
{
    const QString paths[4] = {path1, path2, path3, path4};
    QImage loaded[4];
    for (int i = 0; i < 4; ++i) {
        if (paths[i].isEmpty())
            continue;
        QImage image(paths[i]);
        if (image.isNull())
            continue; // missing file: the state falls back
        if (image.width() <= 0 || image.height() <= 0) {
            for (auto &b : m_bitmaps)
                b = QImage();
            m_grey = QImage();
            update();
            return FALSE;
        }
        loaded[i] = image;
    }
    // All four slots are replaced after the loop, so an empty path or an unreadable file clears
    // whatever bitmap that slot held before.
    for (int i = 0; i < 4; ++i)
        m_bitmaps[i] = loaded[i].isNull() ? QImage() : WithBlackTransparent(loaded[i]);
    m_grey = QImage();
    // The grey copy has a mask of its own: the 0x828282 that stands in for
    // the first bitmap's black shows, and only what came out black is clear.
    if (m_bitmaps[3].isNull() && !m_bitmaps[0].isNull())
        m_grey = WithBlackTransparent(GreyCopy(loaded[0]));
    update();
    return TRUE;
}

void CButtonSTEX::SetOverlayText(const QString &text, BOOL, BOOL, int, int, int, int,
                                 COLORREF foreOut, COLORREF foreIn)
{
    // The overlay font is reset to 12 pixels on every call.
    m_overlayFont = MakeUiFont(12, QFont::Normal);
    // A null text takes the button's current text, while an empty but non-null text leaves the
    // overlay empty, which paintEvent then skips; the button's own text is cleared, so the text is
    // held only here.
    m_strOverlay = text.isNull() ? QPushButton::text() : text;
    QPushButton::setText(QString());
    m_crForeOut = foreOut;
    m_crForeIn = foreIn;
    m_bOverlay = true;
    update();
}

void CButtonSTEX::SetSelected(BOOL selected)
{
    m_bSelected = selected;
    update();
}

int CButtonSTEX::GetDrawSlot() const
{
    // pick returns the preferred slot if it is loaded, else the fallback if that is loaded, else
    // -1; for example, selected with only bitmap 0 loaded gives 0.
    auto pick = [this](int first, int fallback) {
        return !m_bitmaps[first].isNull() ? first : (m_bitmaps[fallback].isNull() ? -1 : fallback);
    };
    // Disabled: the fourth bitmap, otherwise 4, which paintEvent maps to the grey copy, otherwise
    // nothing.
    if (!isEnabled())
        return !m_bitmaps[3].isNull() ? 3 : (m_grey.isNull() ? -1 : 4);
    if (m_bSelected)
        return pick(2, 0);
    // Hover wins over the normal look: pressed shows slot 2 when it is loaded, otherwise slot 0,
    // with no fallback to slot 1.
    if (m_bHover) {
        if (isDown() && !m_bitmaps[2].isNull())
            return 2;
        return m_bitmaps[0].isNull() ? -1 : 0;
    }
    return pick(1, 0);
}

void CButtonSTEX::paintEvent(QPaintEvent *)
{
    // Everything is painted into an off-screen image and copied to the widget in one step.
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&buffer);
        const QPalette pal = palette();
        painter.fillRect(rect(), pal.color(QPalette::Button));
        // Flat style: a 3-D line only while hovered or pressed.
        if (isDown() || m_bHover) {
            const QColor light = pal.color(QPalette::Light);
            const QColor dark = pal.color(QPalette::Dark);
            const QColor topLeft = isDown() ? dark : light;
            const QColor bottomRight = isDown() ? light : dark;
            painter.setPen(topLeft);
            painter.drawLine(0, 0, width() - 1, 0);
            painter.drawLine(0, 0, 0, height() - 1);
            painter.setPen(bottomRight);
            painter.drawLine(0, height() - 1, width() - 1, height() - 1);
            painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        }
        const int slot = GetDrawSlot();
        if (slot >= 0) {
            const QImage &bitmap = slot == 4 ? m_grey : m_bitmaps[slot];
            // Centred; for example, a 40-wide button with a 32-wide bitmap draws at x 4, and a
            // wider bitmap gets a negative offset and is cut on both sides.
            painter.drawImage((width() - bitmap.width()) / 2, (height() - bitmap.height()) / 2,
                              bitmap);
        }
        if (m_bOverlay && !m_strOverlay.isEmpty()) {
            painter.setFont(m_overlayFont);
            painter.setPen(pal.color(QPalette::ButtonText));
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strOverlay);
        }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CButtonSTEX::SetHover(bool hover)
{
    // Only real changes repaint, because mouseMoveEvent calls this on every move.
    if (hover == m_bHover)
        return;
    m_bHover = hover;
    update();
}

void CButtonSTEX::enterEvent(QEnterEvent *event)
{
    // Entering an inactive window does not light the button; a later mouseMoveEvent sets hover
    // once the window is active.
    if (window()->isActiveWindow())
        SetHover(true);
    QPushButton::enterEvent(event);
}

void CButtonSTEX::mouseMoveEvent(QMouseEvent *event)
{
    if (window()->isActiveWindow() && rect().contains(event->position().toPoint()))
        SetHover(true);
    QPushButton::mouseMoveEvent(event);
}

void CButtonSTEX::leaveEvent(QEvent *event)
{
    SetHover(false);
    QPushButton::leaveEvent(event);
}

void CButtonSTEX::focusOutEvent(QFocusEvent *event)
{
    SetHover(false);
    QPushButton::focusOutEvent(event);
}

void CButtonSTEX::changeEvent(QEvent *event)
{
    // Disabling the button or deactivating its window drops hover, so the hover look does not stay
    // in either state.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        SetHover(false);
    if (event->type() == QEvent::ActivationChange && !window()->isActiveWindow())
        SetHover(false);
    QPushButton::changeEvent(event);
}
