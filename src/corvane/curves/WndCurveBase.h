// The base of every curve window: a one-day time axis with eight zoom steps
// over a plot area, a time cursor the user drags over the data, a picture
// time slider under the plot (its position is the end of the visible window)
// and an optional vertical row bar at the right. Derived windows draw their
// data into the plot area and hear of the visible window.
//
// The background, axis and data are painted into one off-screen pixmap that
// is rebuilt only when they change; the cursor, its time text and the zoom
// box are laid over it, so a cursor move repaints only its old and new areas.
#pragma once

#include "corvane/curves/DrawTimeScale.h"
#include "platform/wintypes.h"
#include "uiskin/ImgBase.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

class CWndPickerSlider;
class CWndSliderEx;

class CWndCurveBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTimeSliderId = 2012;
    static constexpr int kRowBarId = 2013;
    static constexpr int kZoomBoxTimerId = 1234;
    static constexpr int kZoomBoxMs = 500;

    // The areas of the last layout.
    struct Areas {
        RECT data, labelStrip, scaleStrip, header, plot, zoomBox, sliderStrip;
    };

    explicit CWndCurveBase(QWidget *parent = nullptr);
    ~CWndCurveBase() override;

    void SetVisibleRange(double start, double end);
    void ShowVerticalBar(BOOL show);
    BOOL IsVerticalBarShown() const { return m_bRowBarShown; }
    // Taken by the areas at the next layout.
    void SetLeftMargin(int pixels);
    int GetLeftMargin() const { return m_nLeftMargin; }
    void UpdateTimeText();
    // The plot area and 10 px below it.
    void InvalidatePlot();
    // Everything but the slider strip.
    void InvalidateCurve();

    CDrawTimeScale &GetTimeScale() { return m_scale; }
    const CDrawTimeScale &GetTimeScale() const { return m_scale; }
    CWndSliderEx *GetTimeSlider() const { return m_timeSlider; }
    CWndPickerSlider *GetRowBar() const { return m_rowBar; }
    const Areas &GetAreas() const { return m_areas; }
    const RECT &GetCursorArea() const { return m_rcCursor; }
    const RECT &GetLabelArea() const { return m_rcLabel; }
    int GetCursorX() const { return m_nCursorX; }
    const QString &GetShownTimeText() const { return m_strTimeText; }
    BOOL IsZoomBoxShown() const { return m_bZoomBoxShown; }

protected:
    virtual void DrawData(QPainter &p, const RECT &plot, double start, double end);
    virtual void SetTimeRange(double start, double end);
    virtual QString GetTimeText(double second, QPoint point);
    virtual void DrawBackground(QPainter &p, const RECT &client);
    virtual void OnDblClkTime(double second, QPoint point);
    virtual void ScrollToRow(int row);
    // The plot height the window's data needs to be read. A window too low
    // for it gives up the strip above the scale: the cursor's time text is
    // then laid over the scale's labels.
    virtual int GetNeededPlotHeight() const { return 0; }

    // A content area changed: the off-screen picture is redrawn at the next
    // paint and the rectangle repainted.
    void InvalidateContent(const RECT &rect);
    void OnZoomBoxTimer();
    QTimer &GetZoomBoxTimer() { return m_zoomBoxTimer; }

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // The areas anew, after what they depend on has changed.
    void RecalcLayout();

private:
    void MoveCursor(int x);
    void SyncCursor();
    void Zoom(bool in);
    void OnTimeSlider(int pos);
    void PointCursor(QPoint point);
    void RebuildContent();
    void DrawOverlay(QPainter &p);
    void SetSliderToWindow();

    CDrawTimeScale m_scale;
    CWndSliderEx *m_timeSlider = nullptr; // children, owned by Qt
    CWndPickerSlider *m_rowBar = nullptr;
    int m_nCursorX = 0;
    bool m_bCursorPlaced = false; // the user has put the cursor into the data
    BOOL m_bDragging = FALSE;
    Areas m_areas{};
    RECT m_rcCursor{};
    RECT m_rcLabel{};
    int m_nTextHeight = 14;
    bool m_bTextOverScale = false; // no strip of its own for the time text
    BOOL m_bZoomBoxShown = FALSE;
    std::unique_ptr<CImgBase> m_cursorPicture;
    QString m_strTimeText;
    BOOL m_bRowBarShown = FALSE;
    int m_nLeftMargin = 50;
    QTimer m_zoomBoxTimer;
    QPixmap m_content; // background, axis and data
    bool m_bContentDirty = true;
};
