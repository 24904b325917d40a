// The record views of the main window: the record calendar and the
// thumbnail preview in the file panel, the strip's link to the preview, and
// the preview as the record search drives it (a new list, the pictures of
// its first page made on the search's thumbnail thread).
#include "corvane/app/RoadlensDlg.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/WndPickerManager.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/search/WndCalendar.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/DlgLoading.h"

void CRoadlensDlg::CreateRecordViews()
{
    auto *calendar = new CWndCalendar(m_pPanelFile->GetCalendar());
    calendar->SetBusyCheck([this] { return IsLoadingVisible(); });
    m_pPanelFile->SetCalendarWindow(calendar);
    m_pPreview = new CDlgPreview;
    m_pPreview->SetMainWindow(this);
    m_pPanelFile->SetPreviewWindow(m_pPreview);
    m_pPanelVideo->GetPicker()->SetPreview(m_pPreview);
    m_pPanelVideo->GetPicker()->SetMainWindow(this);
}

void CRoadlensDlg::SelectPickerItem(int n)
{
    if (m_pPanelVideo)
        m_pPanelVideo->GetPicker()->Select(n);
}

void CRoadlensDlg::ResetPreview()
{
    if (m_pPreview)
        m_pPreview->ResetPage();
}

void CRoadlensDlg::SetPreviewList()
{
    // The preview keeps its pictures' paths in the play list, so the strip
    // shows them too and the playback view deletes them with the list; the
    // thumbnail thread is stopped here.
    if (!m_pPreview)
        return;
    m_pPreview->SetFileList(&m_pPanelVideo->GetVideo()->EditFileList());
    m_pPreview->SetPluginName(m_szPluginName);
    m_previewJob = m_pPreview->PreparePass();
}

void CRoadlensDlg::StopPreviewWorker()
{
    if (m_pPreview)
        m_pPreview->StopWorker();
}

void CRoadlensDlg::MakePreviewThumbnails(const CManualResetEvent &stop)
{
    // The recording that plays gives its thumbnail from its own first picture.
    CDlgVideo *view = m_pPanelVideo ? m_pPanelVideo->GetVideo() : nullptr;
    auto stopRequested = [&stop] { return stop.Wait(0); };
    CPlayingAwareThumbnailMaker maker(view ? view->GetFirstPicture() : nullptr, stopRequested);
    RunPreviewPass(m_previewJob, maker, stopRequested);
}
