/*
 * Provides the frameless base for popup dialogs: a child title bar, a theme-painted frame,
 * one-time lazy setup, placement on screen and drag-to-move. EnsureInitialised, reached from
 * Create, setVisible(true) and RenderToImage, runs OnPopupCreate and then OnInitDialog once, and
 * OnInitDialog gives the static controls that exist by then the theme's control background.
 * resizeEvent keeps the title bar's geometry in step with PaintPopup's gradient, informs
 * OnPopupSize, keeps a visible popup on screen and sets or clears the rounded mask. Painting goes
 * through an off-screen image into PaintPopup, where derived classes draw via OnPopupPaint.
 */
#include "uiskin/DlgPopupBase.h"

#include "uiskin/DrawHelpers.h"
#include "uiskin/PathManager.h"
#include "uiskin/SkinColor.h"
#include "uiskin/WndChildBase.h"
#include "uiskin/WndPopoTitle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

CDlgPopupBase::CDlgPopupBase(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_pTitle = new CWndPopoTitle(this);
    m_pTitle->setObjectName(QStringLiteral("popupTitle"));
    m_pTitle->SetTitleHeight(m_nTitleHeight);
    // At construction the width may still be tiny, so max keeps the title width from going
    // negative; resizeEvent sets the lasting geometry.
    m_pTitle->setGeometry(1, 1, std::max(0, width() - 2), m_nTitleHeight);
    m_pTitle->show();
}

CDlgPopupBase::~CDlgPopupBase() = default;

void CDlgPopupBase::SetTitle(const QString &text)
{
    setWindowTitle(text);
    if (m_pTitle)
        m_pTitle->update();
}

void CDlgPopupBase::MoveTo(int x, int y, QWidget *window)
{
    MoveWindowTo(x, y, window);
}

void CDlgPopupBase::EnsureInitialised()
{
    if (m_bInitialised)
        return;
    // The flag is set before the hooks run, so a hook that shows the popup or calls Create again
    // does not run them a second time.
    m_bInitialised = true;
    OnPopupCreate();
    OnInitDialog();
}

BOOL CDlgPopupBase::OnInitDialog()
{
    ApplyCtrlBackground();
    return TRUE;
}

void CDlgPopupBase::ApplyCtrlBackground()
{
    // Static texts and check boxes sit on the theme's control background.
    const QColor background = RefToQColor(CPathManager::Instance().GetCtrlBkColor());
    // findChildren searches recursively, so controls inside nested containers are included; only
    // children that already exist are touched, which is why this runs from OnInitDialog after
    // OnPopupCreate.
    for (QWidget *child : findChildren<QWidget *>()) {
        const bool isStatic = qobject_cast<QLabel *>(child) || qobject_cast<QCheckBox *>(child) ||
                              qobject_cast<QRadioButton *>(child) ||
                              qobject_cast<QGroupBox *>(child);
        if (!isStatic)
            continue;
        QPalette pal = child->palette();
        pal.setColor(QPalette::Window, background);
        child->setPalette(pal);
        child->setBackgroundRole(QPalette::Window); // buttons fill with Button otherwise
        child->setAutoFillBackground(true);
    }
}

void CDlgPopupBase::Create()
{
    EnsureInitialised();
}

void CDlgPopupBase::setVisible(bool visible)
{
    // Before the show starts: by the show event the children to show have
    // been chosen, and controls made then would stay hidden.
    if (visible)
        EnsureInitialised();
    QDialog::setVisible(visible);
}

void CDlgPopupBase::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_pTitle) {
        // The resizable title is inset 3 pixels and is 2 pixels taller, the same rectangle that
        // PaintPopup fills with the title gradient.
        if (m_bResizable)
            m_pTitle->setGeometry(3, 3, std::max(0, width() - 6), m_nTitleHeight + 2);
        else
            m_pTitle->setGeometry(1, 1, std::max(0, width() - 2), m_nTitleHeight);
    }
    OnPopupSize(0, width(), height());
    // A shown popup that grows (a longer path) stays on the screen.
    if (isVisible())
        KeepOnScreen();
    // Non-flat themes get the 6 x 6 rounded mask rebuilt for the new size, and flat themes get a
    // plain rectangle.
    if (!CPathManager::Instance().IsFlatDesign())
        ApplyRoundRegion(this);
    else
        clearMask();
    update();
}

void CDlgPopupBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sent before the window is mapped: it comes up where it stays.
    KeepOnScreen();
}

void CDlgPopupBase::KeepOnScreen()
{
    // The screen under the frame's centre is used, with the widget's own screen as a fallback;
    // with neither, nothing changes.
    const QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // frame is the decoration around the client area, so the whole frame, not only the client, is
    // made to fit; most is kept at least 1 x 1.
    const QSize frame = frameGeometry().size() - size();
    const QSize most = (area.size() - frame).expandedTo(QSize(1, 1));
    if (width() > most.width() || height() > most.height())
        resize(size().boundedTo(most));
    const QRect now = frameGeometry();
    // Too large still: the top left corner, with the title bar, is kept.
    const int x = std::max(std::min(now.left(), area.right() + 1 - now.width()), area.left());
    const int y = std::max(std::min(now.top(), area.bottom() + 1 - now.height()), area.top());
    if (x != now.left() || y != now.top())
        move(pos() + QPoint(x - now.left(), y - now.top()));
}

void CDlgPopupBase::PaintPopup(QPainter &painter)
{
    const CPathManager &theme = CPathManager::Instance();
    RECT client{0, 0, width(), height()};
    theme.PaintPopupFrame(&painter, &client);
    if (m_bResizable) {
        RECT title{3, 3, width() - 3, 3 + m_nTitleHeight + 2};
        theme.FillTitleGradient(&painter, &title, FALSE);
    }
    OnPopupPaint(painter);
}

void CDlgPopupBase::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The buffer is sized in device pixels with its ratio set, so drawing stays sharp on scaled
    // screens; RGB32 is opaque, in line with WA_OpaquePaintEvent.
    QImage buffer(size() * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    {
        QPainter memory(&buffer);
        PaintPopup(memory);
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

QImage CDlgPopupBase::RenderToImage()
{
    EnsureInitialised();
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // An empty mask means no shape is set, as in the flat design, and the rendered image is
    // returned as is.
    if (!mask().isEmpty()) {
        // Outside the window's shape nothing is shown.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setClipRegion(QRegion(rect()) - mask());
        painter.fillRect(rect(), Qt::transparent);
    }
    return image;
}

void CDlgPopupBase::mousePressEvent(QMouseEvent *event)
{
    // Any point that is not a control drags the popup.
    if (event->button() == Qt::LeftButton && m_bMovable) {
        // When StartSystemMove reports success, the window system carries the drag and no manual
        // tracking starts.
        if (StartSystemMove(this))
            return;
        m_bManualDrag = true;
        // Global coordinates are stored because the popup itself moves, which would shift local
        // ones.
        m_ptLast = event->globalPosition().toPoint();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CDlgPopupBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bManualDrag && (event->buttons() & Qt::LeftButton)) {
        const QPoint now = event->globalPosition().toPoint();
        // Each move shifts the popup by the pointer's global delta since the last event.
        move(pos() + (now - m_ptLast));
        m_ptLast = now;
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CDlgPopupBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bManualDrag && event->button() == Qt::LeftButton) {
        // The last step is applied before the drag ends.
        move(pos() + (event->globalPosition().toPoint() - m_ptLast));
        m_bManualDrag = false;
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
