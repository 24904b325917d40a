// The fourth window of the curve panel: for the items chosen in the panel's
// tree it shows either a diagram of the found alarm events or one of seven
// value curves drawn from generated sample series. The series come from the
// window's own generator (fixed seed) and are drawn anew on each
// SetTemplates, so one set of templates always shows the same series.
#pragma once

#include "corvane/curves/DrawCurve.h"
#include "corvane/curves/WndCurveBase.h"
#include "reelfmt_api.h"

#include <array>
#include <random>
#include <vector>

class CWndCurveTemplate : public CWndCurveBase
{
    Q_OBJECT
public:
    static constexpr int kCurves = 8;

    explicit CWndCurveTemplate(QWidget *parent = nullptr);

    void SetTemplates(const std::vector<EventEntry> &events);
    void SelectCurve(int item);
    // The event diagram then shows the record's day.
    void SetFileStart(const FileInfo &info);

    int GetSelectedItem() const { return m_nItem; }
    // Curve 1 to 8 of the table as index 0 to 7.
    CDrawCurve &GetCurve(int index) { return m_curves[index]; }
    // The curve shown for an item, or -1 (event diagram or nothing).
    static int CurveForItem(int item);
    static bool ShowsEventDiagram(int item) { return item == 2000 || item == 2001; }
    // Year, month and day whose events the diagram shows (0s: none).
    void GetFilterDay(int *year, int *month, int *day) const;

protected:
    void DrawData(QPainter &p, const RECT &plot, double start, double end) override;

private:
    void FillSampleData();
    int NextRandom() { return static_cast<int>(m_random() & 0x7FFF); }
    void DrawEventDiagram(QPainter &p, const RECT &plot, double start, double end);
    void SetFilterDay(const SYSTEMTIME &st);

    std::array<CDrawCurve, kCurves> m_curves;
    int m_nItem = 2001;
    std::vector<EventEntry> m_events;
    int m_nFilterYear = 0;
    int m_nFilterMonth = 0;
    int m_nFilterDay = 0;
    bool m_bRecordOpened = false;
    std::minstd_rand m_random;
};
