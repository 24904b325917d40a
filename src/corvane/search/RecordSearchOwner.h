// What the record search needs of the main window around it: the search
// panel's choices, the calendar, the busy popup, the playback view and the
// views that show the found recordings. The main window implements it; the
// preview, the thumbnail strip and the record bars fill their hooks.
//
// Every call comes on the main thread, except the two marked "thumbnail
// thread".
#pragma once

#include "clipturn_api.h"
#include "platform/event.h"

#include <QString>
#include <vector>

class QObject;
class CRecordCalendarModel;
struct CalendarDate;

class IRecordSearchOwner
{
public:
    virtual ~IRecordSearchOwner() = default;

    // Receivers of the posted search and thumbnail messages: the main window
    // (which hands them to CRecordSearch::HandleMessage) and the file panel.
    virtual QObject *GetMainWindow() = 0;
    virtual QObject *GetFilePanel() = 0;

    // The search panel (CDlgFileType through CDlgPanelFile).
    virtual void EnableSearch(bool enable) = 0;
    virtual QString GetSearchPanelFolder() = 0;
    virtual bool IsAlarmFilter() = 0;
    virtual int GetAlarmMask() = 0;
    virtual int GetHourMask() = 0;
    // New events arrived: the search panel lays itself out again.
    virtual void OnEventsArrived() = 0;

    // The record calendar's dates.
    virtual CRecordCalendarModel &GetCalendar() = 0;

    // Busy popup.
    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;
    virtual bool IsLoadingVisible() = 0;

    // Playback view.
    virtual void StopPlayback() = 0;
    // A file failed to open: while nothing plays, the control bar keeps no
    // range or time of its own.
    virtual void ClearIdleControlBar() = 0;
    virtual void SetPluginName(const PluginName name) = 0;
    virtual void SetPlayList(std::vector<FileGroupEx> list) = 0;
    virtual const std::vector<FileGroupEx> &GetPlayList() = 0;
    // Plays the recording that holds this channel file.
    virtual void PlayFile(const QString &path) = 0;

    // A search starts: the last I/O status of the status samples is reset.
    virtual void OnSearchStarted() = 0;
    // The curves get the found events and the vehicle's I/O names.
    virtual void SetEventTemplates(const std::vector<EventEntry> &events) = 0;
    virtual void SetIONames(const IOName &names) = 0;

    // Video panel: its current date, the play list (with a cleared strip) and
    // the strip's pictures; the map frame is shown again so that it repaints.
    virtual void SetVideoPanelDate(const CalendarDate &date) = 0;
    virtual void ShowPickerList() = 0;
    virtual void FillPicker() = 0;
    virtual void RefreshMapFrame() = 0;
    virtual void SelectVideoTab() = 0;

    // Thumbnail preview: its page is cleared before every new play list, which
    // it then shows, and writes its pictures' paths into, for the strip; its
    // worker is stopped with the rest. The views share the play list: a day
    // folder holds thousands of 4.9 KB records.
    virtual void ResetPreview() = 0;
    virtual void SetPreviewList() = 0;
    virtual void StopPreviewWorker() = 0;
    // Thumbnail thread: the preview makes its page's pictures, watching stop.
    virtual void MakePreviewThumbnails(const CManualResetEvent &stop) = 0;

    // Channel record bars: a new play list clears them; the thumbnail thread
    // then loads them (thumbnail thread).
    virtual void SetRecordBarList() = 0;
    virtual void LoadRecordBars() = 0;

    // A skinned message box with the language text (OK only).
    virtual void ShowMessage(int textId) = 0;
    // The same with a text of its own.
    virtual void ShowMessageText(const QString &text) = 0;
    // A second instance's request: show the window without activating it.
    virtual void ShowNoActivate() = 0;
    // The folder went to the sibling program: close without the exit
    // question.
    virtual void CloseAfterHandOff() = 0;
};
