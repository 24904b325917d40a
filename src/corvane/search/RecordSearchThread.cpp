// The search thread: the folder check and the plug-in's searches, whose
// callbacks copy each found day, recording and event into the lists.
#include "common/LogWriter.h"
#include "corvane/engine/GpsText.h"
#include "corvane/foundation/FileGroupRecord.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/search/RecordRoom.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/search/RecordSearchOwner.h"
#include "corvane/search/RecordTime.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace
{
constexpr size_t kFirstRecordRoom = 1024;
// More than a day of recordings two seconds apart.
constexpr size_t kMostRecordRoom = 65536;

void Log(const char *text)
{
    CLogWriter::Instance()->Write(2, text);
}

// An event with year 0 orders by its year alone.
INT64 EventKey(const SYSTEMTIME &t)
{
    return t.wYear == 0 ? 0 : RecordTimeKey(t);
}

// Up to and including the last backslash, or else the last slash; empty when
// the path has neither.
size_t FolderPartLength(const char *path, size_t size)
{
    const size_t length = strnlen(path, size);
    for (const char separator : {'\\', '/'})
        for (size_t i = length; i > 0; --i)
            if (path[i - 1] == separator)
                return i;
    return 0;
}

// Whether a plug-in would take path into a record's 260-byte field.
bool FitsPathField(const QString &path)
{
    return path.toUtf8().size() < REELFMT_PATH_LEN;
}

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// Whether every entry of folder (ending in a separator) but its subfolders
// has a path that fits; the names alone, unsorted. With count, every such
// name is read and counted. Straight from the system's listing: a day folder
// holds tens of thousands of names, which the search lists once more itself.
bool AllFilePathsFit(const QString &folder, size_t *count = nullptr)
{
    const QByteArray base = QFile::encodeName(folder);
    const std::unique_ptr<DIR, DirCloser> dir(opendir(base.constData()));
    if (!dir)
        return true;
    bool fit = true;
    while (const dirent *entry = readdir(dir.get())) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || entry->d_type == DT_DIR)
            continue;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {
            };
            if (stat((base + name).constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        if (count)
            ++*count;
        if (fit && static_cast<size_t>(base.size()) + std::strlen(name) >= REELFMT_PATH_LEN) {
            fit = false;
            if (!count)
                break;
        }
    }
    return fit;
}

// A thread of the search's own, stopped and joined when it leaves scope.
class CScopedThread
{
public:
    CScopedThread() = default;
    ~CScopedThread() { Join(); }
    CScopedThread(const CScopedThread &) = delete;
    CScopedThread &operator=(const CScopedThread &) = delete;

    bool Start(ThreadProcFn body, void *context) { return m_thread.Start(body, context) != FALSE; }
    void Join() { m_thread.Stop(); }
    // For the body: true once Join was asked, waiting up to timeoutMs.
    bool WaitStop(DWORD timeoutMs) const { return m_thread.WaitStop(timeoutMs); }

private:
    CThreadBase m_thread;
};

// What the long-path thread is given and answers.
struct LongPathWork {
    CRecordSearch *search = nullptr;
    QString folder;
    size_t files = 0;
};

// What the room thread is given.
struct RoomWork {
    CRecordSearch *search = nullptr;
    const CScopedThread *thread = nullptr;
};

// The room brought in ahead of a list's records: a search adds some twenty
// records a millisecond, 100 KB; a fresh 2 MB page takes a millisecond to
// zero, on the thread that first writes it.
constexpr size_t kRoomAhead = size_t{4} << 20;
constexpr DWORD kRoomPeriodMs = 1;

// The plug-ins know their files by the name part of a whole path.
bool IsRecordFileName(const QString &path)
{
    PluginName plugin{};
    return CLIPTURN_CheckFileName(path.toUtf8().constData(), plugin) == 0;
}

// Whether folder (ending in a separator) holds a file that a plug-in knows
// by its name.
bool HoldsRecordFiles(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &name) { return IsRecordFileName(folder + name); });
}
} // namespace

DWORD CRecordSearch::SearchThreadProc(void *context)
{
    static_cast<CRecordSearch *>(context)->DoOpenFolder();
    return 0;
}

void CRecordSearch::DoOpenFolder()
{
    Log("CRoadlensDlg::DoOpenFolder()---1");
    if (m_strSearchFolder.isEmpty())
        return;
    OpenFolder(m_strSearchFolder);
    Log("CRoadlensDlg::DoOpenFolder()---2");
    if (m_searchThread.WaitStop(0))
        return;
    // Every result, also of a day-folder search, is filtered on the main
    // thread, which owns the calendar and the views.
    PostSearchMessage(WM_DAYS_READY);
}

