// The main window: children, layout, painting, keys and closing.
#include "corvane/app/RoadlensDlg.h"

#include "common/LogWriter.h"
#include "common/MutexLock.h"
#include "corvane/app/DlgTop.h"
#include "corvane/app/MountWatcher.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/WindowShape.h"
#include "corvane/preview/RecordCommands.h"
#include "corvane/search/DlgPanelFile.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/settings/ConfigDlg.h"
#include "corvane/tools/DlgVideoToolsView.h"
#include "corvane/tools/PlaybackTools.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/DlgLoading.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "platform/trace.h"
#include "uiskin/WndChildBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace
{
CRoadlensDlg *g_mainDlg = nullptr;
// The restored window: the template's 653 x 437 dialog units in its
// 8-point dialog font (6 x 13 pixel base units).
constexpr int kNormalWidth = 980;
constexpr int kNormalHeight = 710;
// The least size at which every control of both tabs shows (the Video
// tab's control bar sets the width); smaller windows cut them.
constexpr int kLeastWidth = 800;
constexpr int kLeastHeight = 500;
} // namespace

CRoadlensDlg *CRoadlensDlg::GetMainDlg()
{
    return g_mainDlg;
}

CRoadlensDlg::CRoadlensDlg(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Corvane"));
    setMinimumSize(kLeastWidth, kLeastHeight);
    // paintEvent fills the whole window: no background fill under it, which
    // at a desktop's size is a screenful of pixels on every repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    g_mainDlg = this;
    const CSetting *settings = CSetting::GetInstance();
    for (int i = 0; i < kEventTypes; ++i)
        m_checkStates[static_cast<size_t>(i)] = settings->GetCheckState(i + 1);
    for (int i = 1; i <= 8; ++i)
        m_eventNames << QStringLiteral("I/O_%1").arg(i);
    for (int id : {10024, 10025, 10026, 10038})
        m_eventNames << LangText(id);
    m_imgVideoBk = LoadBitmapFile(settings->GetSkinFolder() + "video_bk.jpg");
    m_pSearch = std::make_unique<CRecordSearch>(this);
    m_mapTimer.setInterval(kMapTimerMs);
    connect(&m_mapTimer, &QTimer::timeout, this, [this] { OnMapTimer(); });
}

CRoadlensDlg::~CRoadlensDlg()
{
    OnDestroy();
    if (g_mainDlg == this)
        g_mainDlg = nullptr;
}

void CRoadlensDlg::OnInitDialog()
{
    if (m_pTop)
        return;
    const QIcon icon(CSetting::GetInstance()->GetLogoPath());
    if (!icon.isNull())
        setWindowIcon(icon);
    // The start file plays soon: its sound check runs beside the window's making.
    const bool startFile = !CSetting::GetInstance()->GetStartFile().isEmpty();
    // A start folder's search needs no more of the window than the file
    // panel's filter: it runs while the rest is made. Any other start item
    // (a file, a path that does not exist) may answer at once with a message
    // and a cleared control bar, which need the whole window.
    const bool startFolder = !CSetting::GetInstance()->GetStartFolder().isEmpty();
    if (startFile)
        CDlgVideo::StartSoundCheck();
    CreateFilePanel();
    // The File tab comes up first, then what the start item found. A start
    // file plays on the Video tab: that tab comes up at once, as laying out
    // and painting the File tab first would only hold its first pictures up.
    const int firstTab = startFile ? CDlgTop::kVideoTab : CDlgTop::kFileTab;
    QMetaObject::invokeMethod(
        this, [this, firstTab] { m_pTop->OnCommand(firstTab); }, Qt::QueuedConnection);
    if (startFolder)
        OpenStartItem();
    CreateChildren();
    TraceStartupStep("main window children created");

    ShowMaximizedOnScreen();
    TraceStartupStep("main window shown");
    if (!startFolder)
        OpenStartItem();
    else if (m_pSearch->IsBusy())
        ShowLoading(); // the search began before there was a window to show it in
    // A start file that never shows its pictures (it cannot be read, its
    // search fails) does not keep the map away.
    QTimer::singleShot(startFile ? kDeferredPartsLimitMs : 0, this,
                       [this] { StartDeferredParts(); });
    setAcceptDrops(true);
    FillDefaultEventNames();

    m_pMountWatcher = std::make_unique<CMountWatcher>();
    connect(m_pMountWatcher.get(), &CMountWatcher::mountsChanged, this,
            [this] { OnMountsChanged(); });
}

