// The recording bars of the file panel: for the recordings of a folder
// search, one bar per recording in an all-files row and in the row of each
// channel it holds, on the day axis. A double click on the axis plays the
// list from that time of day. One window of this class exists at a time.
//
// The rows are filled by LoadSpans on the main window's thumbnail thread
// while the UI thread paints them: spans go in under each row's lock, and the
// row count that follows reaches the window as a posted event, so the worker
// never touches a widget nor waits for the UI thread.
#pragma once

#include "common/MutexLock.h"
#include "corvane/curves/DrawColorCell.h"
#include "corvane/curves/WndCurveBase.h"
#include "reelfmt_api.h"

#include <QPointer>
#include <array>
#include <vector>

class CWndChannelRecord : public CWndCurveBase
{
    Q_OBJECT
public:
    static constexpr int kChannels = 16;
    // Channel rows shown at once, beside the all-files row; a window too low
    // for them shows fewer, as many as keep their labels readable.
    static constexpr int kRowsShown = 4;
    static constexpr int kPlayAtTimeTag = 1034; // wParam of the play-at-time message
    static constexpr COLORREF kNormalColour = RGB(123, 201, 66);
    static constexpr COLORREF kAlarmColour = RGB(251, 20, 10);

    explicit CWndChannelRecord(QWidget *parent = nullptr);
    ~CWndChannelRecord() override;

    static CWndChannelRecord *GetInstance();

    // The main window's list; it stays the main window's.
    void SetFileList(const std::vector<FileGroupEx> *list) { m_pList = list; }
    // UI thread: a copy of the kept list for LoadFileList on another thread.
    std::vector<FileGroupEx> CopyFileList() const;
    // What a bar needs of a recording: a hundred bytes against a record's
    // 4.9 KB, so that the worker's copy of thousands costs next to nothing.
    struct RecordSpan {
        SYSTEMTIME stStart;
        int nSeconds;
        BOOL bNoAlarm;
        int nCount; // channels named in nChannel, 0 to kChannels
        std::array<int, kChannels> nChannel;
    };
    static std::vector<RecordSpan> SpansOf(const std::vector<FileGroupEx> &list);
    // Any thread: fills the rows from the spans of a list.
    void LoadSpans(const std::vector<RecordSpan> &spans);
    void LoadFileList(const std::vector<FileGroupEx> &list) { LoadSpans(SpansOf(list)); }
    void Clear();
    // Channels outside 0..15 are ignored.
    void AddChannelSpan(int channel, const SYSTEMTIME &start, int seconds, BOOL noAlarm);
    void AddAllFilesSpan(const SYSTEMTIME &start, int seconds, BOOL noAlarm);
    // 1 to 16 rows; 0 or less changes nothing.
    void SetRowCount(int count);
    void SetFirstRow(int row);
    // Receiver of the play-at-time message (the playback view).
    void SetPlayTarget(QObject *target) { m_playTarget = target; }

    int GetRowCount() const { return m_nRowCount; }
    int GetFirstRow() const { return m_nFirstRow; }
    CDrawColorCell &GetChannelRow(int channel) { return m_rows[channel]; }
    CDrawColorCell &GetAllFilesRow() { return m_allFiles; }
    SYSTEMTIME GetRowsDate();

protected:
    void DrawData(QPainter &p, const RECT &plot, double start, double end) override;
    void SetTimeRange(double start, double end) override;
    QString GetTimeText(double second, QPoint point) override;
    void DrawBackground(QPainter &p, const RECT &client) override;
    void OnDblClkTime(double second, QPoint point) override;
    void ScrollToRow(int row) override;
    int GetNeededPlotHeight() const override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    static void AddSpan(CDrawColorCell &row, const SYSTEMTIME &start, int seconds, BOOL noAlarm);
    // The rows a loaded list needs: its highest channel row with a span plus
    // one, 4 to 16.
    int CountRowsWithSpans();
    // The row bar for the row count and the rows shown.
    void UpdateRowBar();
    // The rows shown for the plot's height and the labels; true on a change.
    bool UpdateRowsShown();
    // The lowest row that keeps every label readable and apart.
    int LeastRowHeight() const;

    std::array<CDrawColorCell, kChannels> m_rows;
    CDrawColorCell m_allFiles;
    const std::vector<FileGroupEx> *m_pList = nullptr;
    CMutexLock m_dateLock; // guards m_stDate
    SYSTEMTIME m_stDate{};
    int m_nRowCount = 8;
    bool m_bRowsSet = false; // SetRowCount has labelled the rows
    int m_nFirstRow = 0;
    int m_nRowsShown = kRowsShown; // 1 to kRowsShown, from the plot's height
    QPointer<QObject> m_playTarget;
};
