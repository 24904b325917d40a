// The main window's side of the record search: the requests it hands to the
// search, and what the search asks of the window and its panels.
#include "common/CommonFunc.h"
#include "corvane/app/DlgTop.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/search/DlgFileType.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/tools/PlaybackTools.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/DlgLoading.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/WndFrame.h"

void CRoadlensDlg::StartSearch(const QString &folder, bool byDay)
{
    // Needs m_pSearch; among the search calls here, only StopSearchAndAll checks for its absence.
    // The bool becomes the search's TRUE/FALSE.
    m_pSearch->StartSearch(folder, byDay ? TRUE : FALSE);
}

void CRoadlensDlg::OpenRecordFile(const QString &path)
{
    m_pSearch->OpenRecordFile(path);
}

void CRoadlensDlg::StopSearchAndAll()
{
    if (m_pSearch)
        m_pSearch->StopSearchAndAll();
}

void CRoadlensDlg::OnHandOff(int type, const QString &path)
{
    // A second instance's hand-off passes its type and path to the search. An activation request
    // is the same call with type 0 and an empty path.
    m_pSearch->OnSecondInstance(type, path);
}

void CRoadlensDlg::OnActivationRequest()
{
    m_pSearch->OnSecondInstance(0, QString());
}

void CRoadlensDlg::ShowNoActivate()
{
    // Shown without taking the focus from the user's current window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A minimized window comes back maximized, not at its former size. The attribute is cleared
    // afterwards so that later shows activate the window as usual.
    if (isMinimized())
        showMaximized();
    else
        show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void CRoadlensDlg::CloseAfterHandOff()
{
    // The hand-off is recorded in the settings before the window closes.
    CSetting::GetInstance()->SetHandedOff();
    close();
}

void CRoadlensDlg::ShowMessage(int textId)
{
    ShowMessageTip(LangText(textId), MB_OK, this);
}

void CRoadlensDlg::ShowMessageText(const QString &text)
{
    ShowMessageTip(text, MB_OK, this);
}

// ---- search panel and calendar ----------------------------------------

QObject *CRoadlensDlg::GetFilePanel()
{
    return m_pPanelFile;
}

void CRoadlensDlg::EnableSearch(bool enable)
{
    m_pPanelFile->EnableSearch(enable ? TRUE : FALSE);
}

QString CRoadlensDlg::GetSearchPanelFolder()
{
    return m_pPanelFile->GetFolder();
}

bool CRoadlensDlg::IsAlarmFilter()
{
    // The alarm filter and the masks are read from the file panel's search panel each time they
    // are asked for.
    return m_pPanelFile->GetSearchPanel()->IsAlarmFilter();
}

int CRoadlensDlg::GetAlarmMask()
{
    return m_pPanelFile->GetSearchPanel()->GetAlarmMask();
}

int CRoadlensDlg::GetHourMask()
{
    return m_pPanelFile->GetSearchPanel()->GetHourMask();
}

void CRoadlensDlg::OnEventsArrived()
{
    m_pPanelFile->GetSearchPanel()->OnEventsArrived();
}

CRecordCalendarModel &CRoadlensDlg::GetCalendar()
{
    return m_pPanelFile->GetCalendar();
}

void CRoadlensDlg::ShowLoading()
{
    // The loading calls do nothing while no loading window exists, and IsLoadingVisible then gives
    // false. The calendar uses that answer as its busy check.
    if (m_pLoading)
        m_pLoading->ShowLoading();
}

void CRoadlensDlg::HideLoading()
{
    TraceDebug("CRoadlensDlg::HideLoading()");
    if (m_pLoading)
        m_pLoading->HideLoading();
}

bool CRoadlensDlg::IsLoadingVisible()
{
    return m_pLoading && m_pLoading->isVisible();
}

// ---- playback view and video panel -------------------------------------

void CRoadlensDlg::StopPlayback()
{
    // A start folder's search begins before the video panel is made.
    if (m_pPanelVideo)
        m_pPanelVideo->GetVideo()->Stop();
}

void CRoadlensDlg::ClearIdleControlBar()
{
    // Unlike StopPlayback, this and the calls below need the video panel to exist.
    m_pPanelVideo->GetVideo()->ClearIdleControlBar();
}

void CRoadlensDlg::SetPluginName(const PluginName name)
{
    // qstrncpy cuts the name to fit the fixed buffer and always ends it with a zero.
    // SetPreviewList later reads this buffer, and the tools get the name only once they exist.
    qstrncpy(m_szPluginName, name, sizeof(m_szPluginName));
    m_pPanelVideo->GetVideo()->SetPluginName(name);
    if (m_pTools)
        m_pTools->SetPluginName(name);
}

void CRoadlensDlg::SetPlayList(std::vector<FileGroupEx> list)
{
    // The list is moved into the view, so the caller's vector is used up.
    m_pPanelVideo->GetVideo()->SetFileList(std::move(list));
}

const std::vector<FileGroupEx> &CRoadlensDlg::GetPlayList()
{
    return m_pPanelVideo->GetVideo()->GetFileList();
}

void CRoadlensDlg::PlayFile(const QString &path)
{
    m_pPanelVideo->GetVideo()->PlayFile(path);
}

void CRoadlensDlg::OnSearchStarted()
{
    // A new search resets the last IO status to ResetIoStatus's start value.
    m_samples.ResetIoStatus();
}

void CRoadlensDlg::SetVideoPanelDate(const CalendarDate &date)
{
    // Only year, month and day are set; all other fields stay zero.
    SYSTEMTIME day{};
    day.wYear = static_cast<WORD>(date.nYear);
    day.wMonth = static_cast<WORD>(date.nMonth);
    day.wDay = static_cast<WORD>(date.nDay);
    m_pPanelVideo->SetCurrentDate(day);
}

void CRoadlensDlg::ShowPickerList()
{
    // The strip shows the play list, with the preview's pictures.
    m_pPanelVideo->SetFileList(&GetPlayList());
    m_pPanelVideo->ClearPicker();
}

void CRoadlensDlg::FillPicker()
{
    m_pPanelVideo->FillPicker();
}

void CRoadlensDlg::RefreshMapFrame()
{
    // Hidden and shown again, so that the map repaints.
    CWndFrame *frame = m_pPanelVideo->GetMapFrame();
    frame->hide();
    frame->show();
    // When the settings turn the map off, the frame ends hidden after the repaint.
    if (CSetting::GetInstance()->GetShowMap() == 0)
        frame->hide();
}

void CRoadlensDlg::SelectVideoTab()
{
    // Goes through the top bar's command, so the tab and the panel switch together.
    m_pTop->OnCommand(CDlgTop::kVideoTab);
}
