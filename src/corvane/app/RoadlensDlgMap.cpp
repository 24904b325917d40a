// The main window's map: start in the video panel's map frame, the page
// load poll, the map-type choice, and the playback view's notifications
// that move or reset the map.
#include "common/CommonFunc.h"
#include "corvane/app/DlgTop.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/engine/GMapFunctions.h"
#include "corvane/engine/GpsText.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/WindowSystemSync.h"
#include "corvane/widgets/WndFrame.h"
#include "platform/trace.h"

namespace
{
// The map's marker callback: text is the chosen map type in decimal. The
// callback's context is the map wrapper; the main window is reached as the
// application's main window.
void MapMarkerProc(int, const char16_t *text, int, int, void *)
{
    CRoadlensDlg *main = CRoadlensDlg::GetMainDlg();
    if (!main || !text)
        return;
    bool ok = false;
    const int type = QString::fromUtf16(text).trimmed().toInt(&ok);
    if (ok)
        main->OnMapTypeChosen(type);
}
} // namespace

void CRoadlensDlg::InitMap()
{
    int type = 0, zoom = 0;
    QString page, longitude, latitude;
    CSetting::GetInstance()->GetMapStart(type, page, longitude, latitude, zoom);
    const HWND parent = m_pPanelVideo->GetMapFrame()->GetChildHwnd();
    if (!m_map.InitMap(type, static_cast<uintptr_t>(parent), zoom, longitude, latitude,
                       GetMapTypeList()))
        return;
    m_map.SetPageAddress(page);
    m_map.SetMapMarkerCB(&MapMarkerProc);
    m_mapTimer.start();
}

void CRoadlensDlg::StartDeferredParts()
{
    if (m_bDeferredPartsStarted || m_bDestroyed || !m_pPanelVideo)
        return;
    m_bDeferredPartsStarted = true;
    InitMap();
    m_map.MoveWnd();
    TraceStartupStep("map started");
    // The recording that plays already was not centred on: its first
    // position was read before it played (reading it now would take the
    // pictures from under the playing channel).
    if (m_pendingCenter && m_pPanelVideo->GetVideo()->IsOpen())
        m_map.SetCenter(m_pendingCenter->first, m_pendingCenter->second);
    m_pendingCenter.reset();
    m_samples.OnMapStarted();
}

void CRoadlensDlg::OnFirstPicturesShown()
{
    StartDeferredParts();
}

void CRoadlensDlg::OnMapTimer()
{
    if (!m_map.IsLoadComplete())
        return;
    if (!CSetting::GetInstance()->IsLanguageEnglish())
        m_map.ShowToolbar();
    m_mapTimer.stop();
}

void CRoadlensDlg::OnMapTypeChosen(int mapType)
{
    CSetting *settings = CSetting::GetInstance();
    if (mapType == settings->GetMapType())
        return;
    settings->SetMapOptions(mapType, settings->GetTrackGps(), settings->GetFixGps());
    ShowMessageTip(LangText(10606), MB_OK, this);
    settings->SetRestart();
    // No exit question while a restart is pending.
    close();
}

void CRoadlensDlg::CenterMapOnFirstGps(CDlgVideo *view)
{
    if (!view)
        return;
    m_pendingCenter.reset();
    GpsInfo gps{};
    if (!view->GetPlayer()->ReadFirstGPSInfo(0, &gps))
        return;
    QString longitude, latitude;
    if (!FormatGpsPosition(&gps, longitude, latitude))
        return;
    if (m_bDeferredPartsStarted)
        m_map.SetCenter(longitude, latitude);
    else
        m_pendingCenter.emplace(longitude, latitude);
}

void CRoadlensDlg::ShowVideoPanel()
{
    if (!m_pPanelVideo)
        return;
    if (m_pPanelVideo->isHidden()) {
        ShowPanel(1);
        m_pTop->SelectTab(1);
        TraceStartupStep("video tab shown");
    }
    // The engine draws through an X connection of its own: the cells'
    // windows must be mapped on the server before its first picture, or
    // that picture is drawn into nothing.
    if (isVisible())
        SyncWindowSystem();
}

void CRoadlensDlg::OnFileOpened(const FileInfo &info)
{
    TraceDebug("CRoadlensDlg::OnFileOpened()");
    if (m_pPanelVideo->isHidden())
        m_pTop->OnCommand(CDlgTop::kVideoTab);
    m_pPanelVideo->SetDuration(info.nDuration);
    m_pPanelVideo->GetCurvePanel()->OnFileOpened(info);
}

void CRoadlensDlg::OnPlayStopped()
{
    m_map.DeleteVehicle();
    m_map.DeleteTrack();
}

void CRoadlensDlg::DeleteMapTrack()
{
    m_map.DeleteTrack();
}
