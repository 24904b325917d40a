// The record menu's commands on the playback view's list and the main
// window's shown list: remove a recording from the list, copy one channel's
// file elsewhere, delete the file of one channel or of every channel.
// Commands find the recording in each list by its start time and channel
// paths, so a list that changed meanwhile or is filtered differently never
// has another recording changed.
#pragma once

#include "clipturn_api.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// What the commands need of the main window.
class IRecordCommandHost
{
public:
    virtual ~IRecordCommandHost() = default;
    // The list the preview, the strip and the playback view show.
    virtual std::vector<FileGroupEx> &GetPlaybackList() = 0;
    // Runs change on the main window's shown records (under the lock the
    // search thread fills them with).
    virtual void ChangeShownList(const std::function<void(std::vector<FileGroupEx> &)> &change) = 0;
    // A recording left the lists: the views take them again.
    virtual void FilterAgain() = 0;
    virtual void StopPlayback() = 0;
    // The recording open in the playback view is leaving the lists: the view
    // closes it and keeps no record current, so that its control bar shows
    // nothing open and play starts nothing until a recording is chosen.
    virtual void CloseRemovedRecording() = 0;
    // Files of the recording open in the playback view (Linux lets an open
    // file be unlinked, so they are kept by rule).
    virtual QStringList GetFilesHeldOpen() = 0;
    // OK / Cancel question; true for OK.
    virtual bool Confirm(const QString &text) = 0;
    virtual void Report(const QString &text) = 0;
    // The save dialog; the chosen path, empty when cancelled.
    virtual QString AskCopyTarget(const QString &proposedName) = 0;
    virtual QByteArray GetPluginName() = 0;
};

// One channel of the record menu: its position in the recording and label.
struct RecordMenuChannel {
    int position;
    QString label;
};

class CRecordCommands
{
public:
    // Ids the menu and the playback view's cell menu speak in.
    static constexpr int kRemoveRecord = 32799;
    static constexpr int kDeleteAll = 32798;
    static constexpr int kDeleteChannelBase = 32789;
    static constexpr int kCopyChannelBase = 32800;

    explicit CRecordCommands(IRecordCommandHost &host) : m_host(host) {}

    // The record the commands act on (an index of the playback view's list);
    // false and nothing changes for an index outside that list.
    bool SetCurrentRecord(int index);
    int GetCurrentRecord() const { return m_nCurrent; }
    // The channels a menu offers for the current record (every channel with
    // a file name, up to 16).
    std::vector<RecordMenuChannel> GetMenuChannels() const;

    void RemoveRecord();
    void DeleteChannelFile(int position);
    void DeleteAllChannelFiles();
    void CopyChannelFile(int position);

    // Channel count of a record from a file, taken as 0 to 16.
    static int ChannelCount(const FileGroup &group);
    static QString ChannelPath(const FileGroup &group, int position);
    // The file name of a path; empty when it has no folder part.
    static QString FileNameOf(const QString &path);
    // Same start time and the same channel paths.
    static bool IsSameRecording(const FileGroup &a, const FileGroup &b);
    static int FindRecording(const std::vector<FileGroupEx> &list, const FileGroup &group);

private:
    const FileGroupEx *CurrentRecord() const;
    // position -1: every channel is a candidate.
    void DeleteFiles(int position);
    QString ConfirmationText(const FileGroup &group, int position) const;
    // The recording is the one open in the playback view.
    bool IsPlaying(const FileGroup &group);
    // Writes the changed recording into both lists, or removes it from both
    // when no channel is left.
    void ApplyToLists(const FileGroup &original, const FileGroup &changed);
    // Removes it with its thumbnail picture; playing: it is the one the
    // playback view had open.
    void RemoveFromLists(const FileGroup &original, bool playing);

    IRecordCommandHost &m_host;
    int m_nCurrent = -1;
};
