// Load and unload of the ".svr" plug-in; the frame supplies the shared
// exports, this plug-in adds the file copy.
#include "common/ExportGuard.h"
#include "lib/libreelfmt/ReelfmtExports.h"
#include "libreelfmt_zosk/FileSearchZOSK.h"
#include "reelfmt_api.h"

CRecSearch *ReelfmtSearchInstance()
{
    return CFileSearchZOSK::Instance();
}

extern "C" int REELFMT_FECopyFile(const char *source, const char *target, BOOL failIfExists)
{
    return GuardedExport(__func__, int(REELFMT_FAIL),
                         [&] { return CopyRecordFile(source, target, failIfExists); });
}

namespace
{

__attribute__((constructor)) void OnPluginLoad()
{
    ReelfmtOnLoad("libreelfmt_zosk");
}

__attribute__((destructor)) void OnPluginUnload()
{
    ReelfmtOnUnload();
}

} // namespace
