// The search's entry points on the main thread: starting a search, opening a
// single file, the second instance's request, the calendar day and the
// search panel's requests.
#include "corvane/search/RecordSearch.h"

#include "common/CommonFunc.h"
#include "common/LogWriter.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/search/RecordSearchOwner.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kUnknownFileText = 10501;
constexpr int kMissingPathText = 10505;

// The file opens as one channel of a recording; a password it asks for is
// asked again when it plays.
bool CanOpenRecordFile(const char *plugin, const char *path)
{
    // The engine takes parallel arrays of paths, channels and windows. One entry each opens only
    // this file, as channel 0 with no window, and snprintf cuts an overlong path to fit the slot.
    char paths[1][REELFMT_PATH_LEN] = {};
    std::snprintf(paths[0], sizeof(paths[0]), "%s", path);
    const int channels[1] = {0};
    const HWND windows[1] = {};
    ClipturnPlayer *player = nullptr;
    const int result =
        CLIPTURN_OpenFile(plugin, paths, channels, windows, 1, nullptr, 0, 0, &player);
    // The player is closed whenever one came back, whatever the result, because only whether the
    // file opens matters here.
    if (player)
        CLIPTURN_CloseFile(player);
    return result == 0 || result == 2;
}

bool IsSameRecording(const FileGroup &a, const FileGroup &b)
{
    if (a.nCount != b.nCount || std::memcmp(&a.stStart, &b.stStart, sizeof(SYSTEMTIME)) != 0)
        return false;
    // Clamping keeps a stray count from reading past szPath; a negative count compares no paths.
    const int count = std::clamp(a.nCount, 0, REELFMT_MAX_CHANNELS);
    for (int i = 0; i < count; ++i)
        if (std::strncmp(a.szPath[i], b.szPath[i], REELFMT_PATH_LEN) != 0)
            return false;
    return true;
}
} // namespace

CRecordSearch::CRecordSearch(IRecordSearchOwner *owner) : m_pOwner(owner)
{
    if (CSetting *settings = CSetting::GetInstance())
        m_strSearchFolder = settings->GetLastFolder();
}

CRecordSearch::~CRecordSearch()
{
    // The check thread is stopped first because it reads the checked path and plug-in and posts to
    // the main window.
    m_checkThread.Stop();
    m_searchThread.Stop();
    m_thumbThread.Stop();
}

bool CRecordSearch::HandleMessage(const CWndMessageEvent &message)
{
    switch (message.Message()) {
    // The first five handlers receive the thread id or generation carried in WPARAM, which they
    // use to drop stale messages.
    case WM_DAYS_READY:
        OnDaysReady(message.WParam());
        return true;
    case WM_EVENTS_READY:
        OnEventsReady(message.WParam());
        return true;
    case WM_FILES_READY:
        OnFilesReady(message.WParam());
        return true;
    case WM_PREVIEW_PROGRESS:
        OnPreviewProgress(message.WParam());
        return true;
    case WM_PREVIEW_DONE:
        OnPreviewDone(message.WParam());
        return true;
    case WM_PANEL_PREVIEW_DONE:
        OnPanelPreviewDone();
        return true;
    case WM_CALENDAR_DAY:
        OnCalendarDay(message.WParam());
        return true;
    case WM_SEARCH_REQUEST:
        OnSearchRequest(message.WParam(), message.LParam());
        return true;
    default:
        return false;
    }
}

void CRecordSearch::StopAll()
{
    StopThumbnails();
    m_pOwner->StopPlayback();
    m_pOwner->StopPreviewWorker();
}

void CRecordSearch::StopSearchAndAll()
{
    StopFileCheck();
    m_searchThread.Stop();
    StopAll();
}

BOOL CRecordSearch::StartSearch(const QString &folder, BOOL byDay)
{
    // A file the user opened is searched for only by the search that its
    // open starts; any other search forgets it (once the running search,
    // which reads it, has stopped).
    StopSearchAndAll();
    m_strPendingFile.clear();
    return StartSearchThread(folder, byDay);
}

