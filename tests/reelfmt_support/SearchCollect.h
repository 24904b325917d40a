// Callbacks for the day and file searches that gather what they report into
// the std::vector<DayEntry> or std::vector<FileGroup> passed as user data.
#pragma once

#include "reelfmt_api.h"

#include <vector>

inline void CollectDay(const DayEntry *day, void *user)
{
    static_cast<std::vector<DayEntry> *>(user)->push_back(*day);
}

inline void CollectGroup(const FileGroup *group, void *user)
{
    static_cast<std::vector<FileGroup> *>(user)->push_back(*group);
}
