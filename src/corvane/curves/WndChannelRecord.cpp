/*
 * Fills an all-files row and up to sixteen channel rows with coloured bars on the day axis, and
 * draws them below the base window's time scale. SpansOf turns a list into compact RecordSpan
 * values. LoadSpans stores the date under m_dateLock, adds each span to the all-files row and to
 * every channel it names, then posts the needed row count. The UI thread's event handler relabels
 * the rows, sizes the row bar and repaints. The plot's height decides how many rows show, and
 * m_nFirstRow picks which channel rows are drawn below the all-files row.
 */
#include "corvane/curves/WndChannelRecord.h"

#include "common/CommonFunc.h"
#include "corvane/curves/CurveRecordStart.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndPickerSlider.h"
#include "uiskin/PostEvent.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <memory>

namespace
{
// Points at the window built last; the destructor clears it only while it still points at that
// window, so a newer window's entry survives.
std::atomic<CWndChannelRecord *> g_instance{nullptr};

// The row count a finished load asks for, posted to the window.
class CRowsLoadedEvent : public QEvent
{
public:
    static QEvent::Type Type()
    {
        // The type number is registered once, on first use, and the sender and the handler share
        // it.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit CRowsLoadedEvent(int rows) : QEvent(Type()), m_nRows(rows) {}
    int Rows() const { return m_nRows; }

private:
    int m_nRows;
};
} // namespace

CWndChannelRecord::CWndChannelRecord(QWidget *parent) : CWndCurveBase(parent)
{
    GetLocalTime(&m_stDate);
    const double day = CDrawTimeScale::kDaySeconds;
    // All rows start on the whole day; SetTimeRange narrows them later.
    m_allFiles.SetRange(0, day);
    m_allFiles.SetLabel(CLanguage::GetInstance()->GetString(11160));
    for (int i = 0; i < kChannels; ++i) {
        m_rows[i].SetRange(0, day);
        // Only the first kRowsShown channel rows get a bare number until SetRowCount relabels them
        // with the prefix.
        if (i < kRowsShown)
            m_rows[i].SetLabel(QString::number(i + 1));
    }
    // Language index 2 gets a wider left margin for the row labels.
    SetLeftMargin(CSetting::GetInstance()->GetLanguageIndex() == 2 ? 80 : 50);
    g_instance = this;
}

CWndChannelRecord::~CWndChannelRecord()
{
    CWndChannelRecord *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

CWndChannelRecord *CWndChannelRecord::GetInstance()
{
    return g_instance;
}

std::vector<FileGroupEx> CWndChannelRecord::CopyFileList() const
{
    // Returns a copy of the list if one was set, else an empty list.
    return m_pList ? *m_pList : std::vector<FileGroupEx>();
}

SYSTEMTIME CWndChannelRecord::GetRowsDate()
{
    CAutoLock lock(&m_dateLock);
    return m_stDate;
}

void CWndChannelRecord::AddSpan(CDrawColorCell &row, const SYSTEMTIME &start, int seconds,
                                BOOL noAlarm)
{
    const int s = CCurveRecordStart::SecondOfDay(start);
    // The cell runs from the start's second of the day for seconds seconds, coloured by its alarm
    // state.
    row.AddCell(s, s + seconds, noAlarm ? kNormalColour : kAlarmColour);
}

void CWndChannelRecord::AddChannelSpan(int channel, const SYSTEMTIME &start, int seconds,
                                       BOOL noAlarm)
{
    if (channel < 0 || channel >= kChannels)
        return;
    AddSpan(m_rows[channel], start, seconds, noAlarm);
}

void CWndChannelRecord::AddAllFilesSpan(const SYSTEMTIME &start, int seconds, BOOL noAlarm)
{
    AddSpan(m_allFiles, start, seconds, noAlarm);
}

std::vector<CWndChannelRecord::RecordSpan>
CWndChannelRecord::SpansOf(const std::vector<FileGroupEx> &list)
{
    std::vector<RecordSpan> spans;
    spans.reserve(list.size());
    for (const FileGroupEx &record : list) {
        const FileGroup &group = record.group;
        RecordSpan span{};
        span.stStart = group.stStart;
        // Integer division truncates: 1999 becomes 1.
        span.nSeconds = group.nDuration / 1000;
        span.bNoAlarm = group.nAlarm == 0;
        // Clamping keeps copy_n inside both channel arrays; a negative count copies nothing.
        span.nCount = std::clamp(group.nCount, 0, kChannels);
        std::copy_n(group.nChannel, span.nCount, span.nChannel.begin());
        spans.push_back(span);
    }
    return spans;
}

void CWndChannelRecord::LoadSpans(const std::vector<RecordSpan> &spans)
{
    if (spans.empty())
        return;
    {
        CAutoLock lock(&m_dateLock);
        // The first span's start sets the date of every row; later spans are drawn on the same
        // axis whatever their day.
        m_stDate = spans.front().stStart;
    }
    for (const RecordSpan &span : spans) {
        AddAllFilesSpan(span.stStart, span.nSeconds, span.bNoAlarm);
        for (int c = 0; c < span.nCount; ++c)
            AddChannelSpan(span.nChannel[static_cast<size_t>(c)], span.stStart, span.nSeconds,
                           span.bNoAlarm);
    }
    // Labels, row bar and repaint belong to the UI thread.
    PostEvent(this, std::make_unique<CRowsLoadedEvent>(CountRowsWithSpans()));
}

int CWndChannelRecord::CountRowsWithSpans()
{
    // Finds the highest channel holding a span: with spans only in channel 9 the result is 10, and
    // with none it is 4.
    int highest = -1;
    for (int i = 0; i < kChannels; ++i)
        if (!m_rows[i].IsEmpty())
            highest = i;
    return std::clamp(highest + 1, kRowsShown, kChannels);
}

bool CWndChannelRecord::event(QEvent *event)
{
    if (event->type() == CRowsLoadedEvent::Type()) {
        const int rows = static_cast<CRowsLoadedEvent *>(event)->Rows();
        // The first event always labels the rows, even when the count equals the default of 8.
        if (rows != m_nRowCount || !m_bRowsSet)
            SetRowCount(rows);
        InvalidateCurve();
        return true;
    }
    return CWndCurveBase::event(event);
}

void CWndChannelRecord::Clear()
{
    for (CDrawColorCell &row : m_rows)
        row.Clear();
    m_allFiles.Clear();
    InvalidatePlot();
}

void CWndChannelRecord::SetRowCount(int count)
{
    if (count <= 0)
        return;
    count = std::min(count, kChannels);
    m_nRowCount = count;
    m_bRowsSet = true;
    const QString prefix = CLanguage::GetInstance()->GetString(10004);
    // Only rows below count are relabelled; higher rows keep their old labels but are not drawn.
    for (int i = 0; i < count; ++i)
        m_rows[i].SetLabel(prefix + QString::number(i + 1));
    // Longer labels may need the plot's room above the scale.
    RecalcLayout();
    UpdateRowsShown();
    UpdateRowBar();
}

void CWndChannelRecord::UpdateRowBar()
{
    // A first row left over from more rows would show nothing.
    m_nFirstRow = std::clamp(m_nFirstRow, 0, std::max(m_nRowCount - m_nRowsShown, 0));
    // The thumb is the shown fraction: 4 of 8 rows gives 0.5.
    GetRowBar()->SetThumbRatio(static_cast<double>(m_nRowsShown) / m_nRowCount);
    GetRowBar()->SetRange(0, m_nRowCount);
    // The bar appears only when the rows outnumber those shown; ShowVerticalBar recomputes the
    // layout when that changes.
    ShowVerticalBar(m_nRowCount > m_nRowsShown);
    InvalidateCurve();
}

int CWndChannelRecord::LeastRowHeight() const
{
    // All rows share one height, so the tallest need among the all-files row and the counted rows
    // decides it.
    int least = m_allFiles.LeastRowHeight();
    for (int i = 0; i < m_nRowCount; ++i)
        least = std::max(least, m_rows[i].LeastRowHeight());
    return least;
}

int CWndChannelRecord::GetNeededPlotHeight() const
{
    // kRowsShown channel rows plus the all-files row.
    return (kRowsShown + 1) * LeastRowHeight();
}

void CWndChannelRecord::resizeEvent(QResizeEvent *event)
{
    CWndCurveBase::resizeEvent(event);
    // The row bar is updated only once the rows are labelled, since before that m_nRowCount holds
    // the default.
    if (UpdateRowsShown() && m_bRowsSet)
        UpdateRowBar();
}

bool CWndChannelRecord::UpdateRowsShown()
{
    const RECT &plot = GetAreas().plot;
    // One band is kept for the all-files row: a 150-pixel plot with 25-pixel rows gives 5, capped
    // at 4.
    const int rows = (plot.bottom - plot.top) / LeastRowHeight() - 1;
    const int shown = std::clamp(rows, 1, kRowsShown);
    if (shown == m_nRowsShown)
        return false;
    m_nRowsShown = shown;
    InvalidateCurve();
    return true;
}

void CWndChannelRecord::SetFirstRow(int row)
{
    // Pulls the first row back so that a full page shows: with 8 rows and 4 shown, row 6 becomes
    // 4.
    if (row + m_nRowsShown > m_nRowCount)
        row = m_nRowCount - m_nRowsShown;
    // With fewer rows than are shown the result is negative, and m_nFirstRow stays as it was.
    if (row < 0 || row >= m_nRowCount)
        return;
    m_nFirstRow = row;
    InvalidateCurve();
}

void CWndChannelRecord::ScrollToRow(int row)
{
    const int maximum = GetRowBar()->GetRangeMax();
    // Near the bar's end the row is set to the maximum, which SetFirstRow then pulls back to the
    // last full page.
    if (row + m_nRowsShown - 1 >= maximum)
        row = maximum;
    SetFirstRow(row);
}

void CWndChannelRecord::SetTimeRange(double start, double end)
{
    m_allFiles.SetRange(start, end);
    for (CDrawColorCell &row : m_rows)
        row.SetRange(start, end);
    InvalidatePlot();
}

void CWndChannelRecord::DrawData(QPainter &p, const RECT &plot, double start, double end)
{
    const int l = plot.left, t = plot.top, r = plot.right;
    // The channel rows shown and the all-files row.
    const double h = (plot.bottom - t) / static_cast<double>(m_nRowsShown + 1);
    const int allBottom = static_cast<int>(t + h);
    FillSolidRect(p, l, t, r, allBottom, RGB(221, 228, 234));
    m_allFiles.Draw(p, l, t, r, allBottom, start, end);
    // Drawing stops at the last existing row when fewer remain than there are bands.
    const int last = std::min(m_nFirstRow + m_nRowsShown, m_nRowCount) - 1;
    for (int row = m_nFirstRow, i = 1; row <= last; ++row, ++i) {
        const int top = static_cast<int>(t + i * h);
        const int bottom = static_cast<int>(t + (i + 1) * h);
        // The shade alternates with the channel index, not with the band.
        FillSolidRect(p, l, top, r, bottom, row % 2 ? RGB(227, 227, 227) : RGB(250, 250, 250));
        m_rows[row].Draw(p, l, top, r, bottom, start, end);
    }
}

QString CWndChannelRecord::GetTimeText(double second, QPoint)
{
    const SYSTEMTIME midnight = CCurveRecordStart::Midnight(GetRowsDate());
    // The second is rounded to the nearest whole second and added to the midnight of the rows'
    // date.
    return FormatDateTime(AddSecondsToSystemTime(midnight, static_cast<INT64>(second + 0.5)));
}

void CWndChannelRecord::DrawBackground(QPainter &p, const RECT &client)
{
    CWndCurveBase::DrawBackground(p, client);
    DrawRoundRectFrame(p, client.left, client.top, client.right, client.bottom, 7, 7,
                       RGB(127, 127, 127));
}

void CWndChannelRecord::OnDblClkTime(double second, QPoint)
{
    if (m_allFiles.IsEmpty())
        return;
    // The midnight of the rows' date as a 64-bit time; a negative result sends nothing.
    const INT64 day = SystemTimeToTime64(CCurveRecordStart::Midnight(GetRowsDate()), true);
    if (day < 0)
        return;
    // The whole 64-bit time: 32 bits would break every date from 2038 on.
    PostWndMessage(m_playTarget, WM_PLAY_AT_TIME, kPlayAtTimeTag,
                   static_cast<LPARAM>(day + static_cast<INT64>(second)));
}
