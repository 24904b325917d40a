// Exports of conversions and GPS-data separations.
#include "AVConvert.h"
#include "GpsDataSeparation.h"
#include "ListText.h"
#include "clipturn_api.h"
#include "common/ExportGuard.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Only the start of the plug-in item of a conversion list is used.
constexpr int kListPluginNameChars = 31;

// The opaque handle is the CAVConvert pointer itself, cast back unchecked. Every export here tests
// the handle only for null before using it.
CAVConvert *AsConvert(ClipturnConvert *h)
{
    return reinterpret_cast<CAVConvert *>(h);
}
// Same scheme for separations: the handle is the CGPSDataSeparation pointer.
CGPSDataSeparation *AsSeparation(ClipturnSeparation *h)
{
    return reinterpret_cast<CGPSDataSeparation *>(h);
}

} // namespace

extern "C" {

// Returns 1 for a null path table, number table or out pointer, or for a count below 1. Otherwise
// it returns Open's result. *convert is written only when Open gives 0. On any other result the
// unique_ptr destroys the converter and *convert keeps its old value.
CORVANE_EXPORT int CLIPTURN_OpenConvert(const char *pluginName,
                                        const char (*paths)[REELFMT_PATH_LEN],
                                        const int *channelNumbers, int count, int type,
                                        int sourceChannel, const FilePassword *passwords,
                                        int passwordCount, int *widths, int *heights,
                                        ClipturnConvert **convert)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!paths || !channelNumbers || !convert || count <= 0)
            return 1;
        // nothrow new, so an allocation failure becomes result 1 instead of an exception.
        std::unique_ptr<CAVConvert> c(new (std::nothrow) CAVConvert);
        if (!c)
            return 1;
        const int result = c->Open(pluginName, paths, channelNumbers, count, type, sourceChannel,
                                   passwords, passwordCount, widths, heights);
        if (result != 0)
            return result;
        *convert = reinterpret_cast<ClipturnConvert *>(c.release());
        return 0;
    });
}

// The text-list form of CLIPTURN_OpenConvert. It parses each list into the fixed tables that
// OpenConvert takes, then forwards to it, so the caller gets OpenConvert's result.
CORVANE_EXPORT int CLIPTURN_OpenConvertEx(const char *list1, const char *paths,
                                          const char *channelNumbers, int count, int type,
                                          int sourceChannel, const char *passwords,
                                          int passwordCount, int *widths, int *heights,
                                          ClipturnConvert **convert)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!list1 || !paths || !channelNumbers || !passwords)
            return 1;
        // Only first[0] is used as the plug-in name. A list that yields no item gives 1.
        const auto first = SplitList(list1, 1, kListPluginNameChars);
        if (first.empty())
            return 1;
        const auto pathList = SplitList(paths, kMaxListItems, REELFMT_PATH_LEN - 1);
        const auto numberList = SplitList(channelNumbers, kMaxListItems, 32);
        // The count is clipped to the smallest of the caller's count, the items parsed from each
        // list and kMaxListItems. Example: count 4 with 3 paths and 5 numbers goes on as 3. A
        // count of zero or less, or empty lists, give 1.
        count = std::min({count, int(pathList.size()), int(numberList.size()), int(kMaxListItems)});
        if (count <= 0)
            return 1;
        // Each entry is REELFMT_PATH_LEN chars laid out back to back, so the vector's data is
        // passed below as the fixed-width path table.
        std::vector<std::array<char, REELFMT_PATH_LEN>> pathTable(static_cast<size_t>(count));
        std::vector<int> numbers(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // snprintf truncates a longer item and always terminates the entry.
            std::snprintf(pathTable[size_t(i)].data(), REELFMT_PATH_LEN, "%s",
                          pathList[size_t(i)].c_str());
            // atoi gives 0 for an item that is not a number.
            numbers[size_t(i)] = std::atoi(numberList[size_t(i)].c_str());
        }
        std::vector<FilePassword> passwordTable;
        // passwordCount only acts as a switch. When it is nonzero, every parsed item is used, and
        // the count passed on is the parsed count. Example: passwordCount 1 with three items
        // passes 3.
        if (passwordCount != 0) {
            for (const auto &text : SplitList(passwords, kMaxListItems, REELFMT_PASSWORD_LEN - 1)) {
                FilePassword p{};
                // p is zero-initialised, so the bytes after the copied text stay zero.
                std::memcpy(p.szPassword, text.data(), text.size());
                passwordTable.push_back(p);
            }
        }
        // With no passwords, a null table and a count of 0 are passed on.
        return CLIPTURN_OpenConvert(
            first[0].c_str(), reinterpret_cast<const char(*)[REELFMT_PATH_LEN]>(pathTable.data()),
            numbers.data(), count, type, sourceChannel,
            passwordTable.empty() ? nullptr : passwordTable.data(), int(passwordTable.size()),
            widths, heights, convert);
    });
}