BOOL CRecordSearch::StartSearchThread(const QString &folder, BOOL byDay)
{
    CLogWriter::Instance()->Write(2, "CRoadlensDlg::StartSearch---1");
    // Stops on its own as well, because OnFileChecked calls this directly. The pending file is not
    // cleared here, so a value set just before the call survives.
    StopSearchAndAll();
    // Even an empty folder stops whatever was running; it then starts nothing and drops the
    // pending file.
    if (folder.isEmpty()) {
        m_strPendingFile.clear();
        return FALSE;
    }
    m_bBusy = true;
    m_pOwner->EnableSearch(false);
    m_pOwner->ShowLoading();
    m_pOwner->StopPlayback();
    m_pOwner->OnSearchStarted();

    m_strSearchFolder = folder;
    m_bByDay = byDay;
    TraceDebug("CRecordSearch::StartSearch(%s, %d)", folder.toUtf8().constData(), byDay);
    // The search works with the panel's alarm filter as it stood at this point.
    m_bAlarmOnly = m_pOwner->IsAlarmFilter();
    m_nAlarmMask = m_pOwner->GetAlarmMask();
    const BOOL started = m_searchThread.Start(&CRecordSearch::SearchThreadProc, this);
    // A failed start undoes the busy flag and the loading box, so the window does not wait for a
    // result that never comes.
    if (!started) {
        m_bBusy = false;
        m_strPendingFile.clear();
        m_pOwner->EnableSearch(true);
        m_pOwner->HideLoading();
    }
    CLogWriter::Instance()->Write(2, "CRoadlensDlg::StartSearch---2");
    return started;
}

void CRecordSearch::OpenRecordFile(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        CLogWriter::Instance()->WriteFormat(2, "Does not exist: %s", path.toUtf8().constData());
        m_pOwner->ClearIdleControlBar();
        m_pOwner->ShowMessageText(LangText(kMissingPathText) + QLatin1Char('\n') + path);
        return;
    }
    char ansi[REELFMT_PATH_LEN] = {};
    PluginName plugin{};
    // A zero from the conversion is reported as a path too long for a record, and nothing is
    // stopped.
    if (UnicodeToAnsi(path, ansi, sizeof(ansi)) == 0) {
        ReportLongPaths({path});
        return;
    }
    // Checked before anything stops: a file that cannot be read leaves the
    // lists and the recording that plays as they are.
    if (CLIPTURN_CheckFileName(ansi, plugin) != 0) {
        CLogWriter::Instance()->WriteFormat(2, "The file cannot be opened: %s", ansi);
        m_pOwner->ClearIdleControlBar();
        m_pOwner->ShowMessage(kUnknownFileText);
        return;
    }
    // Only now is an earlier check dropped; its number is bumped so that its message is ignored.
    StopFileCheck();
    m_strCheckedFile = path;
    std::memcpy(m_szCheckedPath, ansi, sizeof(m_szCheckedPath));
    std::memcpy(m_szCheckedPlugin, plugin, sizeof(m_szCheckedPlugin));
    m_bCheckedOpens = false;
    // A search that runs keeps its own loading box up.
    m_bCheckShowsLoading = !m_bBusy;
    if (m_bCheckShowsLoading)
        m_pOwner->ShowLoading();
    // If the thread cannot start, the loading box this call raised is taken down again.
    if (!m_checkThread.Start(&CRecordSearch::CheckThreadProc, this))
        HideCheckLoading();
}

void CRecordSearch::HideCheckLoading()
{
    if (m_bCheckShowsLoading)
        m_pOwner->HideLoading();
    m_bCheckShowsLoading = false;
}

DWORD CRecordSearch::CheckThreadProc(void *context)
{
    auto *self = static_cast<CRecordSearch *>(context);
    // The result is stored before the post, and the main thread reads it only after this message
    // arrives.
    self->m_bCheckedOpens = CanOpenRecordFile(self->m_szCheckedPlugin, self->m_szCheckedPath);
    // Carrying the check's number lets OnFileChecked ignore the message of a check that was
    // stopped or replaced.
    PostWndMessage(self->m_pOwner->GetMainWindow(), WM_SEARCH_REQUEST, kFileChecked,
                   self->m_nCheckNumber);
    return 0;
}

void CRecordSearch::StopFileCheck()
{
    if (!m_checkThread.IsRunning())
        return;
    m_checkThread.Stop();
    ++m_nCheckNumber; // its message no longer counts
    HideCheckLoading();
}

void CRecordSearch::OnFileChecked(LPARAM number)
{
    // A message whose number no longer matches, or one that arrives with no check running, belongs
    // to a dropped check.
    if (number != m_nCheckNumber || !m_checkThread.IsRunning())
        return;
    m_checkThread.Stop();
    ++m_nCheckNumber;
    HideCheckLoading();
    const QString path = m_strCheckedFile;
    if (!m_bCheckedOpens) {
        CLogWriter::Instance()->WriteFormat(2, "The file cannot be opened: %s", m_szCheckedPath);
        m_pOwner->ClearIdleControlBar();
        m_pOwner->ShowMessage(kUnknownFileText);
        return;
    }
    // The folder keeps its trailing separator: "D:/rec/a.mp4" gives slash 6 and folder "D:/rec/".
    // A name with no separator gives an empty folder, so StartSearchThread starts nothing.
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    const QString folder = path.left(slash + 1);
    if (CSetting *settings = CSetting::GetInstance())
        settings->SetLastFolder(folder);
    // The pending file is set only after the running search has stopped, because that search reads
    // it; StartSearchThread keeps it, whereas StartSearch would clear it.
    StopSearchAndAll();
    m_strPendingFile = path;
    StartSearchThread(folder, TRUE);
}

