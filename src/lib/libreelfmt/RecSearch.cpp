#include "lib/libreelfmt/RecSearch.h"

#include "common/CommonFunc.h"
#include "common/LogWriter.h"
#include "lib/libreelfmt/FolderListing.h"
#include "lib/libreelfmt/GroupFillWorkers.h"
#include "reelfmt_span.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace
{

// Paths longer than a record's 260-byte field are passed over rather than cut.
bool FitsPathField(const std::string &path)
{
    return path.size() < MAX_PATH;
}

void CopyPath(char (&field)[MAX_PATH], const std::string &path)
{
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, path.c_str(), std::min(path.size(), sizeof(field) - 1));
}

std::string FolderPathOf(const std::string &parent, const std::string &name)
{
    std::string path = JoinPath(parent, name);
    path += PathSeparatorOf(path);
    return path;
}

int SecondsOfDay(const SYSTEMTIME &t)
{
    return t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

// A memo older than this is not used: a search follows its check at once.
constexpr std::chrono::seconds kListingMemoAge{5};
// The walk's root and the date folders it looked into before the first
// recording opened.
constexpr size_t kMostListingMemos = 4;
// A folder's times show a change only when they move: a change within the
// same tick of its file system's clock (2 s on a FAT card) would not. Only a
// folder left alone for longer than that before it was listed is kept.
constexpr int64_t kFolderQuietSeconds = 3;

int64_t NanosecondsOf(const timespec &t)
{
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Whether the folder, stat'ed at now, had no file added, removed or renamed
// for long enough before (each of those moves its time of change).
bool QuietSince(const struct stat &st, const timespec &now)
{
    return NanosecondsOf(now) - NanosecondsOf(st.st_mtim) > kFolderQuietSeconds * 1000000000;
}

bool SameFolderState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec && a.st_size == b.st_size;
}

// A file with bytes in it (an unplugged camera leaves an empty one).
bool HoldsData(const char *path)
{
    struct stat st = {};
    return stat(path, &st) == 0 && st.st_size > 0;
}

} // namespace

bool IsSameClockTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

bool IsNearTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    if (a.wYear != b.wYear || a.wMonth != b.wMonth || a.wDay != b.wDay)
        return false;
    int diff = SecondsOfDay(a) - SecondsOfDay(b);
    return diff > -7 && diff < 7;
}

bool CRecSearch::ParseDateFolder(const char *name, int *year, int *month, int *day)
{
    if (!name)
        return false;
    std::vector<std::string> pieces;
    SplitString(name, '-', pieces);
    if (pieces.size() < 3)
        return false;
    const std::string &y = pieces[0];
    const std::string &m = pieces[1];
    const std::string &d = pieces[2];
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (y.size() != 4 || !std::all_of(y.begin(), y.end(), isDigit))
        return false;
    if (m.size() != 2 || !std::all_of(m.begin(), m.end(), isDigit))
        return false;
    if (d.size() < 2 || !isDigit(d[0]) || !isDigit(d[1]))
        return false;
    int yy = (y[0] - '0') * 1000 + (y[1] - '0') * 100 + (y[2] - '0') * 10 + (y[3] - '0');
    int mm = (m[0] - '0') * 10 + (m[1] - '0');
    int dd = (d[0] - '0') * 10 + (d[1] - '0');
    if (yy < 1970 || yy > 2050 || mm < 1 || mm > 12 || dd < 1 || dd > 31)
        return false;
    if (year)
        *year = yy;
    if (month)
        *month = mm;
    if (day)
        *day = dd;
    return true;
}

void CRecSearch::OnFileFound(const char *)
{
}

int CRecSearch::SearchEvent(const char *, void *, SearchEventCallBack)
{
    return REELFMT_OK;
}

