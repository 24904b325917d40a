// The playback view's status records, curve notifications and record bars. The status
// records come on the engine's threads; the curves take them here.
#include "common/CommonFunc.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/curves/WndChannelRecord.h"
#include "corvane/curves/WndCurveTemplate.h"
#include "corvane/curves/WndIO.h"
#include "corvane/curves/WndSensor.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/tools/PlaybackTools.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"

void CRoadlensDlg::CreateCurveParts()
{
    // Links the sample dispatcher to the curve panel, the playback view and the map. Every IO
    // status sample then feeds the tools' alarm and status overlays, but only once the tools
    // exist.
    CDlgCurve *curves = m_pPanelVideo->GetCurvePanel();
    m_samples.SetCurves(curves);
    m_samples.SetView(m_pPanelVideo->GetVideo());
    m_samples.SetMap(&m_map);
    m_samples.SetStatusLines([this](const IoStatusInfo &status) {
        if (m_pTools) {
            m_pTools->ShowIOAlarmOSD(status);
            m_pTools->ShowStatusOSD(status);
        }
    });
    SYSTEMTIME today{};
    GetLocalTime(&today);
    // The sensor curve starts on today's date until SetSensorDay moves it to a file's start.
    curves->GetSensor()->SetDay(today);

    // The record bars are a child of the file panel and play into the playback view.
    m_pRecordBars = new CWndChannelRecord(m_pPanelFile);
    m_pRecordBars->setProperty("controlId", CDlgPanelFile::kRecordBarsId);
    m_pRecordBars->SetPlayTarget(m_pPanelVideo->GetVideo());
    m_pPanelFile->SetRecordBarsWindow(m_pRecordBars);
}

BFrameCallBack CRoadlensDlg::GetStatusCallback() const
{
    // A static member: the engine calls it on its own threads with the receiver as its user
    // pointer, and it only parses the record and posts samples.
    return &CStatusSamples::StatusRecordProc;
}

void CRoadlensDlg::SetSensorDay(const FileInfo &info)
{
    m_pPanelVideo->GetCurvePanel()->GetSensor()->SetDay(info.stStart);
}

void CRoadlensDlg::ClearSensor()
{
    m_pPanelVideo->GetCurvePanel()->GetSensor()->Clear();
}

// Curves are cut after the given second of the day, counted from midnight.
void CRoadlensDlg::RemoveCurvesAfter(int secondOfDay)
{
    m_pPanelVideo->GetCurvePanel()->RemoveCurvesAfter(secondOfDay);
}

void CRoadlensDlg::SetEventTemplates(const std::vector<EventEntry> &events)
{
    m_pPanelVideo->GetCurvePanel()->GetTemplate()->SetTemplates(events);
}

void CRoadlensDlg::SetIONames(const IOName &names)
{
    m_pPanelVideo->GetCurvePanel()->GetIO()->SetIONames(names);
}

void CRoadlensDlg::SetRecordBarList()
{
    // The thumbnail thread is stopped here; it loads from these spans later,
    // while the record menu may change the play list.
    const std::vector<FileGroupEx> &list = GetPlayList();
    m_pRecordBars->SetFileList(&list);
    m_pRecordBars->Clear();
    m_recordBarSpans = CWndChannelRecord::SpansOf(list);
}

void CRoadlensDlg::LoadRecordBars()
{
    // Needs SetRecordBarList first, because that call fills the spans loaded here.
    m_pRecordBars->LoadSpans(m_recordBarSpans);
}
