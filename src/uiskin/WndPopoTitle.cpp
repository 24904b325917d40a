/*
 * Draws a popup's title bar, or a bottom bar when bottomBar is set, into an offscreen image and
 * copies it to the screen in one step. Only the title bar gets the caption and a close button,
 * which closes the top-level window. Outside flat design a mask rounds just the outer corners.
 */
#include "uiskin/WndPopoTitle.h"

#include "uiskin/DrawHelpers.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/PathManager.h"
#include "uiskin/SkinColor.h"

#include <QPainter>

CWndPopoTitle::CWndPopoTitle(QWidget *parent, BOOL bottomBar)
    : CWndChildBase(parent), m_bBottomBar(bottomBar)
{
    setObjectName(QStringLiteral("popupTitle"));
    setFocusPolicy(Qt::TabFocus);
    if (!m_bBottomBar) {
        m_pClose = new CKvxButton(this);
        m_pClose->setObjectName(QStringLiteral("popupClose"));
        m_pClose->setProperty("controlId", kCloseButtonId);
        m_pClose->resize(22, 22);
        const QString folder = PopupThemeFolder();
        m_pClose->SetImages(folder + QStringLiteral("dlg_btn_exit.jpg"),
                            folder + QStringLiteral("dlg_btn_exit_over.jpg"));
        // The popup closes as through its system menu.
        connect(m_pClose, &QAbstractButton::clicked, this, [this] {
            if (QWidget *popup = window())
                popup->close();
        });
    }
}

void CWndPopoTitle::resizeEvent(QResizeEvent *event)
{
    CWndChildBase::resizeEvent(event);
    // The 22 px button sits 5 px from the right edge and 4 px from the top.
    if (m_pClose)
        m_pClose->move(width() - m_pClose->width() - 5, 4);
    // A 30 px high title bar gets a rounded region 36 px tall, so its lower corners lie outside
    // the widget.
    if (!CPathManager::Instance().IsFlatDesign()) {
        // Only the outer corners are rounded: the other edge lies 6 px beyond.
        if (m_bBottomBar)
            setMask(MakeRoundRectRegion(0, -6, width(), height(), 6, 6));
        else
            setMask(MakeRoundRectRegion(0, 0, width(), height() + 6, 6, 6));
    } else {
        clearMask();
    }
}

void CWndPopoTitle::paintEvent(QPaintEvent *)
{
    QImage buffer(size(), QImage::Format_RGB32);
    {
        // The painter is scoped so it has finished with the buffer before the buffer is drawn to
        // the screen.
        QPainter painter(&buffer);
        RECT client{0, 0, width(), height()};
        CPathManager::Instance().FillTitleGradient(&painter, &client, m_bBottomBar);
        if (!m_bBottomBar)
            DrawCaption(painter);
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CWndPopoTitle::DrawCaption(QPainter &painter)
{
    const QWidget *popup = parentWidget();
    if (!popup || popup->windowTitle().isEmpty())
        return;
    painter.setFont(CGlobalFont::GetNormalFont());
    painter.setPen(RefToQColor(CPathManager::Instance().GetTitleTextColor()));
    // The caption box is 110 px narrower than the bar: a 300 px bar gives a 190 px box, and any
    // bar under 110 px gives an empty one.
    const QRect area(10, 4, std::max(0, width() - 100 - 10), 22);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     popup->windowTitle());
}
