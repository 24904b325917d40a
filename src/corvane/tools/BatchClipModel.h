// The clip list of the batch window as a table model: the clips live here,
// the view asks for each row's texts when it draws them (no row items are
// kept), and each row carries its check box.
#pragma once

#include "reelfmt_api.h"

#include <QAbstractTableModel>
#include <vector>

class CBatchClipModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { kColNumber, kColState, kColChannels, kColStart, kColEnd, kColFile, kColCount };
    enum ClipState {
        kStateNone = 0,
        kStateQueued,
        kStateConverting,
        kStateDone,
        kStateNotConverted, // the run ended before it, or its job was stopped
        kStateFailed        // its job failed; the reason is the row's tool tip
    };

    explicit CBatchClipModel(QObject *parent = nullptr);

    // Appended checked, in state 0.
    void Append(const FileGroup &group, int startSecond, int endSecond);
    void Clear();
    void Remove(int row);

    int Count() const { return int(m_rows.size()); }
    const BatchClip &Clip(int row) const { return m_rows[size_t(row)].clip; }
    void SetState(int row, int state, const QString &reason = QString());
    const QString &Reason(int row) const { return m_rows[size_t(row)].reason; }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // While locked the user can neither check nor select rows (a run is going on).
    void SetLocked(bool locked) { m_bLocked = locked; }

    // The text of a state, empty for none.
    static QString StateText(int state);
    // The text of a cell as the list shows it; empty outside the list.
    QString RowText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        BatchClip clip;
        bool checked;
        QString reason; // why it failed
    };
    void RowChanged(int row);

    std::vector<Row> m_rows;
    bool m_bLocked = false;
};
