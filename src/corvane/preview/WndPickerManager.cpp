/*
 * Places a thumbnail strip and a slider side by side and keeps them in step, forwarding the
 * strip's messages. A selection shows that preview id on the CDlgPreview, a strip scroll moves the
 * slider, slider positions scroll the strip, and an activation posts the item's two data words to
 * the window set by SetTarget. The slider gets a 10 px band beside the strip only while it is
 * shown. Refresh decides whether to show it from the strip's visible fraction and makes sure the
 * strip is rendered exactly once.
 */
#include "corvane/preview/WndPickerManager.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndPickerSlider.h"

#include <QPainter>
#include <algorithm>

namespace
{
constexpr int kSliderRoom = 10;
constexpr int kDragCursorId = 164; // the program's closed hand
} // namespace

CWndPickerManager::CWndPickerManager(QWidget *parent) : QWidget(parent)
{
    // The strip's notifications come back to this widget's event(). Its arrows are hidden, but its
    // view keeps the end margins.
    m_pStrip = new CWndPicker(this);
    m_pStrip->setProperty("controlId", kStripId);
    m_pStrip->SetArrowsVisible(FALSE);
    m_pStrip->SetNotify(this, WM_PICKER_ACTIVATE, WM_PICKER_SELECT, WM_PICKER_SCROLL);
    const QString picker = CSetting::GetInstance()->GetSkinFolder() + "picker/";
    m_pStrip->SetArrowImages(0, picker + "arrow_up.bmp", picker + "arrow_up_sel.bmp");
    m_pStrip->SetArrowImages(1, picker + "arrow_down.bmp", picker + "arrow_down_sel.bmp");
    m_pStrip->show();
    m_pSlider = new CWndPickerSlider(this);
    m_pSlider->SetControlId(kSliderId);
    m_pSlider->setProperty("controlId", kSliderId);
    m_pSlider->SetNotify(this, WM_SLIDER_POS, WM_SLIDER_DRAG);
    m_pSlider->setVisible(m_bSliderShown);
    // At construction the strip has no items, so this call returns without changing the range.
    UpdateSliderRange();
}

void CWndPickerManager::SetPreview(CDlgPreview *preview)
{
    m_pPreview = preview;
}

void CWndPickerManager::Clear(int comingCount)
{
    // These are placeholder range and thumb values that hold until Refresh.
    m_pSlider->SetRange(0, 100);
    m_pSlider->SetThumbRatio(0.5);
    m_pStrip->Clear(comingCount);
}

void CWndPickerManager::Refresh()
{
    UpdateSliderRange();
    const double fraction = m_pStrip->GetVisibleFraction();
    // GetVisibleFraction returns 1.0 when everything fits, so anything below the threshold needs
    // the slider.
    if (fraction < 0.9999)
        m_pSlider->SetThumbRatio(fraction);
    // A slider shown or hidden resizes the strip, which renders it.
    if (!ShowSlider(fraction < 0.9999 ? TRUE : FALSE))
        m_pStrip->LoadItems();
}

void CWndPickerManager::Select(int n)
{
    // SetSelection posts the select message that reaches the preview. The slider is set to the
    // item index.
    m_pStrip->SetSelection(n);
    m_pStrip->ScrollToItem(n);
    m_pSlider->SetPos(n);
}

void CWndPickerManager::SetTarget(QObject *window, UINT message)
{
    m_pTarget = window;
    m_uTargetMessage = message;
}

void CWndPickerManager::SetVertical(BOOL vertical)
{
    if (vertical == m_bVertical)
        return;
    m_bVertical = vertical;
    m_pStrip->SetVertical(vertical);
    m_pSlider->SetVertical(vertical);
    RecalcLayout();
}

void CWndPickerManager::SetSliderCursor(int cursorId)
{
    m_pSlider->setCursor(cursorId == kDragCursorId ? Qt::ClosedHandCursor : Qt::ArrowCursor);
}