int CRecSearch::SearchDay(const char *rootFolder, void *user, SearchDayCallBack callback)
{
    if (!rootFolder)
        return REELFMT_OK;
    std::vector<FolderEntry> entries;
    bool readFailed = false;
    if (!ListFolderEntries(rootFolder, "*-*-*", entries, &readFailed))
        return readFailed ? REELFMT_READ_ERROR : REELFMT_OK;
    for (const FolderEntry &entry : entries) {
        DayEntry day = {};
        if (!entry.isFolder ||
            !ParseDateFolder(entry.name.c_str(), &day.nYear, &day.nMonth, &day.nDay))
            continue;
        std::string path = FolderPathOf(rootFolder, entry.name);
        if (!FitsPathField(path))
            continue;
        CopyPath(day.szPath, path);
        if (callback)
            callback(&day, user);
    }
    return readFailed ? REELFMT_READ_ERROR : REELFMT_OK;
}

int CRecSearch::CheckFolder(const char *folder, const FilePassword *passwords, int passwordCount,
                            int openFlag, TerminalInfo *terminalInfo, IOName *ioName, int)
{
    if (!folder)
        return REELFMT_FAIL;
    std::vector<std::pair<unsigned long, unsigned long>> seen;
    return CheckFolderWalk(folder, passwords, passwordCount, openFlag, terminalInfo, ioName, seen);
}

int CRecSearch::CheckFolderWalk(const std::string &folder, const FilePassword *passwords,
                                int passwordCount, int openFlag, TerminalInfo *terminalInfo,
                                IOName *ioName,
                                std::vector<std::pair<unsigned long, unsigned long>> &seen)
{
    // A date folder reached twice (a link back up the tree) is walked once.
    struct stat st {
    };
    const bool stated = stat(folder.c_str(), &st) == 0;
    timespec statedAt{};
    clock_gettime(CLOCK_REALTIME, &statedAt);
    if (stated) {
        std::pair<unsigned long, unsigned long> id(st.st_dev, st.st_ino);
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            return REELFMT_FAIL;
        seen.push_back(id);
    }
    // A folder that could not be read, or recordings that could not, make
    // the answer a read error when nothing was found: the user is told the
    // card failed, not that it holds nothing.
    std::vector<FolderEntry> entries;
    bool readFailed = false;
    if (!ListFolderEntries(folder, "*.*", entries, &readFailed))
        return readFailed ? REELFMT_READ_ERROR : REELFMT_FAIL;
    // Kept for the search that follows when nothing can have changed unseen.
    const bool keep = stated && !readFailed && QuietSince(st, statedAt);
    int result = REELFMT_FAIL;
    for (const FolderEntry &entry : entries) {
        if (entry.isFolder) {
            if (!ParseDateFolder(entry.name.c_str(), nullptr, nullptr, nullptr))
                continue;
            std::string sub = FolderPathOf(folder, entry.name);
            if (!FitsPathField(sub))
                continue;
            result = CheckFolderWalk(sub, passwords, passwordCount, openFlag, terminalInfo, ioName,
                                     seen);
            if (result == REELFMT_OK || result == REELFMT_NEED_PASSWORD)
                break;
            readFailed |= result == REELFMT_READ_ERROR;
            continue;
        }
        std::string path = JoinPath(folder, entry.name);
        if (!FitsPathField(path) || !MatchFileName(path.c_str()))
            continue;
        std::vector<int> channels;
        GetChannels(path.c_str(), channels);
        int channel = channels.empty() ? 0 : channels.front();
        result = OpenFirstFile(path.c_str(), channel, passwords, passwordCount, openFlag,
                               terminalInfo, ioName);
        if (result == REELFMT_OK)
            break;
        readFailed |= result == REELFMT_READ_ERROR;
    }
    if (keep)
        KeepListing(folder, st, std::move(entries));
    if (result == REELFMT_FAIL && readFailed)
        return REELFMT_READ_ERROR;
    return result;
}

int CRecSearch::GetAlarmType(const char *)
{
    return 0;
}

bool CRecSearch::GetFrameRate(const char *, int *frameRate)
{
    if (frameRate)
        *frameRate = 25;
    return true;
}

