// Every shared library exports exactly its interface: the names below and
// nothing else (no C++ library internals, no helper that leaked out of a
// hidden-visibility build). A name added to or dropped from an interface is
// a change to this table.
#include "CommandOutput.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{

// The plug-in functions every reader exports; REELFMT_FECopyFile only where
// the format has a copy of its own.
const char *const kReaderExports =
    R"(
         REELFMT_CheckFileName REELFMT_CheckFolder REELFMT_CheckWaterMark
         REELFMT_FEBackwardIFrame REELFMT_FECloseFile REELFMT_FEForwardIFrame
         REELFMT_FEGetFileInfo REELFMT_FEGetIOName REELFMT_FEGetTerminalInfo
         REELFMT_FEGetWaveFormat REELFMT_FEOpenFile REELFMT_FEReadFrame REELFMT_FESeekBegin
         REELFMT_FESeekIFrame REELFMT_Initialize REELFMT_SearchDay REELFMT_SearchEvent
         REELFMT_SearchFile REELFMT_UnInitialize
    )";

// One shared library and the whitespace-separated list of names it must export. The order and line
// breaks of the list do not matter, since Words reads it into a set.
struct Surface {
    // Joined to CORVANE_BIN_DIR with a slash, so plug-ins carry their plugin/name/ folder in this
    // path.
    const char *library; // under the program folder
    std::string names;
};

// The three readers share kReaderExports. kzw and zosk append REELFMT_FECopyFile after a space so
// it stays a separate word, while vrel must not export it.
const Surface kSurfaces[] = {
    {"libclipturn.so", R"(
         CLIPTURN_AdjustedWnd CLIPTURN_CaptureBMP CLIPTURN_CaptureJPEG CLIPTURN_CheckFileName
         CLIPTURN_CheckSound
         CLIPTURN_CheckFolder CLIPTURN_CloseConvert CLIPTURN_CloseFile CLIPTURN_CloseSeparation
         CLIPTURN_CopyFile CLIPTURN_GetConvertFailure CLIPTURN_GetFileInfo CLIPTURN_GetFileInfoEx CLIPTURN_GetIOName
         CLIPTURN_GetPlayTime CLIPTURN_GetTerminalInfo CLIPTURN_GetVideoSize CLIPTURN_Initialize
         CLIPTURN_IsPause CLIPTURN_OpenConvert CLIPTURN_OpenConvertEx CLIPTURN_OpenFile
         CLIPTURN_OpenFileEx CLIPTURN_OpenGPSDataSeparation CLIPTURN_Pause CLIPTURN_Play
         CLIPTURN_PlayFirstFrame CLIPTURN_PlayOneByOne CLIPTURN_PlayOneFrame CLIPTURN_PlaySound
         CLIPTURN_ReadFirstGPSInfo CLIPTURN_ReadInfoFrame CLIPTURN_SearchAlarmFile
         CLIPTURN_SearchDay CLIPTURN_SearchEvent CLIPTURN_SearchFile CLIPTURN_SetBFrameCallBack
         CLIPTURN_SetChannelDecCallBack
         CLIPTURN_SetConvertCallBack CLIPTURN_SetDDrawParam CLIPTURN_SetDecCallBack
         CLIPTURN_SetDisplayCallBack CLIPTURN_SetEndCallBack CLIPTURN_SetFrameMode
         CLIPTURN_SetGPSDataFrameCallBack CLIPTURN_SetGPSDataMsgCallBack
         CLIPTURN_SetMessagePoster CLIPTURN_SetMinPlayRate CLIPTURN_SetMirrorMode
         CLIPTURN_SetMosaics CLIPTURN_SetMsgInitDraw CLIPTURN_SetOffsetEnd
         CLIPTURN_SetOffsetStart CLIPTURN_SetPlayMode CLIPTURN_SetPlayRate CLIPTURN_SetPlayRect
         CLIPTURN_SetPlayTime CLIPTURN_SetRClickPt CLIPTURN_SetSplitScreenSound
         CLIPTURN_SetVideoParam CLIPTURN_SetVolume CLIPTURN_SetZoom CLIPTURN_ShowOSDText
         CLIPTURN_SplitScreen CLIPTURN_StartConvert CLIPTURN_StartSeparation CLIPTURN_Stop
         CLIPTURN_StopConvert CLIPTURN_StopSeparation CLIPTURN_StopSound CLIPTURN_UnInitialize
         CLIPTURN_UpdateMosaics CLIPTURN_WritePictureBMP
    )"},
    {"libglasspan.so", R"(
         GLASSPAN_DWAdjustedWnd GLASSPAN_DWCloseDraw GLASSPAN_DWDrawYUV420 GLASSPAN_DWFreeDraw
         GLASSPAN_DWInitDraw GLASSPAN_DWOpenDraw GLASSPAN_DWSetDecCB GLASSPAN_DWSetDisplayCB
         GLASSPAN_DWSetHwnd GLASSPAN_DWSetHwndEx GLASSPAN_DWSetIndex GLASSPAN_DWSetMirrorMode
         GLASSPAN_DWSetMosaics GLASSPAN_DWSetOSDText GLASSPAN_DWSetOffsetEnd
         GLASSPAN_DWSetOffsetStart GLASSPAN_DWSetPlayRect GLASSPAN_DWSetRClickPt
         GLASSPAN_DWSetZoom GLASSPAN_DWUpdateMosaics GLASSPAN_GetColorParams GLASSPAN_Initialize
         GLASSPAN_IsSupport GLASSPAN_SetColorParams GLASSPAN_SetDdrawMode GLASSPAN_SplitScreen
         GLASSPAN_UnInitialize GLASSPAN_WVCheckDevice GLASSPAN_WVCloseWave GLASSPAN_WVFlushWave
         GLASSPAN_WVOpenWave
         GLASSPAN_WVPauseWave
         GLASSPAN_WVPlayWave GLASSPAN_WVSetVolume GLASSPAN_WVSetWaveFormat
         GLASSPAN_WVSetWriteWaveCB GLASSPAN_WVStopWave GLASSPAN_WVThreadEnd
         GLASSPAN_yv12_to_rgb24_c
    )"},
    {"libkartu.so", R"(
         MAP_ConvertGps MAP_DeleteVehicle MAP_FixGps MAP_FreeMap MAP_InitLangague MAP_InitMap
         MAP_Initialize MAP_InsertVehicle MAP_IsLoadComplete MAP_MoveWnd MAP_SelectVehicle
         MAP_SetCenter MAP_SetMapMarkerCB MAP_SetVehicleName MAP_ShowToolbar MAP_TKDeleteTrack
         MAP_TKDrawPoint MAP_TKInsertTrack MAP_TKPushPoint MAP_UnInitialize MAP_UpdateVehicle
    )"},
    {"libTrackout.so", R"(
         Trackout_CloseFile Trackout_ExportFile Trackout_GetFilePath Trackout_Initialize
         Trackout_OpenFile Trackout_SetBFrameCallBack Trackout_SetEndCallBack
         Trackout_SetPasswords Trackout_Start Trackout_Stop Trackout_UnInitialize
    )"},
    {"plugin/reelfmt_kzw/libreelfmt_kzw.so", std::string(kReaderExports) + " REELFMT_FECopyFile"},
    {"plugin/reelfmt_vrel/libreelfmt_vrel.so", kReaderExports},
    {"plugin/reelfmt_zosk/libreelfmt_zosk.so", std::string(kReaderExports) + " REELFMT_FECopyFile"},
};

