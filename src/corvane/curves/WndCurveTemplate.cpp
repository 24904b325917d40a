/*
 * Shows, for the item chosen with SelectCurve, either a day diagram of the events given to
 * SetTemplates or one of eight value curves filled with sample series. SetTemplates stores the
 * events and refills the series, and until SetFileStart has run it also moves the filter day to
 * the first event. The base window calls DrawData with the visible range, and an item with neither
 * a curve nor the diagram draws nothing.
 */
#include "corvane/curves/WndCurveTemplate.h"

#include "corvane/curves/CurvePaint.h"
#include "corvane/curves/CurveRecordStart.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "uiskin/ImgBase.h"

#include <QPainter>

namespace
{
constexpr unsigned kSeed = 20240501;
constexpr int kSamples = 100;

struct TemplateAxis {
    double minimum, maximum;
    int divisions;
    int firstLabel, labelStep; // labels bottom to top
};
constexpr TemplateAxis kAxes[CWndCurveTemplate::kCurves] = {
    {0, 9, 8, 1, 1},         {-10, 50, 10, -10, 6}, {0, 400, 5, 0, 80},    {0, 10, 5, 0, 2},
    {0, 10000, 10, 0, 1000}, {0, 80, 8, 0, 10},     {0, 5000, 5, 0, 1000}, {0, 10000, 5, 0, 2000},
};
} // namespace

CWndCurveTemplate::CWndCurveTemplate(QWidget *parent) : CWndCurveBase(parent), m_random(kSeed)
{
    for (int i = 0; i < kCurves; ++i) {
        const TemplateAxis &axis = kAxes[i];
        CDrawCurve &curve = m_curves[i];
        curve.SetXRange(0, CDrawTimeScale::kDaySeconds);
        curve.SetYRange(axis.minimum, axis.maximum);
        curve.SetYDivisions(axis.divisions);
        // One label per division, counting up from firstLabel; e.g. {-10, 50, 10, -10, 6} gives
        // -10, -4, 2 and so on up to 44.
        for (int d = 0; d < axis.divisions; ++d)
            curve.SetYLabel(d, QString::number(axis.firstLabel + d * axis.labelStep));
    }
}

int CWndCurveTemplate::CurveForItem(int item)
{
    switch (item) {
    case 2004:
        return 0;
    case 2005:
    case 3001:
        return 1;
    case 3002:
        return 2;
    case 4001:
    case 4002:
    case 4003:
    case 4004:
    case 4005:
        // The five consecutive items map in order onto curves 3 to 7; e.g. 4003 gives 5.
        return 3 + item - 4001;
    default:
        return -1;
    }
}

void CWndCurveTemplate::FillSampleData()
{
    for (CDrawCurve &curve : m_curves)
        curve.Clear();
    int a = 2000;
    int b = 4500;
    // Drawn point by point in the order of the curves.
    for (int i = 0; i < kSamples; ++i) {
        // 100 steps of 864 s place the samples from 0 to 85536 s, spread over one day.
        const int x = static_cast<int>(i * 864.0);
        m_curves[0].InsertPoint(x, NextRandom() % 9);
        m_curves[1].InsertPoint(x, NextRandom() % 15 + 16);
        m_curves[2].InsertPoint(x, NextRandom() % 40 + 200);
        m_curves[3].InsertPoint(x, NextRandom() % 10);
        m_curves[4].InsertPoint(x, NextRandom() % 8000);
        m_curves[5].InsertPoint(x, NextRandom() % 40);
        // Curve 6 walks down from 4500 and curve 7 up from 2000, so after 100 samples curve 6 is
        // no lower than 600 and curve 7 no higher than 3900.
        b -= NextRandom() % 40;
        m_curves[6].InsertPoint(x, b);
        a += NextRandom() % 20;
        m_curves[7].InsertPoint(x, a);
    }
}

void CWndCurveTemplate::SetFilterDay(const SYSTEMTIME &st)
{
    m_nFilterYear = st.wYear;
    m_nFilterMonth = st.wMonth;
    m_nFilterDay = st.wDay;
}

