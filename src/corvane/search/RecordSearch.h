// The record search of the main window: from a folder or a file the user
// names to the lists the views show. A search thread asks the engine which
// plug-in knows the folder and lets it walk the folder; its results reach
// the main thread as posted messages stamped with the thread's id, where
// they are filtered by day, alarm and hour and handed to the views. A
// thumbnail thread then makes the pictures; its messages carry the pass's
// generation. Stale messages of either are dropped.
//
// The main window owns one CRecordSearch, forwards the search messages and
// commands to it and answers its needs through IRecordSearchOwner.
#pragma once

#include "clipturn_api.h"
#include "common/MutexLock.h"
#include "common/ThreadBase.h"
#include "corvane/search/RecordCalendarModel.h"
#include "platform/wintypes.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

class IRecordSearchOwner;
class CWndMessageEvent;

// Command values of the search messages.
enum RecordSearchCommand : WPARAM {
    kCalendarDayPicked = 1026,
    kSearchPanelFolder = 1027,
    kFilterAgain = 1032,
    // The open check of a file the user named is done (LPARAM: its number).
    kFileChecked = 1033,
};

// Plug-ins the search knows by name.
inline constexpr const char kSiblingPluginName[] = "libreelfmt_vkq.so";
inline constexpr const char kNoFirstDayRetryPluginName[] = "libreelfmt_ulb.so";

class CRecordSearch
{
public:
    explicit CRecordSearch(IRecordSearchOwner *owner);
    // Stops and joins both workers.
    ~CRecordSearch();
    CRecordSearch(const CRecordSearch &) = delete;
    CRecordSearch &operator=(const CRecordSearch &) = delete;

    // Entry points, all on the main thread.
    BOOL StartSearch(const QString &folder, BOOL byDay);
    void OpenRecordFile(const QString &path);
    // A second instance's request (type 0 only shows the window, 1 a file,
    // 2 a folder).
    void OnSecondInstance(int type, const QString &path);
    void OnCalendarDay(WPARAM command);
    void OnSearchRequest(WPARAM command, LPARAM k);
    // The file panel reported the preview's own end of work.
    void OnPanelPreviewDone();
    // The search and thumbnail messages the main window receives; true when
    // the message was one of them.
    bool HandleMessage(const CWndMessageEvent &message);

    // Stops the search and thumbnail threads, playback and the preview's
    // worker (before closing, or before another request); a file's open
    // check that runs is forgotten.
    void StopSearchAndAll();
    void StopAll();

    // Lists and event names, for the views and the record commands; hold
    // ListLock() while reading them.
    CMutexLock &ListLock() { return m_listLock; }
    // A search, its filter or its thumbnail pass runs.
    bool IsBusy() const { return m_bBusy; }
    const std::vector<FileGroupEx> &GetShownRecords() const { return m_shownRecords; }
    const std::vector<FileGroupEx> &GetAllRecords() const
    {
        return m_bAllShown ? m_shownRecords : m_allRecords;
    }
    // Runs change on the shown records and on all records, under the list
    // lock (the record commands edit a recording in both).
    void ChangeRecordLists(const std::function<void(std::vector<FileGroupEx> &)> &change)
    {
        CAutoLock lock(&m_listLock);
        change(m_shownRecords);
        if (!m_bAllShown)
            change(m_allRecords);
    }
    const std::vector<EventEntry> &GetEvents() const { return m_events; }
    const std::vector<DayEntry> &GetSearchDays() const { return m_searchDays; }
    const std::vector<DayEntry> &GetFileDays() const { return m_fileDays; }
    QString GetEventName(int code) const;

    // The check's results are valid once the search's result message came.
    QString GetSearchFolder() const { return m_strSearchFolder; }
    BOOL IsByDay() const { return m_bByDay; }
    QString GetPendingStartFile() const { return m_strPendingFile; }
    const char *GetPluginName() const { return m_szPluginName; }
    const TerminalInfo &GetTerminalInfo() const { return m_terminalInfo; }
    const IOName &GetIOName() const { return m_ioName; }
    // Ids that stamp the current workers' messages (0 when none runs).
    DWORD GetSearchThreadId() const { return m_searchThread.GetThreadId(); }
    unsigned GetThumbnailGeneration() const { return m_nThumbGeneration.load(); }
    bool IsSearching() const { return m_searchThread.IsRunning(); }
    // A file the user named is being opened to see whether it can be read.
    bool IsCheckingFile() const { return m_checkThread.IsRunning(); }

    // Keeps the records that pass every test that is on (the time test with
    // both times given, the alarm test with alarmMask not -1 or with the
    // alarm item alone, the hour test with hourMask not -1). A copy of source
    // made ahead (copy, when given) becomes the target when every record
    // passes and it holds the records of source: a long list is not copied
    // again.
    static void FilterRecords(const std::vector<FileGroupEx> &source,
                              std::vector<FileGroupEx> &target, const SYSTEMTIME *start,
                              const SYSTEMTIME *end, int alarmMask, int hourMask, bool alarmOnly,
                              std::vector<FileGroupEx> *copy = nullptr);

protected:
    // File check thread: opens the file the user named, as reading it may
    // take long (a card, a large file); the main thread goes on meanwhile.
    static DWORD CheckThreadProc(void *context);
    void OnFileChecked(LPARAM number);
    void StopFileCheck();
    void HideCheckLoading();

