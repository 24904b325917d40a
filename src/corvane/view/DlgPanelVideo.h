// The video panel of the main window: the playback view top left, the
// thumbnail strip in a narrow column to its right, the map frame top right
// and the curve panel along the bottom. It follows the settings that show or
// hide map, curves and strip, switches to full screen and fills the strip
// from the main window's record list.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QRect>
#include <QWidget>
#include <vector>

class CDlgVideo;
class CKvxVantorButton;
class CDlgCurve;
class CWndFrame;
class CWndPickerManager;
class IPanelVideoOwner;

class CDlgPanelVideo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMapFrameId = 403;
    static constexpr int kStripId = 404;
    static constexpr int kStripButtonId = 406;
    static constexpr int kStripWidth = 120;
    static constexpr int kMaxStripItems = 200;
    static constexpr int kPlaceholderItems = 30;
    static constexpr int kSliderCursorId = 164; // the strip slider's closed hand

    explicit CDlgPanelVideo(QWidget *parent = nullptr);
    ~CDlgPanelVideo() override;

    void SetOwner(IPanelVideoOwner *owner) { m_pOwner = owner; }
    // Creates the children; call once.
    void OnInitDialog();

    void SetFileList(const std::vector<FileGroupEx> *list) { m_pFileList = list; }
    void FillPicker();
    void ClearPicker();
    void SetFullScreen(bool on);
    bool IsFullScreen() const { return m_bFullScreen; }
    void RefreshLayout();
    // The recording's duration in milliseconds (kept for the curves).
    void SetDuration(int ms) { m_nDuration = ms; }
    int GetDuration() const { return m_nDuration; }
    void SetCurrentDate(const SYSTEMTIME &date) { m_stDate = date; }

    CDlgVideo *GetVideo() const { return m_pVideo; }
    CWndFrame *GetMapFrame() const { return m_pMapFrame; }
    CWndPickerManager *GetPicker() const { return m_pPicker; }
    CDlgCurve *GetCurvePanel() const { return m_pCurve; }
    CKvxVantorButton *GetStripButton() const { return m_pStripButton; }
    bool IsStripShown() const { return m_bShowPicker; }
    QRect GetStripArea() const { return m_rcStripArea; }

    // The strip button's command: shows or hides the strip.
    void OnStripButton();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Layout();
    void UpdateStripButtonImages();
    void FitMap();

    IPanelVideoOwner *m_pOwner = nullptr;
    CDlgVideo *m_pVideo = nullptr; // children, owned by Qt
    CDlgCurve *m_pCurve = nullptr;
    CWndFrame *m_pMapFrame = nullptr;
    CWndPickerManager *m_pPicker = nullptr; // the thumbnail strip
    CKvxVantorButton *m_pStripButton = nullptr;
    bool m_bFullScreen = false;
    QRect m_rcStripArea;
    const std::vector<FileGroupEx> *m_pFileList = nullptr; // the main window's list
    bool m_bShowPicker = true;
    int m_nDuration = 0;
    SYSTEMTIME m_stDate{};
};