void CRecordSearch::PostSearchMessage(UINT message)
{
    PostWndMessage(m_pOwner->GetMainWindow(), message, m_searchThread.GetThreadId(), 0);
}

void CRecordSearch::OpenFolder(const QString &given)
{
    Log("CRoadlensDlg::OpenFolder---1");
    if (given.isEmpty())
        return;
    QString folder = given;
    if (m_bByDay && !folder.endsWith('/') && !folder.endsWith('\\'))
        folder += '/';
    {
        CAutoLock lock(&m_listLock);
        // The last result stays the list of all days until this one is in.
        if (m_bAllShown) {
            m_allRecords = std::move(m_shownRecords);
            m_bAllShown = false;
        }
        m_shownRecords.clear();
        m_playCopy = {};
        m_events.clear();
        if (m_bByDay) {
            m_searchDays.clear();
            m_fileDays.clear();
        }
        m_eventNames.clear();
        std::memset(m_szPluginName, 0, sizeof(m_szPluginName));
        m_terminalInfo = TerminalInfo{};
        m_ioName = IOName{};
        m_nCheckResult = 1;
        m_longPaths.clear();
        m_bReadFailed = false;
        m_bDamagedLeftOut = false;
    }
    char ansi[REELFMT_PATH_LEN] = {};
    if (UnicodeToAnsi(folder, ansi, sizeof(ansi)) == 0) {
        CAutoLock lock(&m_listLock);
        m_longPaths = {given};
        return; // too long for the plug-ins: nothing found
    }
    // The recordings listed, of the folder or of a day folder under it, are
    // no more than the files of one folder: their room is made once, ahead
    // of them (a folder of other files asks for no more than
    // kMostRecordRoom; a longer list grows).
    TraceStartupStep("search started");
    // The long paths are looked for beside the folder check: each reads the
    // day folder's names, on its own core.
    LongPathWork longPaths{this, folder, 0};
    CScopedThread longPathThread;
    if (!longPathThread.Start(&CRecordSearch::LongPathThreadProc, &longPaths))
        longPaths.files = FindLongPaths(folder);
    Log("CRoadlensDlg::OpenFolder---2");
    int result;
    if (!m_strPendingFile.isEmpty()) {
        char file[REELFMT_PATH_LEN] = {};
        result = UnicodeToAnsi(m_strPendingFile, file, sizeof(file)) == 0
                     ? 1
                     : CLIPTURN_CheckFileName(file, m_szPluginName);
    } else {
        result =
            CLIPTURN_CheckFolder(ansi, nullptr, 0, 0, m_szPluginName, &m_terminalInfo, &m_ioName);
    }
    m_szPluginName[sizeof(m_szPluginName) - 1] = '\0';
    m_nCheckResult = result;
    longPathThread.Join();
    TraceStartupStep("search: long paths checked");
    {
        CAutoLock lock(&m_listLock);
        ReserveRecords(m_shownRecords, std::min(longPaths.files, kMostRecordRoom));
        ReserveRecords(m_playCopy, std::min(longPaths.files, kMostRecordRoom));
    }
    // Told on the result message: the folder, or every recording in it,
    // could not be read.
    if (result == REELFMT_READ_ERROR)
        m_bReadFailed = true;
    TraceStartupStep("search: folder checked");
    Log("CRoadlensDlg::OpenFolder---3");
    // Any other result leaves the lists empty; a folder for the sibling
    // program is handed on by the main thread on the result message.
    if (result != 0)
        return;
    // The lists' fresh pages are zeroed beside the search rather than in it.
    CScopedThread roomThread;
    RoomWork room{this, &roomThread};
    roomThread.Start(&CRecordSearch::RoomThreadProc, &room);

    const bool alarmOnly = m_bAlarmOnly;
    const int alarmMask = m_nAlarmMask;
    // What was found before a read error is kept; the error is noted, as
    // are damaged files left out.
    auto note = [this](int searched) {
        if (searched == REELFMT_READ_ERROR)
            m_bReadFailed = true;
        else if (searched == REELFMT_DAMAGED_LEFT_OUT)
            m_bDamagedLeftOut = true;
    };
    auto searchFiles = [&](const char *where) {
        if (alarmOnly)
            note(CLIPTURN_SearchAlarmFile(alarmMask, where, m_szPluginName, this, SearchFileProc));
        else
            note(CLIPTURN_SearchFile(where, m_szPluginName, this, SearchFileProc));
    };
    if (m_bByDay) {
        note(CLIPTURN_SearchDay(ansi, m_szPluginName, this, SearchDayProc));
        Log("CRoadlensDlg::OpenFolder---4");
    }
    Log("CRoadlensDlg::OpenFolder---5");
    searchFiles(ansi);
    Log("CRoadlensDlg::OpenFolder---6");
    CLIPTURN_SearchEvent(ansi, m_szPluginName, this, SearchEventProc);
    Log("CRoadlensDlg::OpenFolder---7");
    TraceStartupStep("search: root searched");

    std::vector<DayEntry> days;
    {
        CAutoLock lock(&m_listLock);
        if (m_bByDay && m_shownRecords.empty() &&
            std::strcmp(m_szPluginName, kNoFirstDayRetryPluginName) != 0)
            days = m_searchDays;
    }
    if (days.empty())
        return;
    // The plug-in found days but no recording right under the root: list
    // the recordings of the first day folder that holds any (a card may
    // keep empty date folders), and that day's events.
    const DayEntry *listed = &days.front();
    for (DayEntry &day : days) {
        if (m_searchThread.WaitStop(0))
            return;
        day.szPath[sizeof(day.szPath) - 1] = '\0';
        Log("CRoadlensDlg::OpenFolder---8");
        searchFiles(day.szPath);
        Log("CRoadlensDlg::OpenFolder---9");
        CAutoLock lock(&m_listLock);
        if (!m_shownRecords.empty()) {
            listed = &day;
            break;
        }
    }
    TraceStartupStep("search: day searched");
    CLIPTURN_SearchEvent(listed->szPath, m_szPluginName, this, SearchEventProc);
    Log("CRoadlensDlg::OpenFolder---10");
}