CRecFile *CRecSearch::CreateReader(const char *path, int channel, const FilePassword *passwords,
                                   int passwordCount, int openFlag, int *result)
{
    std::unique_ptr<CRecFile> reader = NewReader();
    int opened = REELFMT_FAIL;
    if (reader)
        opened = reader->OpenFile(path, channel, passwords, passwordCount, openFlag);
    if (result)
        *result = opened;
    return opened == REELFMT_OK ? reader.release() : nullptr;
}

int CRecSearch::OpenFirstFile(const char *path, int channel, const FilePassword *passwords,
                              int passwordCount, int openFlag, TerminalInfo *terminalInfo,
                              IOName *ioName)
{
    int result = REELFMT_FAIL;
    std::unique_ptr<CRecFile> reader(
        CreateReader(path, channel, passwords, passwordCount, openFlag, &result));
    if (!reader)
        return result;
    reader->GetTerminalInfo(terminalInfo);
    reader->GetIOName(ioName);
    return REELFMT_OK;
}

void CRecSearch::KeepListing(const std::string &folder, const struct stat &before,
                             std::vector<FolderEntry> entries)
{
    auto memo = std::make_unique<ListingMemo>();
    memo->folder = folder;
    memo->before = before;
    memo->listed = std::chrono::steady_clock::now();
    memo->entries = std::move(entries);
    std::lock_guard<std::mutex> lock(m_memoLock);
    std::erase_if(m_memos, [&](const std::unique_ptr<ListingMemo> &m) {
        return m->folder == folder || memo->listed - m->listed > kListingMemoAge;
    });
    if (m_memos.size() >= kMostListingMemos)
        m_memos.erase(m_memos.begin());
    m_memos.push_back(std::move(memo));
}

bool CRecSearch::TakeListing(const std::string &folder, const char *pattern,
                             std::vector<FolderEntry> &entries)
{
    std::unique_ptr<ListingMemo> memo;
    {
        std::lock_guard<std::mutex> lock(m_memoLock);
        const auto kept = std::find_if(
            m_memos.begin(), m_memos.end(),
            [&](const std::unique_ptr<ListingMemo> &m) { return m->folder == folder; });
        if (kept == m_memos.end())
            return false;
        memo = std::move(*kept);
        m_memos.erase(kept);
    }
    // A folder that changed since (a file added, removed or renamed moves
    // its times) is listed again.
    struct stat now {
    };
    if (std::chrono::steady_clock::now() - memo->listed > kListingMemoAge ||
        stat(folder.c_str(), &now) != 0 || !SameFolderState(now, memo->before))
        return false;
    // Thinned out in place: the listing of a day folder runs to tens of
    // thousands of names, and fresh room for them costs page faults.
    std::erase_if(memo->entries, [pattern](const FolderEntry &entry) {
        return !MatchWildcard(pattern, entry.name.c_str());
    });
    if (entries.empty()) {
        entries = std::move(memo->entries);
        return true;
    }
    entries.insert(entries.end(), std::make_move_iterator(memo->entries.begin()),
                   std::make_move_iterator(memo->entries.end()));
    return true;
}

bool CRecSearch::ListFolder(const std::string &folder, const char *pattern,
                            ChannelFileList &entries)
{
    std::vector<FolderEntry> listing;
    bool readFailed = false;
    if (!TakeListing(folder, pattern, listing) &&
        !ListFolderEntries(folder, pattern, listing, &readFailed))
        return !readFailed;
    entries.reserve(entries.size() + listing.size());
    // A day folder's entries run to megabytes, and each fresh 4 KB page
    // costs a fault: huge pages bring them in 512 at a time.
    AdviseHugePages(entries.data(), entries.capacity() * sizeof(ChannelFileEntry));
    int count = 0;
    // Made once for the folder's thousands of names.
    const std::string base = JoinPath(folder, "");
    std::string path;
    std::vector<int> channels;
    for (const FolderEntry &item : listing) {
        if (item.isFolder)
            continue;
        path.assign(base).append(item.name);
        if (!FitsPathField(path) || !MatchFileName(path.c_str()))
            continue;
        OnFileFound(path.c_str());
        ChannelFileEntry entry;
        CopyPath(entry.szPath, path);
        GetStartTime(path.c_str(), &entry.stStart);
        channels.clear();
        GetChannels(path.c_str(), channels);
        for (int channel : channels) {
            entry.nChannel = channel;
            entries.push_back(entry);
        }
        ++count;
    }
    // One line a folder: a day folder holds thousands of files.
    TraceDebug("ListFolder file count:%d", count);
    return !readFailed;
}

