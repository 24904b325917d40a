/*
 * Paints a grey panel with a rounded outline and keeps one child widget inset inside it.
 */
#include "corvane/widgets/WndFrame.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/WindowShape.h"

#include <QPainter>

CWndFrame::CWndFrame(QWidget *parent) : QWidget(parent)
{
    m_pChild = new QWidget(this);
    m_pChild->setObjectName(QStringLiteral("frameChild"));
    m_pChild->setProperty("controlId", kChildId);
    m_pChild->show();
}

HWND CWndFrame::GetChildHwnd() const
{
    return m_pChild ? static_cast<HWND>(m_pChild->winId()) : 0;
}

void CWndFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() <= 0 || height() <= 0)
        return;
    // A 100×50 frame puts the child at (1, 1) sized 96×46, clear of the outline; a zero width or
    // height skips this step.
    m_pChild->setGeometry(1, 1, width() - 4, height() - 4);
    SetClientRoundRegion(this, 5, 5);
}

void CWndFrame::paintEvent(QPaintEvent *)
{
    // Drawn into an RGB32 image first; the inner scope ends that painter before the image goes to
    // the screen.
    QImage buffer(size(), QImage::Format_RGB32);
    {
        QPainter painter(&buffer);
        FillSolidRect(painter, 0, 0, width(), height(), 0xF2F2F2);
        DrawRoundRectFrame(painter, 0, 0, width() - 1, height() - 1, 8, 8, 0x7F7F7F);
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}