DWORD CRecordSearch::LongPathThreadProc(void *context)
{
    auto *work = static_cast<LongPathWork *>(context);
    work->files = work->search->FindLongPaths(work->folder);
    return 0;
}

DWORD CRecordSearch::RoomThreadProc(void *context)
{
    const auto *work = static_cast<const RoomWork *>(context);
    CRecordSearch *search = work->search;
    RoomAhead shown;
    RoomAhead copy;
    bool possible = true;
    while (possible && !work->thread->WaitStop(kRoomPeriodMs)) {
        const FileGroupEx *shownData = nullptr;
        const FileGroupEx *copyData = nullptr;
        size_t shownSize = 0, shownRoom = 0, copySize = 0, copyRoom = 0;
        {
            CAutoLock lock(&search->m_listLock);
            shownData = search->m_shownRecords.data();
            shownSize = search->m_shownRecords.size();
            shownRoom = search->m_shownRecords.capacity();
            copyData = search->m_playCopy.data();
            copySize = search->m_playCopy.size();
            copyRoom = search->m_playCopy.capacity();
        }
        // A room the list left when it grew may be freed meanwhile: bringing
        // in pages changes none, and a freed mapping only fails the call.
        possible = MakeRoomAhead(shownData, shownSize, shownRoom, kRoomAhead, shown) &&
                   MakeRoomAhead(copyData, copySize, copyRoom, kRoomAhead, copy);
    }
    return 0;
}

size_t CRecordSearch::FindLongPaths(const QString &folder)
{
    // The plug-ins pass over what their records cannot hold: the folder's
    // files and subfolders, and the files of the subfolders, as far as they
    // look. Only names a plug-in knows count, and a folder whose own path is
    // too long stands for its files.
    QStringList found;
    const QString base =
        folder.endsWith('/') || folder.endsWith('\\') ? folder : folder + QLatin1Char('/');
    const QDir::Filters all = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // A day folder holds thousands of files and almost never a long path: a
    // plain pass over the names tells whether the sorted listing, which
    // reads every file's details, is needed at all.
    size_t files = 0;
    const bool filesFit = AllFilePathsFit(base, &files);
    const QDir::Filters top = filesFit ? QDir::Dirs | all : QDir::Files | QDir::Dirs | all;
    for (const QFileInfo &entry : QDir(base).entryInfoList(top)) {
        if (m_searchThread.WaitStop(0))
            return files;
        const QString path = base + entry.fileName();
        if (!entry.isDir()) {
            if (!FitsPathField(path) && IsRecordFileName(path))
                found << path;
            continue;
        }
        const QString sub = path + QLatin1Char('/');
        if (!FitsPathField(sub)) {
            if (HoldsRecordFiles(sub))
                found << sub;
            continue;
        }
        size_t subFiles = 0;
        const bool subFit = AllFilePathsFit(sub, &subFiles);
        files = std::max(files, subFiles);
        if (subFit)
            continue;
        for (const QFileInfo &file : QDir(sub).entryInfoList(QDir::Files | all)) {
            const QString filePath = sub + file.fileName();
            if (!FitsPathField(filePath) && IsRecordFileName(filePath))
                found << filePath;
        }
    }
    CAutoLock lock(&m_listLock);
    m_longPaths = found;
    return files;
}

