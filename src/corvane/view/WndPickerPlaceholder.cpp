/*
 * A framed widget that keeps the items, target and message it is handed, and counts its refreshes.
 * Its painting draws only a light fill and a grey frame, never the items.
 */
#include "corvane/view/WndPickerPlaceholder.h"

#include "corvane/foundation/DrawHelpers.h"

#include <QPainter>

CWndPickerPlaceholder::CWndPickerPlaceholder(QWidget *parent) : QWidget(parent)
{
}

void CWndPickerPlaceholder::SetTarget(QObject *target, UINT message)
{
    m_pTarget = target;
    m_nMessage = message;
}

void CWndPickerPlaceholder::Clear(int n)
{
    m_items.clear();
    // A negative n reserves nothing rather than passing a huge size_t.
    m_items.reserve(static_cast<size_t>(std::max(n, 0)));
}

void CWndPickerPlaceholder::AddItem(const QString &picture, const QString &caption, DWORD data1,
                                    DWORD data2)
{
    m_items.push_back(Item{picture, caption, data1, data2});
}

void CWndPickerPlaceholder::Refresh()
{
    // The count is read back through GetRefreshCount.
    ++m_nRefreshes;
    update();
}

void CWndPickerPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FillSolidRect(p, 0, 0, width(), height(), RGB(242, 242, 242));
    DrawRectFrame(p, 0, 0, width(), height(), RGB(127, 127, 127));
}
