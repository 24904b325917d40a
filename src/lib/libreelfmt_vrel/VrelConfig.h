// "config.ini" beside the ".h264" plug-in: only its audio type is used.
#pragma once

// The number behind "AudioType=" in the first 259 bytes of the file; 0 when
// the file cannot be read or holds no such key. The file is only read.
int ReadVrelAudioType(const char *iniPath);

// The audio type of "config.ini" in the folder of the module that holds
// addressInModule.
int ReadVrelAudioTypeBeside(const void *addressInModule);
