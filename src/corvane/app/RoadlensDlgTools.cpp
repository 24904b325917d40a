// The main window's part in the playback view's tools: made with the view,
// their windows hidden until a command shows them.
#include "corvane/app/RoadlensDlg.h"
#include "corvane/tools/DlgVideoToolsView.h"
#include "corvane/tools/PlaybackTools.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"

void CRoadlensDlg::CreateTools()
{
    CDlgVideo *view = m_pPanelVideo->GetVideo();
    m_pToolsView = std::make_unique<CDlgVideoToolsView>(view);
    m_pTools = std::make_unique<CPlaybackTools>(m_pToolsView.get(), this);
    m_pTools->CreateChildren();
    view->SetTools(m_pTools.get());
}