bool CWndPickerManager::ShowSlider(BOOL show)
{
    if (show == m_bSliderShown)
        return false;
    m_bSliderShown = show;
    m_pSlider->setVisible(show);
    const QSize before = m_pStrip->size();
    RecalcLayout();
    // true tells Refresh that the strip's resize has already rendered it.
    return m_pStrip->size() != before;
}

void CWndPickerManager::RecalcLayout()
{
    const int w = width();
    const int h = height();
    const int s = m_bSliderShown ? kSliderRoom : 0;
    if (m_bVertical) {
        // The strip leaves 2 px plus the slider band. The slider is inset by g so it lines up with
        // the strip's view. Example: w 300, h 130 with the slider shown gives a 300x118 strip,
        // view width 252, g = 24, and a slider at (24,120) of size 252x8.
        m_pStrip->setGeometry(0, 0, std::max(0, w - 2 - s), h);
        const int g = (m_pStrip->height() - m_pStrip->GetViewRect().height()) / 2;
        m_pSlider->setGeometry(w - s, g, std::max(0, s - 2), std::max(0, h - 2 * g));
    } else {
        m_pStrip->setGeometry(0, 0, w, std::max(0, h - 2 - s));
        const int g = (m_pStrip->width() - m_pStrip->GetViewRect().width()) / 2;
        m_pSlider->setGeometry(g, h - s, std::max(0, w - 2 * g), std::max(0, s - 2));
    }
    const int sliderLength = m_bVertical ? m_pSlider->height() : m_pSlider->width();
    // An estimate of the items in view, e.g. 252/(162+1) = 1.
    m_nVisibleCount = sliderLength / (m_pStrip->GetItemLength() + 1);
    m_pSlider->SetThumbRatio(m_pStrip->GetVisibleFraction());
}

void CWndPickerManager::UpdateSliderRange()
{
    const int n = m_pStrip->GetCount();
    if (n == 0)
        return;
    // The slider range ends at n minus the visible count, and at least at 1.
    m_pSlider->SetRange(0, std::max(1, n - m_nVisibleCount));
}

void CWndPickerManager::OnSliderPos(int pos)
{
    const int n = m_pStrip->GetCount();
    if (n == 0)
        return;
    // Positions above 0 are shifted by the visible count so the item at the far end is scrolled
    // in. Above 97 % the position becomes n, which ScrollToItem clamps to the last item. Example:
    // n 20, visible 1, pos 19 gives 20, then 1.0, so the last item.
    if (pos > 0)
        pos += m_nVisibleCount;
    if (static_cast<double>(pos) / n > 0.97)
        pos = n;
    m_pStrip->ScrollToItem(pos);
}

bool CWndPickerManager::event(QEvent *event)
{
    const UINT message = GetWndMessage(event);
    // A zero from GetWndMessage goes to normal Qt handling.
    if (message == 0)
        return QWidget::event(event);
    auto *m = static_cast<CWndMessageEvent *>(event);
    switch (message) {
    case WM_PICKER_SELECT:
        if (m_pPreview)
            m_pPreview->ShowPreviewID(static_cast<int>(m->WParam()));
        return true;
    case WM_PICKER_SCROLL:
        m_pSlider->SetPos(static_cast<int>(m->WParam()));
        return true;
    case WM_SLIDER_POS:
    case WM_SLIDER_DRAG:
        // Both slider messages carry the position in LParam.
        OnSliderPos(static_cast<int>(m->LParam()));
        return true;
    case WM_PICKER_ACTIVATE: {
        // An index without an item would play record 0.
        const int n = static_cast<int>(m->WParam());
        // Without a target, or for an index outside the strip, nothing is posted.
        if (m_pTarget && n >= 0 && n < m_pStrip->GetCount()) {
            const PickerItem item = m_pStrip->GetItem(n);
            PostWndMessage(m_pTarget, m_uTargetMessage, static_cast<WPARAM>(item.data1),
                           item.data2);
        }
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void CWndPickerManager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CWndPickerManager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillSolidRect(painter, 0, 0, width(), height(), 0xF2F2F2);
}