    // Search thread.
    static DWORD SearchThreadProc(void *context);
    void DoOpenFolder();
    void OpenFolder(const QString &folder);
    static void SearchDayProc(const DayEntry *day, void *user);
    static void SearchFileProc(const FileGroup *group, void *user);
    static void SearchEventProc(const EventEntry *event, void *user);
    void AddFoundDay(const DayEntry &day);
    void AddFoundRecord(const FileGroup &group);
    void AddFoundEvent(const EventEntry &event);
    // Runs FindLongPaths on a thread of its own beside the folder check.
    static DWORD LongPathThreadProc(void *context);
    // Brings in the room of the lists ahead of the search's records, on a
    // thread of its own while the plug-in searches, until stopped.
    static DWORD RoomThreadProc(void *context);
    // The folders and files under folder that the plug-ins pass over because
    // their paths do not fit a record, into m_longPaths; answers the most
    // files that folder or one of its subfolders holds right in it.
    size_t FindLongPaths(const QString &folder);

    // Main thread, on the search's messages.
    void OnDaysReady(WPARAM threadId);
    // Says so when a read error left the search incomplete.
    void ReportUnlistedFiles();
    void OnEventsReady(WPARAM threadId);
    void OnFilesReady(WPARAM threadId);
    void FillCalendar();
    void FilterDay(BOOL newResult);
    // Makes the list of all records a list of its own again (before the
    // shown list loses a record or shows another day); under the list lock.
    void SeparateAllRecords();
    void ApplyFilter(BOOL newResult);
    // When the list holds the opened file's recording: the Video tab, then
    // (queued) the file's play and the thumbnails; false otherwise.
    bool PlayPendingFileFirst(const std::vector<FileGroupEx> &list);
    QString GetDayFolder(const CalendarDate &date);
    bool HandOffToSibling();
    // Tells the user which folders and files were left out for their length.
    void ReportLongPaths(const QStringList &paths);

    // Thumbnail thread and its messages.
    static DWORD ThumbnailThreadProc(void *context);
    void MakeThumbnails();
    void StartThumbnails();
    void StopThumbnails();
    void OnRecordBarsChanged(WPARAM generation);
    void OnPreviewProgress(WPARAM generation);
    void OnPreviewDone(WPARAM generation);

private:
    BOOL StartSearchThread(const QString &folder, BOOL byDay);
    bool IsCurrentSearch(WPARAM threadId) const;
    void PostSearchMessage(UINT message);

    IRecordSearchOwner *m_pOwner;

    // Written by the main thread while no search thread runs.
    QString m_strSearchFolder;
    BOOL m_bByDay = TRUE;
    QString m_strPendingFile;
    // Written by the search thread, read on the main thread after its
    // result message.
    PluginName m_szPluginName{};
    TerminalInfo m_terminalInfo{};
    IOName m_ioName{};
    int m_nCheckResult = 1;
    // A read error kept part of the folder from being searched.
    bool m_bReadFailed = false;
    // Files named like recordings that hold no readable recording were left out.
    bool m_bDamagedLeftOut = false;
    // The search panel's alarm filter when the search started.
    bool m_bAlarmOnly = false;
    int m_nAlarmMask = -1;

    CMutexLock m_listLock; // guards the lists and the event names
    std::vector<FileGroupEx> m_shownRecords;
    std::vector<FileGroupEx> m_allRecords;
    // The search thread's copy of the shown list, made while the plug-in
    // reads the recordings: the play list of a new result that shows them
    // all, which the main thread would otherwise copy at length.
    std::vector<FileGroupEx> m_playCopy;
    // Every record of the result is of the shown day: the shown list stands
    // for all records too, and m_allRecords is empty.
    bool m_bAllShown = false;
    std::vector<EventEntry> m_events;
    std::vector<DayEntry> m_searchDays;
    std::vector<DayEntry> m_fileDays;
    std::map<int, QString> m_eventNames;
    QStringList m_longPaths; // left out by the last search for their length

    CThreadBase m_searchThread;
    CThreadBase m_thumbThread;
    // From a search's start to its end (an empty list, or its thumbnails
    // done).
    bool m_bBusy = false;
    // Bumped whenever a thumbnail pass ends or is stopped.
    std::atomic<unsigned> m_nThumbGeneration{1};

    // The file check: written by the main thread while no check runs; the
    // result is read after the check's message.
    CThreadBase m_checkThread;
    QString m_strCheckedFile;
    char m_szCheckedPath[REELFMT_PATH_LEN] = {};
    PluginName m_szCheckedPlugin{};
    bool m_bCheckedOpens = false;
    LPARAM m_nCheckNumber = 0; // the check whose message counts
    bool m_bCheckShowsLoading = false;

    CMutexLock m_handOffLock;
    int m_nHandOffState = 0; // 0 idle, 1 a request is being handled, 2 one more came
};