void CRecSearch::GroupByTime(const ChannelFileEntry &reference, bool exact,
                             CChannelFileIndex &files, ChannelFileList &group,
                             std::vector<size_t> *places)
{
    const size_t most = MaxGroupFiles();
    const std::vector<size_t> candidates =
        exact ? files.SameClockTime(reference.stStart) : files.MayBeNear(reference.stStart);
    for (const size_t i : candidates) {
        if (group.size() >= most)
            break;
        const ChannelFileEntry &entry = files.At(i);
        const bool match = exact ? IsSameClockTime(entry.stStart, reference.stStart)
                                 : IsNearStart(entry.stStart, reference.stStart);
        const bool channelTaken =
            std::any_of(group.begin(), group.end(), [&](const ChannelFileEntry &member) {
                return member.nChannel == entry.nChannel;
            });
        if (match && !channelTaken) {
            group.push_back(entry);
            files.Take(i);
            if (places)
                places->push_back(i);
        }
    }
}

bool CRecSearch::IsNearStart(const SYSTEMTIME &a, const SYSTEMTIME &b) const
{
    return IsNearTime(a, b);
}

size_t CRecSearch::MaxGroupFiles() const
{
    return std::numeric_limits<size_t>::max();
}

void CRecSearch::BuildGroup(const ChannelFileEntry &reference, CChannelFileIndex &files,
                            ChannelFileList &group, std::vector<size_t> *places)
{
    GroupByTime(reference, true, files, group, places);
    if (group.size() < 4)
        GroupByTime(reference, false, files, group, places);
}

int CRecSearch::SearchFile(const char *dayFolder, const char *pattern, void *user,
                           SearchFileCallBack callback)
{
    if (!dayFolder || !pattern)
        return REELFMT_OK;
    ChannelFileList listed;
    bool readFailed = !ListFolder(dayFolder, pattern, listed);
    bool damagedLeftOut = false;
    CChannelFileIndex files(std::move(listed));
    // The recordings from the names first, each one's files by their places
    // in channel order; then their spans, read ahead on a few workers.
    struct Recording {
        SYSTEMTIME start;
        size_t firstMember; // into members
        int memberCount;
    };
    std::vector<Recording> recordings;
    std::vector<size_t> members;
    ChannelFileList group;
    std::vector<size_t> places;
    size_t first = 0;
    while (files.NextFree(&first)) {
        files.Take(first);
        const ChannelFileEntry &reference = files.At(first);
        group.assign(1, reference);
        places.assign(1, first);
        BuildGroup(reference, files, group, &places);
        Recording recording{reference.stStart, members.size(), 0};
        for (int channel = 0; channel < REELFMT_MAX_CHANNELS; ++channel) {
            const auto member =
                std::find_if(group.begin(), group.end(), [channel](const ChannelFileEntry &e) {
                    return e.nChannel == channel;
                });
            if (member == group.end())
                continue;
            members.push_back(places[static_cast<size_t>(member - group.begin())]);
            ++recording.memberCount;
        }
        recordings.push_back(recording);
    }

    // The files are opened by their names in the folder, held open.
    const COpenFolder folder(JoinPath(dayFolder, ""));
    const auto fill = [&](size_t index, FilledGroup &out) {
        const Recording &recording = recordings[index];
        FileGroup *fileGroup = &out.group;
        std::memset(fileGroup, 0, sizeof(FileGroup));
        fileGroup->stStart = recording.start;
        for (int i = 0; i < recording.memberCount; ++i) {
            const ChannelFileEntry &member = files.At(members[recording.firstMember + i]);
            const int slot = fileGroup->nCount++;
            std::memcpy(fileGroup->szPath[slot], member.szPath, MAX_PATH);
            fileGroup->nChannel[slot] = member.nChannel;
        }
        out.readFailed = false;
        out.damagedLeftOut = false;
        out.listed = FillGroupInfo(fileGroup, &out.readFailed, &out.damagedLeftOut, &folder);
    };
    CGroupFillWorkers workers(recordings.size(), CGroupFillWorkers::WorkersFor(recordings.size()),
                              fill);
    for (size_t i = 0; i < recordings.size(); ++i) {
        const FilledGroup &made = workers.Next();
        readFailed |= made.readFailed;
        damagedLeftOut |= made.damagedLeftOut;
        if (made.listed && callback)
            callback(&made.group, user);
    }
    if (readFailed)
        return REELFMT_READ_ERROR;
    return damagedLeftOut ? REELFMT_DAMAGED_LEFT_OUT : REELFMT_OK;
}

