// The playback view's status records and curve notifications. The status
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

void CRoadlensDlg::SelectPickerItem(int)
{
}
