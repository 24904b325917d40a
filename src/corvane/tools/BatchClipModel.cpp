/*
 * Holds the clips of a batch task as table rows. Each row has a record group with a start and end
 * second, a state, a check mark and a failure reason. Append, Remove, Clear, SetState and
 * SetChecked change m_rows and emit the matching Qt model signals, so attached views stay in step.
 * data and headerData turn each row into column texts, a check box in the "#" column, a tooltip
 * with the reason and centred channel counts. While m_bLocked is set, rows cannot be selected and
 * checks cannot change through the view.
 */
#include "corvane/tools/BatchClipModel.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/tools/DlgRangeTask.h"

namespace
{

// A list cell holds at most 255 characters with its terminating zero.
constexpr int kMaxCellText = 254;

// Maps a state to its text id. Any other state, such as kStateNone, gives 0 and so an empty cell.
int StateTextId(int state)
{
    switch (state) {
    case CBatchClipModel::kStateQueued:
        return 11071;
    case CBatchClipModel::kStateConverting:
        return 11072;
    case CBatchClipModel::kStateDone:
        return 11073;
    case CBatchClipModel::kStateNotConverted:
        return 11074;
    case CBatchClipModel::kStateFailed:
        return 11076;
    default:
        return 0;
    }
}

// The record start plus second, or the record start alone when the second
// lies outside [0, last]; empty for a start that is no calendar time.
QString ClipTime(const FileGroup &group, int second, int last)
{
    const QDateTime start = GroupStart(group);
    if (!start.isValid())
        return {};
    // For example, a start of 10:00:00 with second 30 and last 59 gives "10:00:30". Second -1 or
    // 60 gives "10:00:00".
    return (second >= 0 && second <= last ? start.addSecs(second) : start).toString("HH:mm:ss");
}

} // namespace

CBatchClipModel::CBatchClipModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void CBatchClipModel::Append(const FileGroup &group, int startSecond, int endSecond)
{
    // Zero-initialised, so fields not set below start out empty. A new row starts checked and with
    // no state.
    Row row{};
    row.clip.group = group;
    row.clip.nStartSecond = startSecond;
    row.clip.nEndSecond = endSecond;
    row.clip.nState = kStateNone;
    row.checked = true;
    // The new row goes at the end, so both first and last equal the current count.
    beginInsertRows({}, Count(), Count());
    m_rows.push_back(row);
    endInsertRows();
}

void CBatchClipModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CBatchClipModel::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    // Removing the last row needs no renumbering. Removing row 1 of 4 leaves rows 1 and 2 showing
    // 2 and 3 instead of 3 and 4, which the signal below announces.
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // The "#" column counts the rows below anew.
    if (row < Count())
        emit dataChanged(index(row, kColNumber), index(Count() - 1, kColNumber));
}

void CBatchClipModel::SetState(int row, int state, const QString &reason)
{
    if (row < 0 || row >= Count())
        return;
    m_rows[size_t(row)].clip.nState = state;
    m_rows[size_t(row)].reason = reason;
    // Every column is repainted, since both the state text and the tooltip come from these fields.
    RowChanged(row);
}

bool CBatchClipModel::IsChecked(int row) const
{
    return row >= 0 && row < Count() && m_rows[size_t(row)].checked;
}

void CBatchClipModel::SetChecked(int row, bool checked)
{
    // An unchanged mark returns early, so no dataChanged is sent.
    if (row < 0 || row >= Count() || m_rows[size_t(row)].checked == checked)
        return;
    m_rows[size_t(row)].checked = checked;
    emit dataChanged(index(row, kColNumber), index(row, kColNumber), {Qt::CheckStateRole});
}

void CBatchClipModel::RowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, kColCount - 1));
}

QString CBatchClipModel::StateText(int state)
{
    const int id = StateTextId(state);
    return id ? LangText(id) : QString();
}

QString CBatchClipModel::RowText(int row, int column) const
{
    if (row < 0 || row >= Count())
        return {};
    const BatchClip &clip = m_rows[size_t(row)].clip;
    // nDuration is divided by 1000 with truncation, so 60500 gives 60. The start may then lie in
    // 0..59 and the end in 0..60, one further.
    const int length = clip.group.nDuration / 1000;
    QString text;
    switch (column) {
    case kColNumber:
        text = QString::number(row + 1);
        break;
    case kColState:
        text = StateText(clip.nState);
        break;
    case kColChannels:
        text = QString::number(clip.group.nCount);
        break;
    case kColStart:
        text = ClipTime(clip.group, clip.nStartSecond, length - 1);
        break;
    case kColEnd:
        text = ClipTime(clip.group, clip.nEndSecond, length);
        break;
    case kColFile:
        text = FromLibraryText(clip.group.szPath[0], REELFMT_PATH_LEN);
        break;
    default:
        break;
    }
    // Every column text, including the file path, is cut to kMaxCellText characters.
    return text.left(kMaxCellText);
}

int CBatchClipModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int CBatchClipModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColCount;
}

QVariant CBatchClipModel::data(const QModelIndex &index, int role) const
{
    // An index past the current row count gives no data.
    if (!index.isValid() || index.row() >= Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return RowText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (index.column() == kColNumber)
            return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        // Anywhere on a failed row, not only over its short state text.
        if (!Reason(index.row()).isEmpty())
            return Reason(index.row());
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == kColChannels)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

bool CBatchClipModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A check can be set only in the "#" column and only while unlocked; anything else is refused
    // with false.
    if (m_bLocked || !index.isValid() || index.column() != kColNumber ||
        role != Qt::CheckStateRole || index.row() >= Count())
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CBatchClipModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Locked rows are shown but are neither selectable nor checkable.
    if (m_bLocked)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kColNumber)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CBatchClipModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The alignment request is answered before the role filter, so the channel header is centred
    // like its cells.
    if (role == Qt::TextAlignmentRole && section == kColChannels)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kColNumber:
        return QStringLiteral("#");
    case kColState:
        return LangText(11181);
    case kColChannels:
        return LangText(11066);
    case kColStart:
        return LangText(11102);
    case kColEnd:
        return LangText(11103);
    case kColFile:
        return LangText(11087);
    default:
        return {};
    }
}
