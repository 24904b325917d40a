// What a plug-in gives the frame's exports (see RecSearch.h for the whole
// recipe), and the helpers behind the optional exports.
#pragma once

#include "platform/wintypes.h"

class CRecSearch;

// Defined by each plug-in: its single search object.
CRecSearch *ReelfmtSearchInstance();

// Called from the plug-in's load constructor and unload destructor: names
// the plug-in's own log writer, and frees it again.
void ReelfmtOnLoad(const char *pluginName);
void ReelfmtOnUnload();

// The work of REELFMT_FECopyFile for the plug-ins that export it.
int CopyRecordFile(const char *source, const char *target, BOOL failIfExists);
