// The I/O rows under the playback view: one pulse row per vehicle input,
// four shown at once with a row bar when the recorder names more. Each
// status sample puts one point per input bit on rows 1 to 8.
#pragma once

#include "corvane/curves/DrawPulse.h"
#include "corvane/curves/WndRecordCurve.h"

#include <array>

class CWndIO : public CWndRecordCurve
{
    Q_OBJECT
public:
    static constexpr int kRows = 16;
    static constexpr int kRowsShown = 4;

    explicit CWndIO(QWidget *parent = nullptr);

    // Byte 7 of the record's IoStatusInfo: bit i goes to row i.
    void AddStatusSample(INT64 stamp, BYTE inputs);
    // A count above 16 counts as 16; 0 or less changes nothing.
    void SetIONames(const IOName &names);
    void SetFirstRow(int row);
    void ShowWholeDay();
    void Clear();
    void RemoveAfter(UINT secondOfDay);

    int GetRowCount() const { return m_nRowCount; }
    int GetFirstRow() const { return m_nFirstRow; }
    const CDrawPulse &GetRow(int i) const { return m_rows[i]; }

protected:
    void DrawData(QPainter &p, const RECT &plot, double start, double end) override;
    void SetTimeRange(double start, double end) override;
    void ScrollToRow(int row) override;

private:
    std::array<CDrawPulse, kRows> m_rows;
    int m_nRowCount = kRowsShown;
    int m_nFirstRow = 0;
};
