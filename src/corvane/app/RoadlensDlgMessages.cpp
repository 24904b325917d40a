// The main window's private messages: tabs, layout, status items and the
// playing of a record picked in a list. The search, sample and record-menu
// messages have handlers of their own.
#include "corvane/app/DlgTop.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"

// Sample events are tried first, so status records posted from the engine's threads never reach
// the private-message path. An event for which GetWndMessage gives 0 goes straight to QWidget.
bool CRoadlensDlg::event(QEvent *event)
{
    if (m_samples.HandleSample(event))
        return true;
    if (GetWndMessage(event) == 0)
        return QWidget::event(event);
    const auto &message = *static_cast<CWndMessageEvent *>(event);
    // The window's own handlers see a message first, and the record search sees only what they
    // leave. Anything neither claims falls through to QWidget::event.
    if (OnWndMessage(message) || (m_pSearch && m_pSearch->HandleMessage(message)))
        return true;
    return QWidget::event(event);
}

bool CRoadlensDlg::OnWndMessage(const CWndMessageEvent &message)
{
    // Record-menu and channel-file messages go first; OnRecordMessage claims exactly those ids.
    if (OnRecordMessage(message))
        return true;
    switch (message.Message()) {
    case WM_SELECT_TAB:
        OnSelectTab(message.WParam());
        return true;
    case WM_LAYOUT_CHANGED:
        OnLayoutChanged();
        return true;
    case WM_STATUS_ITEMS_CHANGED:
        OnStatusItemsChanged();
        return true;
    case WM_FILELIST_CLICK:
        // WParam names the sending control, and only this one control's click plays LParam's
        // index. The message counts as handled for every sender, so other controls' clicks stop
        // here.
        if (message.WParam() == 1021)
            PlayIndex(static_cast<int>(message.LParam()));
        return true;
    case WM_PREVIEW_PLAY:
        if (message.WParam() == 1002)
            PlayIndex(static_cast<int>(message.LParam()));
        return true;
    case WM_PLAY_RECORD:
        // Here the record index comes in WParam, not LParam.
        PlayIndex(static_cast<int>(message.WParam()));
        return true;
    default:
        return false;
    }
}

void CRoadlensDlg::OnSelectTab(WPARAM id)
{
    // Only the file and video tab commands act. They map to panel 0 and panel 1, the numbering
    // that both ShowPanel and SelectTab take.
    if (id != CDlgTop::kFileTab && id != CDlgTop::kVideoTab)
        return;
    const int tab = id == CDlgTop::kFileTab ? 0 : 1;
    ShowPanel(tab);
    TraceStartupStep(tab == 0 ? "file tab shown" : "video tab shown");
    m_pTop->SelectTab(tab);
    m_pTop->GetButton(CDlgTop::kVideoTab)->repaint();
}

void CRoadlensDlg::OnLayoutChanged()
{
    if (!m_pPanelVideo)
        return;
    // The video panel re-lays its cells first and the window layout follows. Only after that does
    // the view redo its driver and plate overlays and its minimum play rate.
    m_pPanelVideo->RefreshLayout();
    RecalcLayout();
    CDlgVideo *view = m_pPanelVideo->GetVideo();
    view->ShowDriverOSD();
    view->ShowPlateOSD();
    view->ApplyMinPlayRate();
}

void CRoadlensDlg::OnStatusItemsChanged()
{
    if (m_pPanelVideo)
        m_pPanelVideo->GetCurvePanel()->ReloadItems();
}

void CRoadlensDlg::PlayIndex(int n)
{
    // Does nothing until the video panel exists.
    if (m_pPanelVideo)
        m_pPanelVideo->GetVideo()->PlayIndex(n);
}
