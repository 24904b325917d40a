/*
 * Lays out the playback panel: the video cells, a vertical thumbnail strip with its toggle button,
 * the map frame and the curve panel, each sized and shown according to settings, and paints the
 * grey frames around them. OnInitDialog creates the children once. Layout places them again on
 * every resize and full-screen change, and whenever RefreshLayout finds the panel hidden or the
 * map or curve out of step with the settings. FillPicker fills the strip from the file list, up to
 * kMaxStripItems items, then posts the panel a message so the strip refreshes from the event loop.
 * Keys other than Escape are passed on to the owner's key receiver.
 */
#include "corvane/view/DlgPanelVideo.h"

#include "common/CommonFunc.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/engine/GMap.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/preview/WndPickerManager.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/view/PanelVideoOwner.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndFrame.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace
{
constexpr COLORREF kPanelGrey = RGB(230, 230, 230);
constexpr COLORREF kLineGrey = RGB(127, 127, 127);
// What the map keeps where the pictures take more than their share.
constexpr int kLeastMapWidth = 90;

CSetting *Settings()
{
    return CSetting::GetInstance();
}
} // namespace

CDlgPanelVideo::CDlgPanelVideo(QWidget *parent) : QWidget(parent)
{
    // The strip's open state is read here so it is known before OnInitDialog builds the strip.
    m_bShowPicker = Settings()->GetShowPicker() != 0;
}

CDlgPanelVideo::~CDlgPanelVideo() = default;

void CDlgPanelVideo::OnInitDialog()
{
    // This guard makes OnInitDialog run at most once; every other method that checks m_pVideo
    // treats null as not yet initialised.
    if (m_pVideo)
        return;
    m_pVideo = new CDlgVideo(this);
    m_pVideo->OnInitDialog();
    m_pVideo->show();

    m_pMapFrame = new CWndFrame(this);
    m_pMapFrame->setProperty("controlId", kMapFrameId);
    m_pMapFrame->show();

    m_pCurve = new CDlgCurve(this);
    m_pCurve->setObjectName(QStringLiteral("curvePanel"));
    m_pCurve->show();

    m_pPicker = new CWndPickerManager(this);
    m_pPicker->setProperty("controlId", kStripId);
    m_pPicker->SetTarget(parentWidget(), WM_PLAY_RECORD);
    m_pPicker->SetMainWindow(parentWidget());
    m_pPicker->SetVertical(TRUE);
    m_pPicker->SetSliderCursor(kSliderCursorId);
    m_pPicker->setVisible(m_bShowPicker);

    m_pStripButton = new CKvxVantorButton(this);
    m_pStripButton->setProperty("controlId", kStripButtonId);
    m_pStripButton->setFocusPolicy(Qt::NoFocus);
    connect(m_pStripButton, &QPushButton::clicked, this, &CDlgPanelVideo::OnStripButton);
    UpdateStripButtonImages();
    m_pStripButton->show();

    const QString placeholder = Settings()->GetSkinFolder() + "video_bk_small_ex.jpg";
    // Placeholder items numbered 1 to kPlaceholderItems all show the same skin picture until
    // FillPicker replaces them.
    m_pPicker->Clear(kPlaceholderItems);
    for (int i = 1; i <= kPlaceholderItems; ++i)
        m_pPicker->AddItem({placeholder, QString::number(i), 0, 0});
    m_pPicker->Refresh();

    if (Settings()->GetShowCurve() == 0)
        m_pCurve->hide();
    if (Settings()->GetShowMap() == 0)
        m_pMapFrame->hide();
    // The hide-picker setting hides both the strip and its button whatever m_bShowPicker says; the
    // toggle only matters when this setting is off.
    if (Settings()->GetHidePicker() == 1) {
        m_pPicker->hide();
        m_pStripButton->hide();
    }
    Layout();
}

void CDlgPanelVideo::UpdateStripButtonImages()
{
    if (!m_pStripButton)
        return;
    const QString folder = Settings()->GetSkinFolder() + "picker/";
    if (m_bShowPicker)
        m_pStripButton->SetImages(folder + "btn_show_picker_left.jpg",
                                  folder + "btn_show_picker_left_sel.jpg");
    else
        m_pStripButton->SetImages(folder + "btn_show_picker_right.jpg",
                                  folder + "btn_show_picker_right_sel.jpg");
}

void CDlgPanelVideo::FitMap()
{
    if (m_pOwner && m_pOwner->GetMap())
        m_pOwner->GetMap()->MoveWnd();
}