void CWndCurveTemplate::GetFilterDay(int *year, int *month, int *day) const
{
    *year = m_nFilterYear;
    *month = m_nFilterMonth;
    *day = m_nFilterDay;
}

void CWndCurveTemplate::SetTemplates(const std::vector<EventEntry> &events)
{
    m_events = events;
    FillSampleData();
    // Before any record was opened the diagram shows the first event's day.
    if (!m_bRecordOpened && !m_events.empty())
        SetFilterDay(m_events.front().stTime);
    InvalidateCurve();
}

void CWndCurveTemplate::SelectCurve(int item)
{
    m_nItem = item;
    InvalidateCurve();
}

void CWndCurveTemplate::SetFileStart(const FileInfo &info)
{
    // From here on SetTemplates no longer moves the filter day to the first event.
    m_bRecordOpened = true;
    SetFilterDay(info.stStart);
    InvalidatePlot();
}

void CWndCurveTemplate::DrawData(QPainter &p, const RECT &plot, double start, double end)
{
    // Every curve is given the visible window before anything is drawn, whichever item is
    // selected.
    for (CDrawCurve &curve : m_curves)
        curve.SetXRange(start, end);
    if (ShowsEventDiagram(m_nItem)) {
        DrawEventDiagram(p, plot, start, end);
        return;
    }
    const int curve = CurveForItem(m_nItem);
    if (curve >= 0)
        m_curves[curve].Draw(p, plot.left, plot.top, plot.right, plot.bottom, start, end);
}

void CWndCurveTemplate::DrawEventDiagram(QPainter &p, const RECT &plot, double start, double end)
{
    const int l = plot.left, t = plot.top, r = plot.right, b = plot.bottom;
    if (r <= l || b <= t || start >= end)
        return;
    p.save();
    const QFont bold = CreateUiFont(12, 700);
    p.setFont(bold);
    int textHeight = 0;
    GetTextExtentWidth(p, QStringLiteral("ABC中文"), &textHeight);
    // Nine grid lines labelled 0 to 8 rise from the bottom a ninth of the height apart, so the top
    // one stays one step below the plot top; e.g. a height of 90 gives b, b-10 up to b-80.
    for (int m = 0; m <= 8; ++m) {
        const int y = b - m * (b - t) / 9;
        p.setPen(Qt::black);
        DrawTextLine(p, l - 40, y - textHeight / 2, l - 2, y - textHeight / 2 + textHeight,
                     QString::number(m), Qt::AlignRight | Qt::AlignVCenter);
        p.setPen(ColorFromRef(kCurveGridColour));
        p.drawLine(l, y, r, y);
    }
    p.restore();

    if (m_events.empty())
        return;
    const auto point = CreateImgObject(IMG_TYPE_BITMAP);
    // If the point picture cannot be loaded, no event is drawn.
    if (!point->LoadFile(CSetting::GetInstance()->GetSkinFolder() + "curve/round_point.png"))
        return;
    // Points spread around the middle by multiples of step, a twentieth of the height left after
    // one 22 px point: the first two events stay or go up, the rest go down, repeating every six;
    // e.g. event 7 sits one step down.
    const int step = (b - t - 22) / 20;
    for (size_t i = 0; i < m_events.size(); ++i) {
        const SYSTEMTIME &when = m_events[i].stTime;
        if (when.wYear != m_nFilterYear || when.wMonth != m_nFilterMonth ||
            when.wDay != m_nFilterDay)
            continue;
        const int s = CCurveRecordStart::SecondOfDay(when);
        if (s < start || s > end)
            continue;
        const int x = ValueToX(plot, s, start, end);
        const int offset = static_cast<int>(i % 6) * (i >= 2 ? 1 : -1) * step;
        const int bottom = (t + b) / 2 + offset;
        const RECT square{x, bottom - 22, x + 22, bottom};
        point->DrawRect(&p, &square);
    }
}