void CRecordSearch::OnSecondInstance(int type, const QString &path)
{
    if (type == 0) {
        m_pOwner->ShowNoActivate();
        return;
    }
    // While state is 2, new requests are dropped. One that arrives while a request is being
    // handled (state 1) sets 2 and still goes on to the lock.
    if (m_nHandOffState == 2)
        return;
    if (m_nHandOffState == 1)
        m_nHandOffState = 2;
    CAutoLock lock(&m_handOffLock);
    // Only types 1 and 2 with a path do more than show the window, and the state returns to 0 once
    // the request is handled.
    if (!path.isEmpty() && (type == 1 || type == 2)) {
        m_nHandOffState = 1;
        // Each stops what runs once it knows that it can go on.
        if (type == 1)
            OpenRecordFile(path);
        else
            StartSearch(path, TRUE);
        m_nHandOffState = 0;
    }
    m_pOwner->ShowNoActivate();
}

void CRecordSearch::OnCalendarDay(WPARAM command)
{
    if (command != kCalendarDayPicked)
        return;
    const CalendarDate date = m_pOwner->GetCalendar().GetDate();
    m_pOwner->SetVideoPanelDate(date);
    const QString folder = GetDayFolder(date);
    // A day kept in another folder starts a search of that folder, not by day. A day in the
    // current folder, or one with no folder, is filtered from the lists already held.
    if (!folder.isEmpty() && folder != m_strSearchFolder)
        StartSearch(folder, FALSE);
    else
        FilterDay(FALSE);
}

QString CRecordSearch::GetDayFolder(const CalendarDate &date)
{
    CAutoLock lock(&m_listLock);
    auto sameDate = [&date](const DayEntry &day) {
        return day.nYear == date.nYear && day.nMonth == date.nMonth && day.nDay == date.nDay;
    };
    for (DayEntry &day : m_searchDays) {
        if (!sameDate(day))
            continue;
        // A day with no folder gets its date as the folder name; for example, year 987, month 3,
        // day 5 gives "0987-03-05". The name is written back so later calls find it.
        if (day.szPath[0] == '\0')
            std::snprintf(day.szPath, sizeof(day.szPath), "%04d-%02d-%02d", day.nYear, day.nMonth,
                          day.nDay);
        return FromLibraryText(day.szPath, sizeof(day.szPath));
    }
    // File days are looked up only when no search day matches; with no match at all, the result is
    // an empty string.
    for (const DayEntry &day : m_fileDays)
        if (sameDate(day))
            return FromLibraryText(day.szPath, sizeof(day.szPath));
    return QString();
}

void CRecordSearch::OnSearchRequest(WPARAM command, LPARAM k)
{
    if (command == kFileChecked) {
        OnFileChecked(k);
        return;
    }
    if (command == kSearchPanelFolder) {
        const QString folder = m_pOwner->GetSearchPanelFolder();
        // Only a folder longer than three characters is remembered, so a bare root such as "C:/"
        // is not stored; the search starts either way.
        if (folder.size() > 3)
            if (CSetting *settings = CSetting::GetInstance())
                settings->SetLastFolder(folder);
        StartSearch(folder, TRUE);
        return;
    }
    if (command != kFilterAgain)
        return;
    if (k > 0) {
        // The record menu names a record of the playback view's list.
        const std::vector<FileGroupEx> &list = m_pOwner->GetPlayList();
        // k is one-based: k = 1 names the first record of the play list.
        const size_t index = static_cast<size_t>(k - 1);
        if (index < list.size()) {
            const FileGroupEx removed = list[index];
            CAutoLock lock(&m_listLock);
            // The all-records list is split off first, so dropping the record from the shown list
            // leaves it in the all-records list.
            SeparateAllRecords();
            for (auto it = m_shownRecords.begin(); it != m_shownRecords.end(); ++it) {
                // Only the first matching recording is removed.
                if (IsSameRecording(it->group, removed.group)) {
                    m_shownRecords.erase(it);
                    break;
                }
            }
        }
    }
    // The filter runs again even when k is 0 or out of range.
    ApplyFilter(FALSE);
}

QString CRecordSearch::GetEventName(int code) const
{
    // An unknown code gives an empty string; callers hold ListLock, as they do for the other
    // lists.
    const auto it = m_eventNames.find(code);
    return it == m_eventNames.end() ? QString() : it->second;
}