void CDlgPanelVideo::Layout()
{
    if (!m_pVideo)
        return;
    const int W = width();
    const int H = height();
    // In full screen the video takes the whole panel; SetFullScreen hides the other children, not
    // this method.
    if (m_bFullScreen) {
        m_pVideo->setGeometry(0, 0, W, H);
        return;
    }
    const bool showCurve = Settings()->GetShowCurve() == 1;
    const bool showMap = Settings()->GetShowMap() == 1;
    const bool hidePicker = Settings()->GetHidePicker() == 1;
    const bool stripShown = m_bShowPicker && !hidePicker;

    // A 5 px margin on every side; R and B are exclusive.
    const int L = 5, R = W - 5, T = 5, B = H - 5;
    // The curve takes 30% of the inner height at the bottom, with a 4 px gap above it. Example: H
    // 705 gives 695*0.3 = 208.
    const int d = showCurve ? static_cast<int>((B - T) * 0.3) : 0;
    m_pCurve->setVisible(showCurve);
    if (showCurve)
        m_pCurve->setGeometry(L, B - d + 4, R - L, d - 4);

    // A hidden strip has width 0, so the pictures and the map share its area.
    const int h = hidePicker ? 0 : kStripWidth;
    int m;
    if (showMap)
        // The pictures' share grows, the map's shrinks, where the control
        // bar under the pictures would not hold all of its buttons.
        m = std::min(std::max(static_cast<int>((R - L) * 0.6),
                              CDlgCtrlBar::NeededWidth(Settings()->GetShowAlarmType() != 0) + 8),
                     std::max(R - L - h - kLeastMapWidth, 0));
    else
        m = stripShown ? R - h - L : R - L;

    // right and bottom exclusive, as the rest of the layout
    m_rcStripArea = QRect(QPoint(L + m, T), QPoint(L + m + h - 1, B - d - 1));
    const int areaLeft = L + m, areaRight = L + m + h, areaTop = T, areaBottom = B - d;
    // The picker is inset 20 px on the left, which leaves room for the toggle button at
    // areaLeft+1, and 8 px on the right.
    m_pPicker->setGeometry(areaLeft + 20, T + 3, h - 28, (B - d) - (T + 3) - 3);
    m_pPicker->setVisible(stripShown);
    m_pVideo->setGeometry(L, T, m, (B - d) - T);

    m_pMapFrame->setVisible(showMap);
    // The map starts after an open strip, or 7 px into a closed strip's area, plus a 5 px gap.
    // OnStripButton repeats these offsets (areaRight+5, areaLeft+12), so the two methods must
    // change together.
    const int x0 = stripShown ? areaRight : areaLeft + 7;
    m_pMapFrame->setGeometry(x0 + 5, T, R - x0 - 5, (B - d) - T);
    // The map is told to move each time its frame has changed.
    FitMap();

    m_pStripButton->setVisible(!hidePicker);
    // The 9x8 toggle button is centred vertically on the strip area.
    m_pStripButton->setGeometry(areaLeft + 1, (areaTop + areaBottom) / 2 - 4, 9, 8);
    update();
}

void CDlgPanelVideo::RefreshLayout()
{
    if (!m_pVideo)
        return;
    // The layout is skipped only when the panel is visible and the map and curve visibility
    // already match the settings.
    const bool mapMatches = m_pMapFrame->isHidden() == (Settings()->GetShowMap() != 1);
    const bool curveMatches = m_pCurve->isHidden() == (Settings()->GetShowCurve() != 1);
    if (isVisible() && mapMatches && curveMatches)
        return;
    Layout();
}

void CDlgPanelVideo::OnStripButton()
{
    if (!m_pVideo)
        return;
    m_bShowPicker = !m_bShowPicker;
    Settings()->SetShowPicker(m_bShowPicker ? 1 : 0);
    UpdateStripButtonImages();
    m_pPicker->setVisible(m_bShowPicker);
    // Without the map the pictures' width depends on the strip, so a full layout is needed. With
    // the map only its left edge moves and the pictures keep their width.
    if (Settings()->GetShowMap() == 0) {
        Layout();
        return;
    }
    const int areaLeft = m_rcStripArea.left();
    const int areaRight = m_rcStripArea.right() + 1;
    QRect map = m_pMapFrame->geometry();
    map.setLeft(m_bShowPicker ? areaRight + 5 : areaLeft + 12);
    m_pMapFrame->setGeometry(map);
    FitMap();
    update(m_rcStripArea);
}

void CDlgPanelVideo::SetFullScreen(bool on)
{
    // Only children the settings allow are touched, so leaving full screen brings back exactly
    // those; the strip returns only if it was open.
    if (m_pVideo)
        m_pVideo->SetFullScreen(on);
    if (m_pVideo) {
        const bool show = !on;
        if (Settings()->GetShowMap() == 1)
            m_pMapFrame->setVisible(show);
        if (Settings()->GetHidePicker() == 0 && m_bShowPicker)
            m_pPicker->setVisible(show);
        if (Settings()->GetHidePicker() == 0)
            m_pStripButton->setVisible(show);
        if (Settings()->GetShowCurve() == 1)
            m_pCurve->setVisible(show);
    }
    // The flag is set after the children change, so that Layout either gives the video the whole
    // panel or restores the normal layout.
    m_bFullScreen = on;
    Layout();
}

void CDlgPanelVideo::ClearPicker()
{
    if (m_pPicker) {
        m_pPicker->Clear(0);
        m_pPicker->Refresh();
    }
}

