// Work done when the library is loaded and unloaded.
#include "common/LogWriter.h"
#include "core/YUV2RGB.h"
#include "core/Yv12ToRgb24.h"
#include "core/Yv12ToRgb565.h"

namespace
{

__attribute__((constructor)) void OnLibraryLoad()
{
    // The colour tables exist before the first picture.
    BuildYuvTables13();
    BuildRgb565Tables();
    CLogWriter::Instance()->SetModuleName("libglasspan");
}

__attribute__((destructor)) void OnLibraryUnload()
{
    CLogWriter::FreeInstance();
}

} // namespace
