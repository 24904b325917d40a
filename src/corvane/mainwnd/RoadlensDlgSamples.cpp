// The playback view's status records, curve notifications and record bars. The status
// records come on the engine's threads; the curves take them here.
#include "corvane/mainwnd/RoadlensDlg.h"

BFrameCallBack CRoadlensDlg::GetStatusCallback() const
{
    return nullptr;
}

void CRoadlensDlg::SetSensorDay(const FileInfo &)
{
}

void CRoadlensDlg::ClearSensor()
{
}

void CRoadlensDlg::RemoveCurvesAfter(int)
{
}

void CRoadlensDlg::SetEventTemplates(const std::vector<EventEntry> &)
{
}

void CRoadlensDlg::SetIONames(const IOName &)
{
}

void CRoadlensDlg::SetRecordBarList(const std::vector<FileGroupEx> &)
{
}

void CRoadlensDlg::LoadRecordBars()
{
}
