// The thumbnail strip of the video panel with a slider along it: keeps the
// two in step and turns the strip's notifications into the program's
// actions (page the preview, play a record).
#pragma once

#include "corvane/preview/WndPicker.h"

#include <QPointer>
#include <QWidget>

class CDlgPreview;
class CWndPickerSlider;

class CWndPickerManager : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSliderId = 601;
    static constexpr int kStripId = 602;

    explicit CWndPickerManager(QWidget *parent = nullptr);

    void AddItem(const PickerItem &item) { m_pStrip->AddItem(item); }
    // Before a new list of items of that count.
    void Clear(int comingCount);
    // After the items were added: slider range, rendering, slider shown or not.
    void Refresh();
    // Selects item n (the playback view starts record n).
    void Select(int n);
    // Activation posts message to window with the item's data words.
    void SetTarget(QObject *window, UINT message);
    void SetVertical(BOOL vertical);
    void SetSliderCursor(int cursorId);
    // The preview that pages along with the selection.
    void SetPreview(CDlgPreview *preview);
    // Receiver of the strip's record menu request.
    void SetMainWindow(QObject *mainWindow) { m_pStrip->SetMainWindow(mainWindow); }

    CWndPicker *GetStrip() const { return m_pStrip; }
    CWndPickerSlider *GetSlider() const { return m_pSlider; }
    BOOL IsSliderShown() const { return m_bSliderShown; }
    int GetVisibleCount() const { return m_nVisibleCount; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RecalcLayout();
    void UpdateSliderRange();
    // True when the layout changed (and the strip was rendered anew).
    bool ShowSlider(BOOL show);
    void OnSliderPos(int pos);

    CWndPicker *m_pStrip = nullptr; // children, owned by Qt
    CWndPickerSlider *m_pSlider = nullptr;
    BOOL m_bSliderShown = TRUE;
    BOOL m_bVertical = FALSE;
    QPointer<QObject> m_pTarget;
    UINT m_uTargetMessage = 0;
    QPointer<CDlgPreview> m_pPreview;
    int m_nVisibleCount = 0;
};
