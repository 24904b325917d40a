// The thumbnail preview of the file panel as the record search drives it:
// a new list, the pictures of a page made on the search's thumbnail thread.
#include "corvane/mainwnd/RoadlensDlg.h"

void CRoadlensDlg::ResetPreview()
{
}

void CRoadlensDlg::SetPreviewList(const std::vector<FileGroupEx> &)
{
}

void CRoadlensDlg::StopPreviewWorker()
{
}

void CRoadlensDlg::MakePreviewThumbnails(const CManualResetEvent &)
{
}
