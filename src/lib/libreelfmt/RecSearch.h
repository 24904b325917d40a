// The plug-in frame: how a record-file reader plugs in.
//
// A format plug-in supplies two classes and three functions:
//  - a reader derived from CRecFile (RecFile.h): OpenFile parses the file and
//    fills the base members; the read, seek and step operations hand out
//    FileFrame records;
//  - a search class derived from CRecSearch: the file-name rules
//    (MatchFileName, GetChannels, GetStartTime, GetAlarmType, GetFrameRate),
//    its SearchPattern, and NewReader returning an unopened reader of its
//    kind. It may change how files group into one recording (IsNearStart,
//    MaxGroupFiles) or replace SearchEvent. One object per plug-in, kept by the plug-in's
//    Instance();
//  - ReelfmtSearchInstance() returning that object, and a load constructor
//    and unload destructor calling ReelfmtOnLoad("libreelfmt_xxx") and
//    ReelfmtOnUnload() (ReelfmtExports.h).
// The frame (ReelfmtExports.cpp) then implements every REELFMT_ export on
// top of these. REELFMT_FECopyFile is left to the plug-ins that offer it
// (CopyRecordFile does the work).
#pragma once

#include "lib/libreelfmt/ChannelFileIndex.h"
#include "lib/libreelfmt/FolderListing.h"
#include "lib/libreelfmt/RecFile.h"
#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

class CRecSearch
{
public:
    CRecSearch() = default;
    virtual ~CRecSearch() = default;
    CRecSearch(const CRecSearch &) = delete;
    CRecSearch &operator=(const CRecSearch &) = delete;

    // Walks folder and its date folders to the first record file of this
    // plug-in that opens; 0 and both records filled, else the last result
    // (1 when nothing matched). topLevel is 1 from the export.
    virtual int CheckFolder(const char *folder, const FilePassword *passwords, int passwordCount,
                            int openFlag, TerminalInfo *terminalInfo, IOName *ioName, int topLevel);
    // A new reader of the plug-in's kind, opened; nullptr and *result set
    // when the open fails.
    CRecFile *CreateReader(const char *path, int channel, const FilePassword *passwords,
                           int passwordCount, int openFlag, int *result);
    // A new, unopened reader of the plug-in's kind; null when there is no
    // memory for one.
    virtual std::unique_ptr<CRecFile> NewReader() = 0;
    // The file-name part when the path follows the naming rule, else nullptr.
    virtual const char *MatchFileName(const char *path) = 0;
    virtual void OnFileFound(const char *path);
    // Appends the channel number(s) the name stands for; false when none.
    virtual bool GetChannels(const char *path, std::vector<int> &channels) = 0;
    // Alarm value of the name; 0 for a normal recording (by default, names
    // that carry no alarm).
    virtual int GetAlarmType(const char *path);
    // Start time from the name; *start is written only when the name gives one.
    virtual bool GetStartTime(const char *path, SYSTEMTIME *start) = 0;
    // Frame rate from the name; by default 25 for names that give none.
    virtual bool GetFrameRate(const char *path, int *frameRate);
    // Fills start, duration, alarm and I/O names from the group's files;
    // false when one of the files needed does not open (*readFailed, when
    // given, is set when that was a read error; *damagedLeftOut when the
    // group is left out although a file of it holds data). A search runs it
    // on several threads at once, each on a group of its own: it, NewReader,
    // the readers' OpenSpan and the name rules keep no state of the search.
    // The files that lie right in folder (when given) are opened there.
    virtual bool FillGroupInfo(FileGroup *group, bool *readFailed = nullptr,
                               bool *damagedLeftOut = nullptr, const COpenFolder *folder = nullptr);
    // Appends one entry per channel of every matching file of the listing;
    // false when a read error kept part of the folder from being listed.
    virtual bool ListFolder(const std::string &folder, const char *pattern,
                            ChannelFileList &entries);
    // Moves the files not yet in a group that start with reference (exact:
    // the same clock time, else near it) into group, one per channel, in
    // listing order; their places in files go to places when given.
    void GroupByTime(const ChannelFileEntry &reference, bool exact, CChannelFileIndex &files,
                     ChannelFileList &group, std::vector<size_t> *places = nullptr);
    // Start times near enough for one recording; by default IsNearTime.
    // Never true for starts more than CChannelFileIndex::kNearSeconds apart.
    virtual bool IsNearStart(const SYSTEMTIME &a, const SYSTEMTIME &b) const;
    // The most files one recording holds; by default no limit.
    virtual size_t MaxGroupFiles() const;
    // The listing pattern of the plug-in's record files ("*-*-*-*.grec").
    virtual const char *SearchPattern() const = 0;
    // Alarm events of a day; none by default.
    virtual int SearchEvent(const char *dayFolder, void *user, SearchEventCallBack callback);

    // Both call back what they find, then answer 0, or REELFMT_READ_ERROR
    // when a read error kept part of the folder from being searched.
    int SearchDay(const char *rootFolder, void *user, SearchDayCallBack callback);
    int SearchFile(const char *dayFolder, const char *pattern, void *user,
                   SearchFileCallBack callback);
    int OpenFirstFile(const char *path, int channel, const FilePassword *passwords,
                      int passwordCount, int openFlag, TerminalInfo *terminalInfo, IOName *ioName);
    void BuildGroup(const ChannelFileEntry &reference, CChannelFileIndex &files,
                    ChannelFileList &group, std::vector<size_t> *places = nullptr);

    // Date-folder rule: "yyyy-MM-dd" with anything after a further "-" on the day.
    static bool ParseDateFolder(const char *name, int *year, int *month, int *day);

private:
    // A folder's whole listing as the first-file walk made it, for the
    // search of that folder that follows: a day folder of thousands of
    // files is listed once for both (the walk's root and its day folder).
    struct ListingMemo {
        std::string folder;
        struct stat before {
        }; // of the folder, taken before it was listed
        std::chrono::steady_clock::time_point listed;
        std::vector<FolderEntry> entries; // all, sorted
    };
    void KeepListing(const std::string &folder, const struct stat &before,
                     std::vector<FolderEntry> entries);
    // The kept listing of folder, filtered by pattern, when the folder is
    // unchanged since; the memo is used once.
    bool TakeListing(const std::string &folder, const char *pattern,
                     std::vector<FolderEntry> &entries);

    std::mutex m_memoLock;
    std::vector<std::unique_ptr<ListingMemo>> m_memos; // the walk's last few, newest last

    int CheckFolderWalk(const std::string &folder, const FilePassword *passwords, int passwordCount,
                        int openFlag, TerminalInfo *terminalInfo, IOName *ioName,
                        std::vector<std::pair<unsigned long, unsigned long>> &seen);
};

// Hour, minute and second equal.
bool IsSameClockTime(const SYSTEMTIME &a, const SYSTEMTIME &b);
// Same year, month and day, and times of day less than 7 seconds apart.
bool IsNearTime(const SYSTEMTIME &a, const SYSTEMTIME &b);