bool CRecSearch::FillGroupInfo(FileGroup *group, bool *readFailed, bool *damagedLeftOut,
                               const COpenFolder *folder)
{
    if (!group || group->nCount <= 0)
        return false;
    // A channel file that does not open (an unplugged camera leaves an empty
    // one) hides neither the recording nor its other channels: the first
    // channel that opens with a length describes the recording, else the
    // last that opens. Its length is the span the player plays: from the
    // earliest first stamp to the latest end of the channels that open.
    int count = std::min(group->nCount, REELFMT_MAX_CHANNELS);
    bool described = false;
    FileInfo describedInfo = {};
    const char *describedPath = nullptr;
    ReelfmtChannelSpan spans[REELFMT_MAX_CHANNELS];
    int spanCount = 0;
    // Files with data that hold no readable recording: named in the log if
    // the whole group is left out for them.
    const char *damaged[REELFMT_MAX_CHANNELS] = {};
    int damagedCount = 0;
    for (int slot = 0; slot < count; ++slot) {
        const char *path = group->szPath[slot];
        // Only the channel's span is read, not its whole chain.
        const std::unique_ptr<CRecFile> reader = NewReader();
        if (reader)
            reader->OpenFilesIn(folder);
        const int result = reader ? reader->OpenSpan(path, group->nChannel[0]) : REELFMT_FAIL;
        if (result != REELFMT_OK) {
            // Not "no recording": the card failed to read it. The search
            // answers a read error, so the user learns the list may lack it.
            if (result == REELFMT_READ_ERROR) {
                CLogWriter::Instance()->WriteFormat(2, "Search: %s could not be read", path);
                if (readFailed)
                    *readFailed = true;
            } else if (HoldsData(path)) {
                damaged[damagedCount++] = path;
            }
            continue;
        }
        if (reader->PartlyRead()) {
            // Listed with what could be read; the search says a read failed.
            CLogWriter::Instance()->WriteFormat(2, "Search: %s could not be read whole", path);
            if (readFailed)
                *readFailed = true;
        }
        FileInfo info = {};
        reader->GetFileInfo(&info);
        spans[spanCount++] = {static_cast<uint64_t>(info.llFirstStamp), info.nDuration};
        if (described && describedInfo.nDuration != 0)
            continue;
        described = true;
        describedInfo = info;
        describedPath = path;
        reader->GetIOName(&group->ioName);
    }
    if (!described) {
        // An unplugged camera's empty files are no damage; a group that
        // holds data and no recording is, and the user is told.
        for (int i = 0; i < damagedCount; ++i)
            CLogWriter::Instance()->WriteFormat(
                2, "Search: %s is damaged: no recording was found in it", damaged[i]);
        if (damagedCount > 0 && damagedLeftOut)
            *damagedLeftOut = true;
        return false;
    }
    if (describedInfo.stStart.wYear != 0)
        group->stStart = describedInfo.stStart;
    else
        GetStartTime(describedPath, &group->stStart);
    group->nDuration = RecordingSpanMs(spans, spanCount);
    group->nAlarm = GetAlarmType(describedPath) != 0 ? 1 : 0;
    return true;
}
