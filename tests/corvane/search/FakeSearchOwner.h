// A main window stand-in for the record search: it answers the search's
// questions from plain fields and records what the search asked of it.
#pragma once

#include "corvane/search/RecordCalendarModel.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/search/RecordSearchOwner.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

// Owns the calendar and the search and hands itself to the search as owner; every answer comes
// from a public field and every request bumps a counter or stores its argument.
class CFakeSearchOwner : public QObject, public IRecordSearchOwner
{
public:
    CFakeSearchOwner() : search(this) {}
    // The search is stopped while the calendar and the fields it calls back into still exist;
    // being declared last, search is destroyed before calendar.
    ~CFakeSearchOwner() override { search.StopSearchAndAll(); }

    // Answers.
    QString panelFolder;
    bool alarmOnly = false;
    // -1 for both masks matches what the search panel reports when no filter is chosen.
    int alarmMask = -1;
    int hourMask = -1;
    // Runs when the search selects the Video tab.
    std::function<void()> onVideoTab;
    // Runs on the thumbnail thread in place of the preview's pictures.
    std::function<void(const CManualResetEvent &)> thumbnails;

    // What the search did.
    bool searchEnabled = true;
    bool loadingVisible = false;
    int enableCalls = 0;
    std::vector<FileGroupEx> playList;
    int playListSets = 0;
    QStringList played;
    int videoTabSelected = 0;
    std::vector<int> messages;
    QStringList messageTexts;
    int playbackStops = 0;
    int idleBarClears = 0;
    int previewListSets = 0;
    size_t previewListSize = 0;
    int closedAfterHandOff = 0;
    int shownNoActivate = 0;
    int searchesStarted = 0;
    // Atomic because thumbnailPasses is bumped inside MakePreviewThumbnails on the thumbnail
    // thread while PlayFile reads both counters.
    std::atomic<int> recordBarLoads{0};
    std::atomic<int> thumbnailPasses{0};
    // Thumbnail passes and record-bar loads begun when the first file played.
    int workBeforePlay = -1;
    int pickerFills = 0;
    CalendarDate videoPanelDate;
    std::string pluginName;

    CRecordCalendarModel calendar;
    CRecordSearch search;

    // Done: the search and its thumbnail pass have ended.
    bool IsIdle() const { return searchEnabled && !loadingVisible; }

    QObject *GetMainWindow() override { return this; }
    QObject *GetFilePanel() override { return this; }
    void EnableSearch(bool enable) override
    {
        // Keeps the last value asked for and counts every call.
        searchEnabled = enable;
        ++enableCalls;
    }
    QString GetSearchPanelFolder() override { return panelFolder; }
    bool IsAlarmFilter() override { return alarmOnly; }
    int GetAlarmMask() override { return alarmMask; }
    int GetHourMask() override { return hourMask; }
    void OnEventsArrived() override {}
    CRecordCalendarModel &GetCalendar() override { return calendar; }
    void ShowLoading() override { loadingVisible = true; }
    void HideLoading() override { loadingVisible = false; }
    bool IsLoadingVisible() override { return loadingVisible; }
    void StopPlayback() override { ++playbackStops; }
    void ClearIdleControlBar() override { ++idleBarClears; }
    void SetPluginName(const PluginName name) override
    {
        // The name is a fixed-size char array that need not end in a zero, so strnlen bounds the
        // copy to its size.
        pluginName.assign(name, strnlen(name, sizeof(PluginName)));
    }
    void SetPlayList(std::vector<FileGroupEx> list) override
    {
        playList = std::move(list);
        ++playListSets;
    }
    const std::vector<FileGroupEx> &GetPlayList() override { return playList; }
    void PlayFile(const QString &path) override
    {
        // Only the first play takes the snapshot; workBeforePlay stays -1 while nothing has
        // played.
        if (played.isEmpty())
            workBeforePlay = thumbnailPasses + recordBarLoads;
        played << path;
    }
    void OnSearchStarted() override { ++searchesStarted; }
    void SetEventTemplates(const std::vector<EventEntry> &) override {}
    void SetIONames(const IOName &) override {}
    void SetVideoPanelDate(const CalendarDate &date) override { videoPanelDate = date; }
    void ShowPickerList() override {}
    void FillPicker() override { ++pickerFills; }
    void RefreshMapFrame() override {}
    void SelectVideoTab() override
    {
        ++videoTabSelected;
        if (onVideoTab)
            onVideoTab();
    }
    void ResetPreview() override {}
    void SetPreviewList() override
    {
        ++previewListSets;
        // Records how long the play list was at the moment the preview list was set.
        previewListSize = playList.size();
    }
    void StopPreviewWorker() override {}
    void MakePreviewThumbnails(const CManualResetEvent &stop) override
    {
        ++thumbnailPasses;
        // Without a callback a pass does nothing but count.
        if (thumbnails)
            thumbnails(stop);
    }
    void SetRecordBarList() override {}
    void LoadRecordBars() override { ++recordBarLoads; }
    void ShowMessage(int textId) override { messages.push_back(textId); }
    void ShowMessageText(const QString &text) override { messageTexts << text; }
    void ShowNoActivate() override { ++shownNoActivate; }
    void CloseAfterHandOff() override { ++closedAfterHandOff; }

protected:
    bool event(QEvent *event) override
    {
        // Window-message events go to the search first; one it does not handle, and any other
        // event, goes on to QObject.
        if (GetWndMessage(event) != 0 &&
            search.HandleMessage(*static_cast<CWndMessageEvent *>(event)))
            return true;
        return QObject::event(event);
    }
};
