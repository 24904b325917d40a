// The record menu and the channel-file commands of the main window, and the
// find-file command: the main window's side of CRecordCommands and
// CDlgSearchFile.
#include "corvane/app/RoadlensDlg.h"
#include "corvane/foundation/Language.h"
#include "corvane/preview/RecordMenu.h"
#include "corvane/search/DlgSearchFile.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PrivateMessages.h"
#include "uiskin/WndMessageEvent.h"

#include <QCursor>
#include <QFileDialog>

namespace
{
constexpr int kTextCopyTitle = 20605;
constexpr int kTextCopyFilter = 20606;
// The WParam of the search request that FilterAgain posts.
constexpr WPARAM kFilterAgain = 1032;

// Adapts the main window to IRecordCommandHost, so CRecordCommands reaches the playback list, the
// search's shown lists and message boxes through this interface. It holds only a reference, so it
// must not outlive the window.
class CMainWindowRecordHost : public IRecordCommandHost
{
public:
    explicit CMainWindowRecordHost(CRoadlensDlg &window) : m_window(window) {}

    std::vector<FileGroupEx> &GetPlaybackList() override
    {
        // Returns the view's own list by reference, so edits the commands make change the list
        // that plays.
        return m_window.GetPanelVideo()->GetVideo()->EditFileList();
    }
    void ChangeShownList(const std::function<void(std::vector<FileGroupEx> &)> &change) override
    {
        // While no search exists, the change is dropped.
        if (CRecordSearch *search = m_window.GetSearch())
            search->ChangeRecordLists(change);
    }
    // The filter request is posted as a window message rather than run directly.
    void FilterAgain() override { PostWndMessage(&m_window, WM_SEARCH_REQUEST, kFilterAgain, 0); }
    void StopPlayback() override { m_window.GetPanelVideo()->GetVideo()->Stop(); }
    void CloseRemovedRecording() override
    {
        m_window.GetPanelVideo()->GetVideo()->CloseRemovedRecording();
    }
    QStringList GetFilesHeldOpen() override
    {
        // Collects every channel path of the record open in the view, so the commands know which
        // files are in use. The list is empty when nothing is open or no current record is given.
        QStringList files;
        CDlgVideo *view = m_window.GetPanelVideo()->GetVideo();
        const FileGroupEx *playing = view->IsOpen() ? view->GetCurrentRecord() : nullptr;
        if (playing)
            for (int i = 0; i < CRecordCommands::ChannelCount(playing->group); ++i)
                files << CRecordCommands::ChannelPath(playing->group, i);
        return files;
    }
    bool Confirm(const QString &text) override
    {
        // Only the OK result counts as consent; any other result gives false.
        return ShowMessageTip(text, MB_OKCANCEL, &m_window) == IDOK;
    }
    void Report(const QString &text) override { ShowMessageTip(text, MB_OK, &m_window); }
    QString AskCopyTarget(const QString &proposedName) override
    {
        // Qt's dialog asks before it overwrites an existing file.
        return QFileDialog::getSaveFileName(&m_window, LangText(kTextCopyTitle), proposedName,
                                            LangText(kTextCopyFilter) + " (*)");
    }
    QByteArray GetPluginName() override { return m_window.GetPluginName(); }

private:
    CRoadlensDlg &m_window;
};
} // namespace

bool CRoadlensDlg::OnRecordMessage(const CWndMessageEvent &message)
{
    const UINT id = message.Message();
    // Returns false for every other id, so OnWndMessage goes on to its own switch.
    if (id != WM_RECORD_MENU && id != WM_DELETE_CHANNEL_FILE && id != WM_COPY_CHANNEL_FILE)
        return false;
    // Made on the first record message and then kept. The host is made first because the commands
    // hold a reference to it.
    if (!m_pRecordCommands) {
        m_pRecordHost = std::make_unique<CMainWindowRecordHost>(*this);
        m_pRecordCommands = std::make_unique<CRecordCommands>(*m_pRecordHost);
    }
    CRecordCommands &commands = *m_pRecordCommands;
    switch (id) {
    case WM_RECORD_MENU:
        // WParam is the record's index, and the menu opens at the mouse pointer.
        OpenRecordMenu(this, commands, static_cast<int>(message.WParam()), QCursor::pos());
        break;
    case WM_DELETE_CHANNEL_FILE:
        // LParam picks the record and WParam holds the channel plus a base. For example,
        // kDeleteChannelBase + 2 deletes channel 2. Nothing happens when SetCurrentRecord refuses
        // the index.
        if (commands.SetCurrentRecord(static_cast<int>(message.LParam())))
            commands.DeleteChannelFile(static_cast<int>(message.WParam()) -
                                       CRecordCommands::kDeleteChannelBase);
        break;
    case WM_COPY_CHANNEL_FILE:
        if (commands.SetCurrentRecord(static_cast<int>(message.LParam())))
            commands.CopyChannelFile(static_cast<int>(message.WParam()) -
                                     CRecordCommands::kCopyChannelBase);
        break;
    default:
        break;
    }
    // True for all three ids, even when a command did nothing.
    return true;
}

void CRoadlensDlg::OnFindFile()
{
    CDlgSearchFile dialog(this);
    const QDate today = QDate::currentDate();
    // The search range is the whole of today, 00:00:01 to 23:59:59. The check states are copied
    // into an int vector for the dialog.
    dialog.SetTimes(QDateTime(today, QTime(0, 0, 1)), QDateTime(today, QTime(23, 59, 59)));
    dialog.SetEventTypes(m_eventNames,
                         std::vector<int>(m_checkStates.begin(), m_checkStates.end()));
    // The recorder's I/O names of a folder are not known here: every row
    // keeps its default name.
    dialog.SetQueryEvents([](const QString &, IOName *) {});
    dialog.exec(); // the choice stays unused
}