void CDlgPanelVideo::FillPicker()
{
    if (!m_pPicker || !m_pFileList || m_pFileList->empty())
        return;
    // Each item carries its index i, so a pick maps back to the same position in the file list.
    const int n = std::min(static_cast<int>(m_pFileList->size()), kMaxStripItems);
    m_pPicker->Clear(n);
    for (int i = 0; i < n; ++i) {
        const FileGroupEx &record = (*m_pFileList)[static_cast<size_t>(i)];
        const SYSTEMTIME &start = record.group.stStart;
        const QString caption =
            QString::asprintf("%02d:%02d:%02d", start.wHour, start.wMinute, start.wSecond);
        // The thumbnail path is a fixed buffer of REELFMT_PATH_LEN characters, converted from the
        // library's text.
        m_pPicker->AddItem({FromLibraryText(record.szThumbPath, REELFMT_PATH_LEN), caption, i, 0});
    }
    // A recording that began before the strip was filled (a start file, say)
    // keeps its item selected.
    if (m_pVideo && m_pVideo->GetCurrentIndex() < n)
        m_pPicker->Select(m_pVideo->GetCurrentIndex());
    // The refresh is posted rather than done here, so it runs from the event loop after this call
    // returns; event() handles it.
    PostWndMessage(this, WM_PICKER_FILLED, 0, 0);
}

bool CDlgPanelVideo::event(QEvent *event)
{
    if (GetWndMessage(event) == WM_PICKER_FILLED) {
        if (m_pPicker)
            m_pPicker->Refresh();
        update();
        return true;
    }
    return QWidget::event(event);
}

void CDlgPanelVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CDlgPanelVideo::keyPressEvent(QKeyEvent *event)
{
    // The key is accepted in every case, so it never reaches the parent.
    event->accept();
    if (event->key() == Qt::Key_Escape) {
        // Escape acts only in full screen; otherwise it is swallowed.
        if (m_bFullScreen) {
            SetFullScreen(false);
            if (m_pOwner)
                m_pOwner->OnEscape();
        }
        return;
    }
    // A copy is posted because postEvent takes ownership of a heap event, while Qt frees the
    // original after this handler.
    if (m_pOwner && m_pOwner->GetKeyReceiver())
        QCoreApplication::postEvent(m_pOwner->GetKeyReceiver(),
                                    new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                  event->text(), event->isAutoRepeat(),
                                                  static_cast<ushort>(event->count())));
}

void CDlgPanelVideo::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    // A zero-sized panel paints nothing.
    if (w <= 0 || h <= 0)
        return;
    TraceDebug("CDlgPanelVideo::OnPaint()\n");
    QPainter p(this);
    FillSolidRect(p, 0, 0, w, h, kPanelGrey);
    // These arcs round off the two bottom corners.
    DrawArc(p, kLineGrey, 4, h - 4, 5, 180.0f, 90.0f);
    DrawArc(p, kLineGrey, w - 3, h - 6, 5, 270.0f, 90.0f);

    if (!m_bFullScreen && m_rcStripArea.width() > 0) {
        const QRect &a = m_rcStripArea;
        const int right = a.right() + 1, bottom = a.bottom() + 1;
        if (m_bShowPicker) {
            // FillSolidRect takes exclusive right and bottom coordinates here, as in the
            // full-panel fill above.
            FillSolidRect(p, a.left(), a.top(), right, bottom, RGB(242, 242, 242));
            DrawRoundRectFrame(p, a.left(), a.top(), right, bottom, 8, 8, kLineGrey);
            DrawCornerMarks(p, a.left(), a.top(), right, bottom, kPanelGrey, true, true, true,
                            true);
        } else {
            FillSolidRect(p, a.left(), a.top(), right, bottom, kPanelGrey);
        }
    }

    QRect fileTab, videoTab;
    if (m_pOwner && m_pOwner->GetTabRects(&fileTab, &videoTab)) {
        // The tab rectangles arrive in global coordinates; only their top-left corners are mapped,
        // and their sizes are kept.
        fileTab.moveTopLeft(mapFromGlobal(fileTab.topLeft()));
        videoTab.moveTopLeft(mapFromGlobal(videoTab.topLeft()));
        // A 2 px line runs along the top except under the video tab, so that tab looks joined to
        // the panel.
        FillSolidRect(p, 0, 1, videoTab.left(), 2, kLineGrey);
        FillSolidRect(p, videoTab.right() + 1, 1, w, 2, kLineGrey);
        const int y = fileTab.bottom();
        // The file tab's bottom line is drawn only when it lies inside the panel.
        if (y >= 0 && y < h) {
            FillSolidRect(p, fileTab.left(), y, fileTab.right() + 1, y + 1, RGB(183, 183, 183));
            FillSolidRect(p, fileTab.left(), y, fileTab.left() + 1, y + 1, kLineGrey);
            FillSolidRect(p, fileTab.right(), y, fileTab.right() + 1, y + 1, kLineGrey);
        }
    }
}