void CRoadlensDlg::CreateFilePanel()
{
    m_pPanelFile = new CDlgPanelFile(this);
    m_pPanelFile->setObjectName(QStringLiteral("filePanel"));
    m_pPanelFile->SetMainWindow(this);
    m_pPanelFile->CreateChildren();
    connect(m_pPanelFile, &CDlgPanelFile::openFolderRequested, this, [this] { OnFileOpen(); });
    m_pPanelFile->hide();
}

void CRoadlensDlg::CreateChildren()
{
    m_pPanelVideo = new CDlgPanelVideo(this);
    m_pPanelVideo->setObjectName(QStringLiteral("videoPanel"));
    m_pPanelVideo->SetOwner(this);
    m_pPanelVideo->OnInitDialog();
    m_pPanelVideo->GetVideo()->SetHost(this);
    CreateTools();
    m_pPanelVideo->show();
    CreateRecordViews();

    m_pTop = new CDlgTop(this);
    m_pTop->SetSettingsRunner([this] { return ShowSystemSettings(); });
    m_pTop->SetWindowSizing([this] { ShowMaximizedOnScreen(); }, [this] { ShowRestored(); });
    m_pTop->OnInitDialog();
    m_pTop->show();
    m_pPanelFile->SetFileTab(m_pTop->GetButton(CDlgTop::kFileTab));

    m_pLoading = new CDlgLoading(this);
    m_pLoading->hide();
    CreateCurveParts();
}

void CRoadlensDlg::FillDefaultEventNames()
{
    for (int i = 0; i < m_eventNames.size(); ++i)
        if (m_eventNames[i].isEmpty())
            m_eventNames[i] = QStringLiteral("IO_%1").arg(i);
}

QRect CRoadlensDlg::GetNormalGeometry() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, kNormalWidth, kNormalHeight);
    const QRect area = screen->availableGeometry();
    QRect normal(0, 0, std::min(kNormalWidth, area.width()),
                 std::min(kNormalHeight, area.height()));
    normal.moveCenter(area.center());
    return normal;
}

bool CRoadlensDlg::IsMaximizedOnScreen() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen && width() >= screen->availableGeometry().width();
}

void CRoadlensDlg::ShowMaximizedOnScreen()
{
    // Without a window manager a maximise request changes nothing: take the
    // size of the screen's work area anyway.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    m_bMaximized = 1;
}

void CRoadlensDlg::ShowRestored()
{
    showNormal();
    setGeometry(GetNormalGeometry());
}

bool CRoadlensDlg::IsVideoPanelVisible() const
{
    return m_pPanelVideo && m_pPanelVideo->isVisible();
}

QObject *CRoadlensDlg::GetPlaybackView()
{
    return m_pPanelVideo ? m_pPanelVideo->GetVideo() : nullptr;
}

bool CRoadlensDlg::GetTabRects(QRect *fileTab, QRect *videoTab) const
{
    if (!m_pTop || !m_pTop->isVisible())
        return false;
    const auto global = [](const QWidget *w) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    *fileTab = global(m_pTop->GetButton(CDlgTop::kFileTab));
    *videoTab = global(m_pTop->GetButton(CDlgTop::kVideoTab));
    return true;
}

void CRoadlensDlg::ShowPanel(int n)
{
    if (!m_pPanelFile)
        return;
    m_pPanelFile->setVisible(n == 0);
    m_pPanelVideo->setVisible(n == 1);
}

void CRoadlensDlg::RecalcLayout()
{
    if (!m_pTop)
        return;
    const QRect C = rect();
    const QRect I = C.adjusted(1, 1, -1, -1);
    if (I.isEmpty())
        return;
    if (m_bFullScreen) {
        m_pTop->hide();
        m_pPanelVideo->SetFullScreen(true);
        m_pPanelVideo->setGeometry(I);
        return;
    }
    m_pTop->show();
    m_pPanelVideo->SetFullScreen(false);
    m_pTop->setGeometry(I.left(), I.top(), I.width(), CDlgTop::kHeight);
    const int panelHeight = C.height() - 61;
    m_pPanelFile->setGeometry(I.left(), CDlgTop::kHeight, I.width(), panelHeight);
    m_pPanelVideo->setGeometry(I.left(), CDlgTop::kHeight, I.width(), panelHeight);
    m_map.MoveWnd();
    SetWindowRoundRegion(this, C.left(), C.top(), C.width() + 1, C.height() + 1, 6, 6);
}

void CRoadlensDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CRoadlensDlg::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (windowState() & Qt::WindowMaximized) {
        m_bMaximized = 1;
    } else if (!(windowState() & Qt::WindowMinimized)) {
        m_bMaximized = 0;
        if (m_pTop)
            m_pTop->update();
    }
}

void CRoadlensDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FillSolidRect(p, 0, 0, width(), height(), RGB(127, 127, 127));
}

void CRoadlensDlg::ToggleFullScreen()
{
    m_bFullScreen = m_bFullScreen ? 0 : 1;
    RecalcLayout();
}

bool CRoadlensDlg::OnEscape()
{
    if (m_bFullScreen) {
        m_bFullScreen = 0;
        RecalcLayout();
        return true;
    }
    // A modal popup disables the main window.
    if (isEnabled() && !QApplication::activeModalWidget()) {
        OnCancel();
        return true;
    }
    return false;
}

void CRoadlensDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // never closes the window
    case Qt::Key_Escape:
        OnEscape();
        return;
    case Qt::Key_F11:
        ToggleFullScreen();
        return;
    case Qt::Key_F1:
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CRoadlensDlg::mousePressEvent(QMouseEvent *event)
{
    // The whole window drags like a caption; a maximised window stays.
    if (event->button() == Qt::LeftButton && !IsMaximizedOnScreen())
        StartSystemMove(this);
    QWidget::mousePressEvent(event);
}

void CRoadlensDlg::OnCancel()
{
    if (m_bInCancel || m_bEnding)
        return;
    m_bInCancel = true;
    const CSetting *settings = CSetting::GetInstance();
    bool close = true;
    CDlgVideo *view = m_pPanelVideo ? m_pPanelVideo->GetVideo() : nullptr;
    if (view && view->IsConverting())
        close = ShowMessageTip(LangText(11083), MB_OKCANCEL, this) == IDOK;
    if (close && !settings->IsHandedOff() && !settings->NeedRestart() && !isMinimized())
        close = ShowMessageTip(LangText(11113), MB_OKCANCEL, this) == IDOK;
    m_bInCancel = false;
    if (close)
        EndDialog();
}

void CRoadlensDlg::EndDialog()
{
    if (m_bEnding)
        return;
    m_bEnding = true;
    close();
    emit finished();
}

void CRoadlensDlg::closeEvent(QCloseEvent *event)
{
    if (m_bEnding) {
        event->accept();
        return;
    }
    // Asked first, outside the window system's close request.
    event->ignore();
    QMetaObject::invokeMethod(
        this, [this] { OnCancel(); }, Qt::QueuedConnection);
}

void CRoadlensDlg::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_mapTimer.stop();
    m_pMountWatcher.reset();
    // The workers call back into this window: they end before it does.
    StopSearchAndAll();
    m_pSearch.reset();
    if (m_pPanelVideo)
        m_pPanelVideo->GetVideo()->Stop();
    m_map.FreeMap();
    CSetting *settings = CSetting::GetInstance();
    for (int i = 0; i < kEventTypes; ++i)
        settings->SetCheckState(i + 1, m_checkStates[static_cast<size_t>(i)]);
    delete m_pLoading;
    m_pLoading = nullptr;
    // The children go with the window, the view stopping its engine first.
}

void CRoadlensDlg::OnCommand(int id)
{
    switch (id) {
    case kCmdOpenFolder:
        OnFileOpen();
        break;
    case kCmdFindFile:
        OnFindFile();
        break;
    default:
        break;
    }
}

bool CRoadlensDlg::ShowSystemSettings()
{
    ConfigDlgLinks links;
    links.arrangeCells = [this](int wndNum) {
        m_pPanelVideo->GetVideo()->ArrangeForCount(wndNum * wndNum);
    };
    links.copyRecords = [this] {
        CAutoLock lock(&m_pSearch->ListLock());
        return m_pSearch->GetShownRecords();
    };
    CConfigDlg settings(this, links);
    return settings.DoModal() == QDialog::Accepted;
}