// Splits on any whitespace. Repeated names collapse to one, and text holding only whitespace gives
// an empty set.
std::set<std::string> Words(const std::string &text)
{
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

// Puts each name on its own line, indented by two spaces, in the set's sorted order. An empty set
// reads as " none", giving for example "not exported: none".
std::string Listed(const std::set<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += "\n  " + name;
    return text.empty() ? " none" : text;
}

} // namespace

TEST(ExportSurface, EachLibraryExportsExactlyItsInterface)
{
    for (const Surface &surface : kSurfaces) {
        // Every failure below is tagged with the library's path as written in kSurfaces.
        SCOPED_TRACE(surface.library);
        bool ok = false;
        // ok must come back true before the sets are compared. ASSERT_TRUE ends the whole test at
        // the first unreadable library, so later entries in kSurfaces go unchecked.
        const std::set<std::string> exported =
            DefinedDynamicSymbols(std::string(CORVANE_BIN_DIR) + "/" + surface.library, &ok);
        ASSERT_TRUE(ok) << "nm could not read the library";
        const std::set<std::string> expected = Words(surface.names);

        // Both differences need sorted input, which std::set gives. If a library also exports
        // REELFMT_Foo, extra becomes {REELFMT_Foo} and the report reads "exported beyond the
        // interface:" followed by the line "  REELFMT_Foo".
        std::set<std::string> extra, missing;
        std::ranges::set_difference(exported, expected, std::inserter(extra, extra.end()));
        std::ranges::set_difference(expected, exported, std::inserter(missing, missing.end()));
        // Both checks are EXPECT, so a library with names both extra and missing reports both
        // lists, and the loop goes on to the next library.
        EXPECT_TRUE(extra.empty()) << "exported beyond the interface:" << Listed(extra);
        EXPECT_TRUE(missing.empty()) << "not exported:" << Listed(missing);
    }
}
