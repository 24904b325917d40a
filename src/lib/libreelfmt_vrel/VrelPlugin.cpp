// Load and unload of the ".h264" plug-in; the frame supplies the exports.
#include "lib/libreelfmt/ReelfmtExports.h"
#include "libreelfmt_vrel/FileSearchVrel.h"
#include "libreelfmt_vrel/VrelConfig.h"

CRecSearch *ReelfmtSearchInstance()
{
    return CFileSearchVrel::Instance();
}

namespace
{

__attribute__((constructor)) void OnPluginLoad()
{
    ReelfmtOnLoad("libreelfmt_vrel");
    // "config.ini" lies beside this plug-in, not beside the program.
    CFileSearchVrel::Instance()->SetAudioType(
        ReadVrelAudioTypeBeside(reinterpret_cast<const void *>(&OnPluginLoad)));
}

__attribute__((destructor)) void OnPluginUnload()
{
    ReelfmtOnUnload();
}

} // namespace
