/*
 * Shows a picture file and a caption over a black fill, and posts click messages that carry the
 * widget's index to targets the owner chooses. Only the path is stored. Each paint loads the file,
 * crops it by the four window offsets from the settings, and stretches the result over the widget.
 */
#include "corvane/widgets/WndImg.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "uiskin/WndMessageEvent.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

CWndImg::CWndImg(QWidget *parent) : QWidget(parent), m_captionFont(CreateUiFont(12, 400))
{
}

BOOL CWndImg::SetImagePath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return FALSE;
    m_strPath = path;
    update();
    return TRUE;
}

void CWndImg::ClearImage()
{
    m_strPath.clear();
    update();
}

void CWndImg::SetCaption(const QString &caption)
{
    m_strCaption = caption;
    update();
}

void CWndImg::SetClickTarget(QObject *target, UINT message)
{
    m_pClickTarget = target;
    m_uClickMsg = message;
}

void CWndImg::SetDblClickTarget(QObject *target, UINT message)
{
    m_pDblClickTarget = target;
    m_uDblClickMsg = message;
}

void CWndImg::SetRClickTarget(QObject *target, UINT message)
{
    m_pRClickTarget = target;
    m_uRClickMsg = message;
}

QRect CWndImg::TrimmedSource(int pictureWidth, int pictureHeight, int left, int right, int top,
                             int bottom)
{
    // A 640×480 picture with trims left 10, right 20, top 5 and bottom 15 gives QRect(10, 5, 610,
    // 460); trims that meet or cross give a non-positive size, which paint skips.
    return QRect(left, top, pictureWidth - right - left, pictureHeight - bottom - top);
}

void CWndImg::paintEvent(QPaintEvent *)
{
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    {
        QPainter painter(&buffer);
        if (!m_strPath.isEmpty()) {
            // Loaded on every paint, so a file that fails to load at that moment leaves just the
            // black fill.
            const QImage picture = LoadBitmapFile(m_strPath);
            if (!picture.isNull()) {
                const CSetting *settings = CSetting::GetInstance();
                const QRect source =
                    TrimmedSource(picture.width(), picture.height(), settings->GetWindowOffset(0),
                                  settings->GetWindowOffset(1), settings->GetWindowOffset(2),
                                  settings->GetWindowOffset(3));
                if (source.width() > 0 && source.height() > 0)
                    painter.drawImage(rect(), picture, source);
            }
        }
        if (!m_strCaption.isEmpty()) {
            painter.setFont(m_captionFont);
            painter.setPen(Qt::white);
            const QFontMetrics metrics(m_captionFont);
            const int textWidth = metrics.horizontalAdvance(m_strCaption);
            // Centred text: a 200×100 widget, text 60 wide, line height 16 and ascent 12 put the
            // baseline start at (70, 46).
            painter.drawText(width() / 2 - textWidth / 2,
                             height() / 2 - metrics.height() / 2 + metrics.ascent(), m_strCaption);
        }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CWndImg::mousePressEvent(QMouseEvent *event)
{
    // wParam is the index and lParam 0; a null or destroyed target, or a 0 message, posts nothing.
    // The first press of a double click also arrives here, since Qt delivers it as a normal press.
    if (event->button() == Qt::LeftButton && m_pClickTarget && m_uClickMsg)
        PostWndMessage(m_pClickTarget, m_uClickMsg, static_cast<WPARAM>(m_nIndex), 0);
    else if (event->button() == Qt::RightButton && m_pRClickTarget && m_uRClickMsg)
        PostWndMessage(m_pRClickTarget, m_uRClickMsg, static_cast<WPARAM>(m_nIndex), 0);
    QWidget::mousePressEvent(event);
}

void CWndImg::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Without a double-click target the event goes to QWidget as usual.
    if (event->button() == Qt::LeftButton && m_pDblClickTarget && m_uDblClickMsg)
        PostWndMessage(m_pDblClickTarget, m_uDblClickMsg, static_cast<WPARAM>(m_nIndex), 0);
    else
        QWidget::mouseDoubleClickEvent(event);
}
