/*
 * Reads the audio type from a config text: the first 259 bytes are searched for "AudioType=" and
 * the number after it is returned, with 0 on any failure.
 */
#include "libreelfmt_vrel/VrelConfig.h"

#include "common/CommonFunc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

int ReadVrelAudioType(const char *iniPath)
{
    if (!iniPath)
        return 0;
    // Read-only: a read-write open fails in a read-only program folder and
    // would silently drop the configured audio type.
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(iniPath, "rb"), &std::fclose);
    if (!file)
        return 0;
    // One byte stays free for the terminator, so strstr stops at what was read; "AudioType=1"
    // gives 1, and a non-number after the key gives 0.
    char text[260] = {};
    const size_t n = std::fread(text, 1, sizeof(text) - 1, file.get());
    text[n] = '\0';
    static const char kKey[] = "AudioType=";
    const char *found = std::strstr(text, kKey);
    if (!found)
        return 0;
    return std::atoi(found + sizeof(kKey) - 1);
}

int ReadVrelAudioTypeBeside(const void *addressInModule)
{
    char folder[MAX_PATH] = {};
    GetModuleFolder(addressInModule, folder);
    if (folder[0] == '\0')
        return 0;
    const std::string path = std::string(folder) + "config.ini";
    return ReadVrelAudioType(path.c_str());
}
