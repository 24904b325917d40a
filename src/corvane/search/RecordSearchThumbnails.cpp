// The thumbnail pass after a search: the preview's pictures and the record
// bars on the thumbnail thread, then the strip and the pending file on the
// main thread. Its messages carry the pass's generation; a stopped pass's
// late messages are dropped.
#include "corvane/foundation/Setting.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/search/RecordSearchOwner.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"

DWORD CRecordSearch::ThumbnailThreadProc(void *context)
{
    static_cast<CRecordSearch *>(context)->MakeThumbnails();
    return 0;
}

void CRecordSearch::MakeThumbnails()
{
    const WPARAM generation = m_nThumbGeneration.load();
    m_pOwner->MakePreviewThumbnails(m_thumbThread.m_hStopEvent);
    TraceStartupStep("thumbnails made");
    if (!m_thumbThread.WaitStop(0)) {
        m_pOwner->LoadRecordBars();
        TraceStartupStep("record bars loaded");
        PostWndMessage(m_pOwner->GetFilePanel(), WM_RECORD_BARS_CHANGED, generation, 0);
    }
    if (!m_thumbThread.WaitStop(0))
        PostWndMessage(m_pOwner->GetMainWindow(), WM_PREVIEW_PROGRESS, generation, 0);
    PostWndMessage(m_pOwner->GetMainWindow(), WM_PREVIEW_DONE, generation, 0);
}

void CRecordSearch::StartThumbnails()
{
    StopThumbnails();
    m_thumbThread.Start(&CRecordSearch::ThumbnailThreadProc, this);
}

void CRecordSearch::StopThumbnails()
{
    m_thumbThread.Stop();
    ++m_nThumbGeneration;
}

void CRecordSearch::OnPreviewProgress(WPARAM generation)
{
    if (generation == m_nThumbGeneration.load())
        m_pOwner->FillPicker();
}

void CRecordSearch::OnPanelPreviewDone()
{
    m_pOwner->FillPicker();
    // The preview's own pass (a page turned) ends nothing while a search or
    // its thumbnail pass runs: their own end enables the buttons.
    if (!m_bBusy)
        PostWndMessage(m_pOwner->GetMainWindow(), WM_PREVIEW_DONE, m_nThumbGeneration.load(), 0);
}

void CRecordSearch::OnPreviewDone(WPARAM generation)
{
    if (generation != m_nThumbGeneration.load())
        return;
    TraceStartupStep("thumbnails done");
    // A file that none of the list's recordings holds still brings the Video
    // tab up once the pass is done.
    if (!m_strPendingFile.isEmpty()) {
        const QString file = m_strPendingFile;
        m_strPendingFile.clear();
        m_pOwner->PlayFile(file);
        m_pOwner->SelectVideoTab();
    }
    m_bBusy = false;
    m_pOwner->EnableSearch(true);
    m_pOwner->HideLoading();
    m_pOwner->RefreshMapFrame();
}