// Returns 0 whenever the handle is non-null. user and callback are stored as given.
CORVANE_EXPORT int CLIPTURN_SetConvertCallBack(ClipturnConvert *convert, void *user,
                                               ConvertCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!convert)
            return 1;
        AsConvert(convert)->SetConvertCallBack(user, callback);
        return 0;
    });
}

// Only the handle and path are checked. startMs, endMs and option go to Start unchecked, and its
// result is returned.
CORVANE_EXPORT int CLIPTURN_StartConvert(ClipturnConvert *convert, int startMs, int endMs,
                                         const char *path, int option)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!convert || !path)
            return 1;
        return AsConvert(convert)->Start(startMs, endMs, path, option);
    });
}

CORVANE_EXPORT int CLIPTURN_StopConvert(ClipturnConvert *convert)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!convert)
            return 1;
        return AsConvert(convert)->Stop();
    });
}

// A null handle gives -1 here, unlike the other exports, so -1 cannot be told apart from a
// Failure() that returns -1.
CORVANE_EXPORT int CLIPTURN_GetConvertFailure(ClipturnConvert *convert)
{
    return GuardedExport(__func__, -1, [&]() -> int {
        if (!convert)
            return -1;
        return AsConvert(convert)->Failure();
    });
}

// Destroys the converter. The handle must not be passed to any export afterwards.
CORVANE_EXPORT int CLIPTURN_CloseConvert(ClipturnConvert *convert)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!convert)
            return 1;
        delete AsConvert(convert);
        return 0;
    });
}

// Only path and the out pointer are checked. pluginName and passwords are passed on even when
// null. *separation is written only when Open gives 0.
CORVANE_EXPORT int CLIPTURN_OpenGPSDataSeparation(const char *pluginName, const char *path,
                                                  int channelNumber, const FilePassword *passwords,
                                                  ClipturnSeparation **separation)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!path || !separation)
            return 1;
        std::unique_ptr<CGPSDataSeparation> s(new (std::nothrow) CGPSDataSeparation);
        if (!s)
            return 1;
        const int result = s->Open(pluginName, path, channelNumber, passwords);
        if (result != 0)
            return result;
        *separation = reinterpret_cast<ClipturnSeparation *>(s.release());
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetGPSDataMsgCallBack(ClipturnSeparation *separation, void *user,
                                                  GPSDataMsgCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!separation)
            return 1;
        AsSeparation(separation)->SetMsgCallBack(user, callback);
        return 0;
    });
}

CORVANE_EXPORT int CLIPTURN_SetGPSDataFrameCallBack(ClipturnSeparation *separation, void *user,
                                                    GPSDataFrameCallBack callback)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!separation)
            return 1;
        AsSeparation(separation)->SetFrameCallBack(user, callback);
        return 0;
    });
}

// Returns Start's own result. CLIPTURN_StopSeparation, by contrast, returns 0 whatever Stop does.
CORVANE_EXPORT int CLIPTURN_StartSeparation(ClipturnSeparation *separation)
{
    return GuardedExport(
        __func__, 1, [&]() -> int { return separation ? AsSeparation(separation)->Start() : 1; });
}

CORVANE_EXPORT int CLIPTURN_StopSeparation(ClipturnSeparation *separation)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!separation)
            return 1;
        AsSeparation(separation)->Stop();
        return 0;
    });
}

// Destroys the separation. The handle must not be used afterwards.
CORVANE_EXPORT int CLIPTURN_CloseSeparation(ClipturnSeparation *separation)
{
    return GuardedExport(__func__, 1, [&]() -> int {
        if (!separation)
            return 1;
        delete AsSeparation(separation);
        return 0;
    });
}

} // extern "C"
