// What the process has read from files so far, as the kernel counts it: the
// bytes one call reads are the difference around it. -1 where the kernel
// keeps no such count.
#pragma once

#include <fstream>
#include <string>

inline long long ProcessBytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

// Appends copies of tail to path until the file holds at least size bytes.
inline void AppendUntil(const std::string &path, const std::string &tail, long long size)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (auto at = static_cast<long long>(out.tellp()); at < size;
         at += static_cast<long long>(tail.size()))
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}