void CRecordSearch::SearchDayProc(const DayEntry *day, void *user)
{
    if (day && user)
        static_cast<CRecordSearch *>(user)->AddFoundDay(*day);
}

void CRecordSearch::SearchFileProc(const FileGroup *group, void *user)
{
    if (group && user)
        static_cast<CRecordSearch *>(user)->AddFoundRecord(*group);
}

void CRecordSearch::SearchEventProc(const EventEntry *event, void *user)
{
    if (event && user)
        static_cast<CRecordSearch *>(user)->AddFoundEvent(*event);
}

void CRecordSearch::AddFoundDay(const DayEntry &day)
{
    DayEntry copy = day;
    copy.szPath[sizeof(copy.szPath) - 1] = '\0';
    CAutoLock lock(&m_listLock);
    m_searchDays.push_back(copy);
}

void CRecordSearch::AddFoundRecord(const FileGroup &group)
{
    // Made here and copied into its place once: a record is 4.9 KB, and the
    // list's fresh pages are slow to fault in.
    FileGroupEx found;
    MakeFileGroupEx(found, group);
    const SYSTEMTIME start = group.stStart;
    const INT64 key = RecordTimeKey(start);

    CAutoLock lock(&m_listLock);
    // Each growth moves the whole list: grow in large steps (the untouched
    // room costs nothing).
    for (std::vector<FileGroupEx> *list : {&m_shownRecords, &m_playCopy})
        if (list->size() == list->capacity())
            ReserveRecords(*list, std::max<size_t>(kFirstRecordRoom, list->size() * 4));
    // The list stays in time order; a recording goes behind those of its
    // time. A search finds them mostly in order: most go to the end, the rest
    // by a binary search.
    auto later = m_shownRecords.end();
    if (!m_shownRecords.empty() && key < RecordTimeKey(m_shownRecords.back().group.stStart))
        later = std::upper_bound(
            m_shownRecords.begin(), m_shownRecords.end(), key,
            [](INT64 k, const FileGroupEx &r) { return k < RecordTimeKey(r.group.stStart); });
    const auto at = later - m_shownRecords.begin();
    const FileGroupEx &record = *m_shownRecords.insert(later, found);
    // The copy follows the list record by record while the plug-in reads on;
    // it is of use only whole.
    if (m_playCopy.size() + 1 == m_shownRecords.size())
        m_playCopy.insert(m_playCopy.begin() + at, found);

    const bool dayKnown = std::any_of(m_fileDays.begin(), m_fileDays.end(), [&](const DayEntry &d) {
        return d.nYear == start.wYear && d.nMonth == start.wMonth && d.nDay == start.wDay;
    });
    if (!dayKnown) {
        const char *first = record.group.szPath[0];
        const size_t folderLength = FolderPartLength(first, sizeof(record.group.szPath[0]));
        if (folderLength > 0) {
            DayEntry day{};
            day.nYear = start.wYear;
            day.nMonth = start.wMonth;
            day.nDay = start.wDay;
            std::memcpy(day.szPath, first, std::min(folderLength, sizeof(day.szPath) - 1));
            m_fileDays.push_back(day);
        }
    }
}

void CRecordSearch::AddFoundEvent(const EventEntry &event)
{
    const INT64 key = EventKey(event.stTime);
    QString inputName;
    const int code = event.nEventCode;
    // An input's name fills its field without an ending zero when it is 20
    // bytes long.
    if (code >= 1001 && code <= 1016)
        inputName = FromLibraryText(m_ioName.szName[code - 1001],
                                    static_cast<int>(sizeof(m_ioName.szName[0])));
    const QString name = EventTypeName(code, inputName);

    CAutoLock lock(&m_listLock);
    const auto later =
        std::upper_bound(m_events.begin(), m_events.end(), key,
                         [](INT64 k, const EventEntry &e) { return k < EventKey(e.stTime); });
    m_events.insert(later, event);
    m_eventNames[code] = name;
}
