// Where the GPS export layer finds a record-file plug-in: only a bare
// "libreelfmt_*.so" name, looked up under plugin/reelfmt_*/ of its own folder.
#pragma once

#include <string>

bool IsBarePluginName(const char *name);
// The plug-in's full path under root ("<root>/plugin/reelfmt_*/<name>");
// empty when the name is not bare or no such file exists.
std::string FindPluginPath(const std::string &root, const char *name);
