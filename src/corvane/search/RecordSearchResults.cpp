// The search's results on the main thread: the calendar, the day filter and
// the record filter, and the lists handed to the views.
#include "common/LogWriter.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/SiblingProgram.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/search/RecordRoom.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/search/RecordSearchOwner.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"

#include <QObject>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
constexpr int kSiblingFailedText = 10501;
constexpr int kLongPathsText = 11200;
constexpr int kMoreLongPathsText = 11201;
constexpr int kLongPathsShown = 10;
constexpr int kFolderUnreadText = 10503;
constexpr int kDamagedLeftOutText = 10507;

bool HoldsFile(const FileGroupEx &record, const QString &file)
{
    const int count = std::clamp(record.group.nCount, 0, REELFMT_MAX_CHANNELS);
    for (int i = 0; i < count; ++i) {
        const QString path = FromLibraryText(record.group.szPath[i], REELFMT_PATH_LEN);
        if (path.compare(file, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

bool CRecordSearch::IsCurrentSearch(WPARAM threadId) const
{
    return threadId != 0 && threadId == m_searchThread.GetThreadId();
}

void CRecordSearch::OnDaysReady(WPARAM threadId)
{
    if (!IsCurrentSearch(threadId))
        return;
    QStringList longPaths;
    {
        CAutoLock lock(&m_listLock);
        longPaths = m_longPaths;
    }
    if (!longPaths.isEmpty()) {
        // Shown once the lists are up.
        QMetaObject::invokeMethod(
            m_pOwner->GetMainWindow(), [this, longPaths] { ReportLongPaths(longPaths); },
            Qt::QueuedConnection);
    }
    if (m_nCheckResult == 0)
        m_pOwner->SetPluginName(m_szPluginName);
    if (m_nCheckResult == 3 && std::strcmp(m_szPluginName, kSiblingPluginName) == 0) {
        if (HandOffToSibling())
            return;
    }
    if (!m_bByDay) {
        FilterDay(TRUE);
        ReportUnlistedFiles();
        return;
    }
    {
        CAutoLock lock(&m_listLock);
        FillCalendar();
        if (!m_events.empty()) {
            const SYSTEMTIME &first = m_events.front().stTime;
            const CalendarDate date{first.wYear, first.wMonth, first.wDay};
            m_pOwner->GetCalendar().SetSelectedDate(date);
            m_pOwner->SetVideoPanelDate(date);
        }
        m_pOwner->SetEventTemplates(m_events);
        m_pOwner->SetIONames(m_ioName);
        FilterDay(TRUE);
    }
    ReportUnlistedFiles();
}

void CRecordSearch::ReportUnlistedFiles()
{
    if (m_bReadFailed) {
        CLogWriter::Instance()->WriteFormat(2,
                                            "Search of %s: the folder could not be read to its end",
                                            m_strSearchFolder.toUtf8().constData());
        m_pOwner->ShowMessage(kFolderUnreadText);
    }
    if (m_bDamagedLeftOut)
        m_pOwner->ShowMessage(kDamagedLeftOutText);
}

bool CRecordSearch::HandOffToSibling()
{
    m_pOwner->HideLoading();
    if (HandFolderToSibling(CSetting::GetProgramFolder(), m_strSearchFolder)) {
        m_pOwner->CloseAfterHandOff();
        return true;
    }
    // Closing would leave the user with neither program.
    m_pOwner->ShowMessage(kSiblingFailedText);
    return false;
}

void CRecordSearch::ReportLongPaths(const QStringList &paths)
{
    QString text = LangText(kLongPathsText);
    for (int i = 0; i < paths.size(); ++i) {
        CLogWriter::Instance()->WriteFormat(2, "Left out, its path is too long: %s",
                                            paths[i].toUtf8().constData());
        if (i < kLongPathsShown)
            text += QLatin1Char('\n') + paths[i];
    }
    if (paths.size() > kLongPathsShown)
        text +=
            QLatin1Char('\n') + LangText(kMoreLongPathsText).arg(paths.size() - kLongPathsShown);
    m_pOwner->ShowMessageText(text);
}

void CRecordSearch::FillCalendar()
{
    CRecordCalendarModel &calendar = m_pOwner->GetCalendar();
    calendar.SetDays(m_searchDays, m_shownRecords, m_fileDays);
    if (m_strPendingFile.isEmpty())
        return;
    for (const FileGroupEx &record : m_shownRecords) {
        if (!HoldsFile(record, m_strPendingFile))
            continue;
        const SYSTEMTIME &start = record.group.stStart;
        calendar.SetSelectedDate({start.wYear, start.wMonth, start.wDay});
    }
}

void CRecordSearch::SeparateAllRecords()
{
    if (!m_bAllShown)
        return;
    m_allRecords.clear();
    AppendRecords(m_allRecords, m_shownRecords, [](const FileGroupEx &) { return true; });
    m_bAllShown = false;
}

void CRecordSearch::FilterDay(BOOL newResult)
{
    {
        CAutoLock lock(&m_listLock);
        if (!m_searchDays.empty()) {
            // A new result becomes the list of all days; the shown list is
            // always that day's part of it.
            if (newResult) {
                m_allRecords = std::move(m_shownRecords);
                m_bAllShown = false;
            } else {
                SeparateAllRecords();
            }
            const CalendarDate date = m_pOwner->GetCalendar().GetDate();
            const auto ofDate = [&date](const FileGroupEx &record) {
                const SYSTEMTIME &start = record.group.stStart;
                return start.wYear == date.nYear && start.wMonth == date.nMonth &&
                       start.wDay == date.nDay;
            };
            const bool allOfDate = std::all_of(m_allRecords.begin(), m_allRecords.end(), ofDate);
            if (newResult && allOfDate) {
                // A day folder's result is all of that day: one list, no copy
                // of thousands of records.
                m_shownRecords = std::move(m_allRecords);
                m_allRecords = {};
                m_bAllShown = true;
            } else {
                std::vector<FileGroupEx> ofDay;
                AppendRecords(ofDay, m_allRecords, ofDate);
                m_shownRecords = std::move(ofDay);
            }
        }
    }
    PostSearchMessage(WM_EVENTS_READY);
    PostSearchMessage(WM_FILES_READY);
}

void CRecordSearch::OnEventsReady(WPARAM threadId)
{
    if (!IsCurrentSearch(threadId))
        return;
    CAutoLock lock(&m_listLock);
    m_pOwner->OnEventsArrived();
}

void CRecordSearch::OnFilesReady(WPARAM threadId)
{
    if (!IsCurrentSearch(threadId))
        return;
    TraceStartupStep("search results");
    ApplyFilter(TRUE);
}

bool CRecordSearch::PlayPendingFileFirst(const std::vector<FileGroupEx> &list)
{
    if (m_strPendingFile.isEmpty() ||
        std::none_of(list.begin(), list.end(),
                     [this](const FileGroupEx &r) { return HoldsFile(r, m_strPendingFile); }))
        return false;
    // The file the user opened plays as soon as its recording is known, and
    // on a Video tab that is already up (the play is posted after the tab's
    // own message), so that each picture shows as soon as it is drawn; the
    // thumbnails and record bars follow. Anything that stops the thumbnails
    // before then (another search or filter) drops both.
    const QString file = m_strPendingFile;
    m_strPendingFile.clear();
    const unsigned generation = m_nThumbGeneration.load();
    m_pOwner->SelectVideoTab();
    QMetaObject::invokeMethod(
        m_pOwner->GetMainWindow(),
        [this, file, generation] {
            if (generation != m_nThumbGeneration.load())
                return;
            m_pOwner->PlayFile(file);
            StartThumbnails();
        },
        Qt::QueuedConnection);
    return true;
}

void CRecordSearch::ApplyFilter(BOOL newResult)
{
    m_bBusy = true;
    m_pOwner->ShowLoading();
    StopAll();

    SYSTEMTIME start{}, end{};
    CRecordCalendarModel &calendar = m_pOwner->GetCalendar();
    calendar.GetDayStart(&start);
    calendar.GetDayEnd(&end);
    const int alarmMask = m_pOwner->GetAlarmMask();
    const bool alarmOnly = m_pOwner->IsAlarmFilter();
    const int hourMask = newResult ? -1 : m_pOwner->GetHourMask();
    std::vector<FileGroupEx> filtered;
    {
        CAutoLock lock(&m_listLock);
        // A new result's list comes from the search thread's copy when it
        // shows every record.
        FilterRecords(m_shownRecords, filtered, &start, &end, alarmMask, hourMask, alarmOnly,
                      newResult ? &m_playCopy : nullptr);
        m_playCopy = {};
    }

    m_pOwner->SetPlayList(std::move(filtered));
    const std::vector<FileGroupEx> &list = m_pOwner->GetPlayList();
    m_pOwner->ResetPreview();
    if (!list.empty()) {
        m_pOwner->SetPreviewList();
        m_pOwner->ShowPickerList();
        m_pOwner->SetRecordBarList();
        if (!PlayPendingFileFirst(list))
            StartThumbnails();
        return;
    }
    // Nothing to show: the search ends here, and a file it was to play is
    // not among its results. The views drop the last search's counts.
    m_pOwner->SetPreviewList();
    m_pOwner->ShowPickerList();
    m_pOwner->SetRecordBarList();
    m_strPendingFile.clear();
    m_bBusy = false;
    m_pOwner->EnableSearch(true);
    m_pOwner->HideLoading();
}
