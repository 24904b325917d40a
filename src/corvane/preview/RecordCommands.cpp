/*
 * Carries out the record menu's commands on the current record of the host's playback list:
 * listing its channels, deleting one or all channel files, removing the record and copying a
 * channel file. A recording is found in the playback list and in the shown list by matching
 * channel count, start time and channel paths, so both lists change together. A thumbnail file is
 * deleted only when no remaining record in either list names it. Questions, stopping playback and
 * reports go through m_host.
 */
#include "corvane/preview/RecordCommands.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/TextCodec.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace
{
constexpr int kTextChannel = 10004;
constexpr int kTextDeleted = 20601;
constexpr int kTextNotDeleted = 20602;
constexpr int kTextDeleteQuestion = 20603;
constexpr int kTextCopied = 20607;
constexpr int kTextCopyFailed = 20608;

QString ThumbnailOf(const FileGroupEx &record)
{
    return FromLibraryText(record.szThumbPath, sizeof(record.szThumbPath));
}

// True if any record in the list stores exactly this picture path.
bool NamesThumbnail(const std::vector<FileGroupEx> &list, const QString &path)
{
    return std::any_of(list.begin(), list.end(),
                       [&path](const FileGroupEx &record) { return ThumbnailOf(record) == path; });
}

QString ChannelLine(const FileGroup &group, int position)
{
    return QStringLiteral("%1%2:%3\n")
        .arg(LangText(kTextChannel))
        .arg(group.nChannel[position] + 1)
        .arg(CRecordCommands::ChannelPath(group, position));
}
} // namespace

int CRecordCommands::ChannelCount(const FileGroup &group)
{
    // Clamps to a valid count: a negative count gives 0 and a count above REELFMT_MAX_CHANNELS
    // gives the maximum.
    return std::clamp(group.nCount, 0, REELFMT_MAX_CHANNELS);
}

QString CRecordCommands::ChannelPath(const FileGroup &group, int position)
{
    // A position outside the path array gives an empty path instead of reading past the array.
    if (position < 0 || position >= REELFMT_MAX_CHANNELS)
        return QString();
    return FromLibraryText(group.szPath[position], sizeof(group.szPath[position]));
}

QString CRecordCommands::FileNameOf(const QString &path)
{
    // Splits only on '/'. For example "a/b/c.dat" gives "c.dat", while a path with no slash gives
    // an empty name.
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.mid(slash + 1);
}

// Two groups are the same recording when they have the same channel count, byte-equal start times
// and the same paths in the same order; channel numbers are not compared.
bool CRecordCommands::IsSameRecording(const FileGroup &a, const FileGroup &b)
{
    const int count = ChannelCount(a);
    if (count != ChannelCount(b) || std::memcmp(&a.stStart, &b.stStart, sizeof(a.stStart)) != 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (ChannelPath(a, i) != ChannelPath(b, i))
            return false;
    return true;
}

int CRecordCommands::FindRecording(const std::vector<FileGroupEx> &list, const FileGroup &group)
{
    // Returns the first match, or -1 when the recording is not in the list.
    for (size_t i = 0; i < list.size(); ++i)
        if (IsSameRecording(list[i].group, group))
            return static_cast<int>(i);
    return -1;
}

bool CRecordCommands::SetCurrentRecord(int index)
{
    // An index outside the playback list is rejected, and the current record stays as it was.
    if (index < 0 || index >= static_cast<int>(m_host.GetPlaybackList().size()))
        return false;
    m_nCurrent = index;
    return true;
}

const FileGroupEx *CRecordCommands::CurrentRecord() const
{
    // The index is checked again on every call because the playback list can shrink after
    // SetCurrentRecord.
    const std::vector<FileGroupEx> &list = m_host.GetPlaybackList();
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(m_nCurrent)];
}

std::vector<RecordMenuChannel> CRecordCommands::GetMenuChannels() const
{
    std::vector<RecordMenuChannel> channels;
    const FileGroupEx *record = CurrentRecord();
    if (!record)
        return channels;
    const FileGroup &group = record->group;
    // Channels whose path has no file name are left out. Each entry keeps its position in the
    // group, and its label numbers the channel from 1 (nChannel 0 shows as 1).
    for (int p = 0; p < ChannelCount(group); ++p) {
        const QString name = FileNameOf(ChannelPath(group, p));
        if (name.isEmpty())
            continue;
        channels.push_back({p, QStringLiteral("%1%2:%3")
                                   .arg(LangText(kTextChannel))
                                   .arg(group.nChannel[p] + 1)
                                   .arg(name)});
    }
    return channels;
}

void CRecordCommands::RemoveRecord()
{
    if (const FileGroupEx *record = CurrentRecord()) {
        // The group is copied because RemoveFromLists erases the list element the pointer refers
        // to.
        const FileGroup group = record->group;
        RemoveFromLists(group, IsPlaying(group));
    }
}

