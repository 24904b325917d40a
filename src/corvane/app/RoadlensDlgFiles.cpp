// Where the main window's records come from: the folder picker, dropped
// paths, the command line's start item and mounted volumes.
#include "common/LogWriter.h"
#include "corvane/app/RoadlensApp.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/foundation/Setting.h"
#include "corvane/search/DlgFileType.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/widgets/BrowseFolder.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

void CRoadlensDlg::OnFileOpen()
{
    CLogWriter::Instance()->Write(2, "CRoadlensDlg::OnFileOpen()");
    CBrowseFolder picker;
    QString folder = picker.Browse(CSetting::GetInstance()->GetLastFolder(), this);
    if (folder.isEmpty())
        return;
    if (!folder.endsWith('/'))
        folder += '/';
    CSetting::GetInstance()->SetLastFolder(folder);
    StartSearch(folder, true);
    CLogWriter::Instance()->Write(2, "StartSearch( strFolder, TRUE);");
}

void CRoadlensDlg::OpenStartItem()
{
    const CSetting *settings = CSetting::GetInstance();
    QString missing;
    if (!settings->GetStartFile().isEmpty())
        OpenRecordFile(settings->GetStartFile());
    else if (!settings->GetStartFolder().isEmpty())
        StartSearch(settings->GetStartFolder(), true);
    else if (CRoadlensApp::ParseStartPath(QCoreApplication::arguments(), &missing) != 0)
        OpenRecordFile(missing); // the settings drop a path that does not exist: named
}

void CRoadlensDlg::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void CRoadlensDlg::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    activateWindow();
    // Only the first dropped path counts.
    OnDropPath(urls.first().toLocalFile());
}

void CRoadlensDlg::OnDropPath(const QString &path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QFileInfo(path).isDir()) {
        CSetting::GetInstance()->SetLastFolder(path);
        StartSearch(path, true);
    } else {
        OpenRecordFile(path);
    }
    QApplication::restoreOverrideCursor();
}

void CRoadlensDlg::OnMountsChanged()
{
    // The search panel rebuilds its drive buttons once the mounts settle.
    if (m_pPanelFile && m_pPanelFile->GetSearchPanel())
        m_pPanelFile->GetSearchPanel()->OnDeviceEvent(CDlgFileType::kDeviceArrival, nullptr);
}
