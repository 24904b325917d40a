// The main window's side of the record search and of a second start's
// hand-off.
#include "common/CommonFunc.h"
#include "corvane/mainwnd/RoadlensDlg.h"

void CRoadlensDlg::StartSearch(const QString &folder, bool byDay)
{
    TraceDebug("StartSearch(%s, %d)", folder.toUtf8().constData(), byDay ? 1 : 0);
}

void CRoadlensDlg::OpenRecordFile(const QString &path)
{
    TraceDebug("OpenRecordFile(%s)", path.toUtf8().constData());
}

void CRoadlensDlg::StopSearchAndAll()
{
}

void CRoadlensDlg::OnHandOff(int type, const QString &path)
{
    if (type == 1) {
        StopSearchAndAll();
        OpenRecordFile(path);
    } else if (type == 2) {
        StopSearchAndAll();
        StartSearch(path, true);
    }
    OnActivationRequest();
}

void CRoadlensDlg::OnActivationRequest()
{
    // Shown without taking the focus from the user's current window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (isMinimized())
        showMaximized();
    else
        show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}