bool CRecordCommands::IsPlaying(const FileGroup &group)
{
    // A group counts as playing only when the host's open files are exactly its channel paths,
    // with the same count and in the same order.
    const QStringList open = m_host.GetFilesHeldOpen();
    const int count = ChannelCount(group);
    if (count == 0 || open.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (open[i] != ChannelPath(group, i))
            return false;
    return true;
}

QString CRecordCommands::ConfirmationText(const FileGroup &group, int position) const
{
    QString text;
    // A negative position lists every channel; a position past the last channel lists none,
    // leaving only the question.
    if (position < 0) {
        for (int p = 0; p < ChannelCount(group); ++p)
            text += ChannelLine(group, p);
    } else if (position < ChannelCount(group)) {
        text += ChannelLine(group, position);
    }
    return text + "\n" + LangText(kTextDeleteQuestion);
}

void CRecordCommands::DeleteChannelFile(int position)
{
    const FileGroupEx *record = CurrentRecord();
    if (!record || position < 0 || position >= ChannelCount(record->group))
        return;
    // DeleteFiles reads CurrentRecord() without a check, so both callers confirm that there is a
    // current record first.
    DeleteFiles(position);
}

void CRecordCommands::DeleteAllChannelFiles()
{
    if (CurrentRecord())
        DeleteFiles(-1);
}

void CRecordCommands::DeleteFiles(int position)
{
    // The group is copied before the question, because the dialog may let the lists change while
    // it is open.
    const FileGroup original = CurrentRecord()->group; // the lists may change under the questions
    if (!m_host.Confirm(ConfirmationText(original, position)))
        return;
    // Whether the group is playing is decided before StopPlayback, so RemoveFromLists still closes
    // the recording if every channel is gone.
    const bool playing = IsPlaying(original);
    QSet<QString> heldOpen;
    // Deleting one channel stops playback so that its file can be removed. Deleting all leaves
    // playback running and skips any file that is held open.
    if (position >= 0)
        m_host.StopPlayback();
    else
        for (const QString &file : m_host.GetFilesHeldOpen())
            heldOpen.insert(file);

    const QString target = position >= 0 ? ChannelPath(original, position) : QString();
    QSet<QString> deleted; // a file holds several channels: once gone, it is gone for all
    FileGroup changed = original;
    int kept = 0;
    QString report;
    for (int i = 0; i < ChannelCount(original); ++i) {
        const QString path = ChannelPath(original, i);
        bool gone = false;
        // A single deletion removes every channel that shares the target's path. When one file
        // holds several channels, the second and later channels count as deleted without another
        // remove.
        if (position < 0 || path == target) {
            gone = deleted.contains(path) ||
                   (!heldOpen.contains(path) && !path.isEmpty() && QFile::remove(path));
            if (gone)
                deleted.insert(path);
            report += QStringLiteral("%1 %2\n").arg(
                path, LangText(gone ? kTextDeleted : kTextNotDeleted));
        }
        // Surviving channels are moved forward in order. For example, deleting position 1 of three
        // keeps paths 0 and 2 in slots 0 and 1.
        if (!gone) {
            std::memcpy(changed.szPath[kept], original.szPath[i], sizeof(changed.szPath[kept]));
            changed.nChannel[kept] = original.nChannel[i];
            ++kept;
        }
    }
    // Clears the slots after the last kept channel so no old paths remain in them.
    for (int i = kept; i < REELFMT_MAX_CHANNELS; ++i) {
        std::memset(changed.szPath[i], 0, sizeof(changed.szPath[i]));
        changed.nChannel[i] = 0;
    }
    changed.nCount = kept;
    m_host.Report(report);
    // A group with channels left is updated in both lists; a group with none left is removed from
    // the lists like a removed record.
    if (kept > 0)
        ApplyToLists(original, changed);
    else
        RemoveFromLists(original, playing);
}

void CRecordCommands::ApplyToLists(const FileGroup &original, const FileGroup &changed)
{
    // The record keeps its thumbnail; only the recording part changes.
    std::vector<FileGroupEx> &playback = m_host.GetPlaybackList();
    const int index = FindRecording(playback, original);
    if (index >= 0)
        playback[static_cast<size_t>(index)].group = changed;
    m_host.ChangeShownList([&](std::vector<FileGroupEx> &shown) {
        const int i = FindRecording(shown, original);
        if (i >= 0)
            shown[static_cast<size_t>(i)].group = changed;
    });
}

// A playing recording is closed first, before its entry is erased.
void CRecordCommands::RemoveFromLists(const FileGroup &original, bool playing)
{
    if (playing)
        m_host.CloseRemovedRecording();
    std::vector<FileGroupEx> &playback = m_host.GetPlaybackList();
    const int index = FindRecording(playback, original);
    QString thumbnail;
    if (index >= 0) {
        // The thumbnail path is read before the entry is erased, so it can be checked against both
        // lists afterwards.
        thumbnail = ThumbnailOf(playback[static_cast<size_t>(index)]);
        playback.erase(playback.begin() + index);
    }
    bool shownNamesIt = false;
    m_host.ChangeShownList([&](std::vector<FileGroupEx> &shown) {
        const int i = FindRecording(shown, original);
        if (i >= 0)
            shown.erase(shown.begin() + i);
        shownNamesIt = !thumbnail.isEmpty() && NamesThumbnail(shown, thumbnail);
    });
    // The list owns its pictures: a new list deletes only those it names.
    if (!thumbnail.isEmpty() && !shownNamesIt && !NamesThumbnail(playback, thumbnail))
        QFile::remove(thumbnail);
    // The shown list is filtered again after the record has been removed from both lists.
    m_host.FilterAgain();
}

void CRecordCommands::CopyChannelFile(int position)
{
    const FileGroupEx *record = CurrentRecord();
    if (!record || position < 0 || position >= ChannelCount(record->group))
        return;
    const QString source = ChannelPath(record->group, position);
    const QString proposed = FileNameOf(source);
    const QString target = m_host.AskCopyTarget(proposed);
    // An empty answer means the user cancelled. An answer equal to the proposed bare file name is
    // also skipped.
    if (target.isEmpty() || target == proposed)
        return;
    const QByteArray plugin = m_host.GetPluginName();
    const int result =
        CLIPTURN_CopyFile(plugin.isEmpty() ? nullptr : plugin.constData(),
                          source.toUtf8().constData(), target.toUtf8().constData(), 0);
    m_host.Report(LangText(result == 0 ? kTextCopied : kTextCopyFailed));
}
