// Binds the ".grec" search class to the frame's exports, names the plug-in's
// log writer at load, and exports the file copy.
#include "GrecSearch.h"
#include "common/ExportGuard.h"
#include "lib/libreelfmt/ReelfmtExports.h"
#include "reelfmt_api.h"

CRecSearch *ReelfmtSearchInstance()
{
    return CFileSearchKZW::Instance();
}

namespace
{

__attribute__((constructor)) void OnPluginLoad()
{
    ReelfmtOnLoad("libreelfmt_kzw");
}

__attribute__((destructor)) void OnPluginUnload()
{
    ReelfmtOnUnload();
}

} // namespace

extern "C" int REELFMT_FECopyFile(const char *source, const char *target, BOOL failIfExists)
{
    return GuardedExport(__func__, int(REELFMT_FAIL),
                         [&] { return CopyRecordFile(source, target, failIfExists); });
}
