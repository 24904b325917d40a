/*
 * A frameless tool dialog of 220 x 80 with a rounded window region, which paints its own grey
 * panel and frame. A picture label plays loading.gif from the skin folder when that file loads,
 * and a centred label shows a language text followed by "...". ShowLoading starts the animation
 * and shows the popup. HideLoading stops it, centres the popup over the parent's window or the
 * screen and hides it, so the next show appears in that place.
 */
#include "corvane/widgets/DlgLoading.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/WindowShape.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QScreen>

namespace
{

constexpr COLORREF kBackground = 0xE6E6E6;
constexpr COLORREF kFrame = 0x7F7F7F;

} // namespace

CDlgLoading::CDlgLoading(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_font(CreateUiFont(14, 400))
{
    // paintEvent fills the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFixedSize(220, 80);
    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName(QStringLiteral("loadingPicture"));
    m_pPicture->setGeometry(16, 16, 48, 48);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("loadingText"));
    m_pText->setGeometry(72, 16, 136, 48);
    m_pText->setAlignment(Qt::AlignCenter);

    m_strText = LangText(11119) + QStringLiteral("...");
    m_pMovie = std::make_unique<QMovie>(CSetting::GetInstance()->GetSkinFolder() +
                                        QStringLiteral("loading.gif"));
    if (m_pMovie->isValid()) {
        m_pPicture->setMovie(m_pMovie.get());
        // The label fills its background with the panel colour, so any transparent parts of the
        // GIF match the panel.
        m_pPicture->setAutoFillBackground(true);
        QPalette pal = m_pPicture->palette();
        pal.setColor(QPalette::Window, ColorFromRef(kBackground));
        m_pPicture->setPalette(pal);
        // While stopped, the label shows the first frame.
        m_pMovie->jumpToFrame(0);
    }
    m_pText->setFont(m_font);
    m_pText->setText(m_strText);
    // The region is set again in resizeEvent whenever the size changes.
    SetWindowRoundRegion(this, 0, 0, width() + 1, height() + 1, 6, 6);
}

CDlgLoading::~CDlgLoading()
{
    if (m_pMovie)
        m_pMovie->stop();
    // The movie member is destroyed before Qt deletes the child labels, so the picture is detached
    // from it first.
    m_pPicture->setMovie(nullptr);
}

bool CDlgLoading::IsAnimating() const
{
    return m_pMovie && m_pMovie->state() == QMovie::Running;
}

void CDlgLoading::ShowLoading()
{
    if (m_pMovie->isValid() && !IsAnimating())
        m_pMovie->start();
    show();
}

void CDlgLoading::HideLoading()
{
    if (IsAnimating())
        m_pMovie->stop();
    // Centring is done while hiding, so the popup is already in place when it is shown again.
    CentreOnParent();
    hide();
}

void CDlgLoading::CentreOnParent()
{
    QRect area;
    // The parent's top-level frame is preferred, then the screen's free area; if neither gives a
    // valid area, the position stays. Example: area centre (960, 540) moves the 220 x 80 popup to
    // (850, 500).
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (screen())
        area = screen()->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void CDlgLoading::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    SetWindowRoundRegion(this, 0, 0, width() + 1, height() + 1, 6, 6);
}

void CDlgLoading::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Paints at once instead of waiting for a queued update.
    repaint();
}

void CDlgLoading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillSolidRect(painter, 0, 0, width(), height(), kBackground);
    DrawRoundRectFrame(painter, 0, 0, width(), height(), 6, 6, kFrame);
}
