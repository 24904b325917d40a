/*
 * Builds and drives the top bar. OnInitDialog makes the six buttons once, loads their pictures and
 * the title, and lays them out, and resizeEvent lays them out again against the current width.
 * Painting fills a grey gradient into an off-screen image, then draws the logo and the
 * word-wrapped title, clipped to the room left of the File tab. Button clicks and system menu
 * actions both go through OnCommand, which posts tab choices to the main window, queues its close
 * and opens dialogs. Maximise and restore use the main window's callbacks when they are set, and
 * Qt's own otherwise.
 */
#include "corvane/app/DlgTop.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/foundation/WindowShape.h"
#include "corvane/settings/AboutDlg.h"
#include "corvane/settings/DlgStautsWndSetup.h"
#include "corvane/settings/DlgUserMgr.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "uiskin/DrawHelpers.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/ImgBase.h"
#include "uiskin/WndChildBase.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace
{
// The logo and the title start here, and the title box ends five pixels short of kFileTabLeft.
constexpr int kLogoLeft = 17;
constexpr int kLogoTop = 10;
constexpr int kTabTop = 16;
constexpr int kFileTabLeft = 200;
constexpr int kVideoTabLeft = 334;
constexpr COLORREF kTitleColour = RGB(22, 111, 167);

// The skin folder from the settings is joined to the name as it stands, with no separator added.
QString Skin(const char *name)
{
    return CSetting::GetInstance()->GetSkinFolder() + QLatin1String(name);
}
} // namespace

CDlgTop::CDlgTop(QWidget *parent) : CWndChildBase(parent)
{
    setObjectName(QStringLiteral("topBar"));
}

CDlgTop::~CDlgTop() = default;

CKvxVantorButton *CDlgTop::MakeButton(int id)
{
    auto *button = new CKvxVantorButton(this);
    button->setProperty("controlId", id);
    button->setFocusPolicy(Qt::NoFocus);
    // Each button forwards its id to OnCommand, the same entry point the menu actions use.
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    button->show();
    return button;
}

CKvxVantorButton *CDlgTop::GetButton(int id) const
{
    switch (id) {
    case kSettings:
        return m_pSettings;
    case kVideoTab:
        return m_pVideoTab;
    case kFileTab:
        return m_pFileTab;
    case kMaxRestore:
        return m_pMaxRestore;
    case kMinimise:
        return m_pMinimise;
    case kExit:
        return m_pExit;
    default:
        return nullptr;
    }
}

void CDlgTop::OnInitDialog()
{
    // A set m_pSettings means the buttons exist already, so a second call returns instead of
    // making a second set.
    if (m_pSettings)
        return;
    m_pSettings = MakeButton(kSettings);
    m_pVideoTab = MakeButton(kVideoTab);
    m_pFileTab = MakeButton(kFileTab);
    m_pMaxRestore = MakeButton(kMaxRestore);
    m_pMinimise = MakeButton(kMinimise);
    m_pExit = MakeButton(kExit);
    LoadSkin();
    m_strTitle = CSetting::GetInstance()->GetAppTitle();
    // The enclosing window's title is set only when the bar sits inside another window.
    if (window() != this)
        window()->setWindowTitle(m_strTitle);
    RecalcLayout();
}

void CDlgTop::LoadSkin()
{
    const struct {
        CKvxVantorButton *button;
        const char *normal;
        const char *active;
        int text;
        int textTop;
    } tabs[] = {
        {m_pFileTab, "top_btn_file.jpg", "top_btn_file_sel.jpg", 11115, 6},
        {m_pVideoTab, "top_btn_video.jpg", "top_btn_video_sel.jpg", 11116, 8},
    };
    // Both tabs share colours, text indent and the bold 14-point font; only pictures, text and
    // vertical offset differ.
    for (const auto &tab : tabs) {
        tab.button->SetImages(Skin(tab.normal), Skin(tab.active));
        tab.button->SetText(LangText(tab.text));
        tab.button->SetTextColors(RGB(120, 120, 120), RGB(0, 0, 0));
        tab.button->SetTextLeft(46);
        tab.button->SetTextTop(tab.textTop);
        tab.button->SetFontSize(14, 700);
    }
    m_pMinimise->SetImages(Skin("top_tag_btn_min.jpg"), Skin("top_tag_btn_min_over.jpg"));
    m_pMaxRestore->SetImages(Skin("top_tag_btn_reposition_normal.jpg"),
                             Skin("top_tag_btn_reposition_normal_over.jpg"));
    m_pExit->SetImages(Skin("top_tag_btn_exit.jpg"), Skin("top_tag_btn_exit_over.jpg"));
    m_pSettings->SetImages(Skin("top_btn_config.jpg"), Skin("top_btn_config_sel.jpg"));

    m_pLogo = CreateImgObject(IMG_TYPE_BITMAP);
    // A logo that fails to load is dropped, so GetLogoRight returns 0 and the title starts at
    // kLogoLeft.
    if (!m_pLogo->LoadFile(CSetting::GetInstance()->GetLogoPath()))
        m_pLogo.reset();
    // When the settings button is hidden, OnSystemMenu does nothing, so the system menu cannot be
    // opened.
    m_pSettings->setVisible(CSetting::GetInstance()->GetShowParamSetting() != 0);
}

void CDlgTop::RecalcLayout()
{
    // m_pExit is the last button made, so while it is null the other buttons may not exist yet
    // either.
    if (!m_pExit)
        return;
    const int W = width();
    m_pFileTab->setGeometry(kFileTabLeft, kTabTop, 131, 44);
    m_pVideoTab->setGeometry(kVideoTabLeft, kTabTop, 131, 44);
    // The small buttons are placed 19 pixels apart from the right edge. For a width of 1000: Exit
    // at 982, MaxRestore at 963, Minimise at 944 and Settings at 925.
    m_pExit->setGeometry(W - 18, 5, 14, 14);
    m_pMaxRestore->setGeometry(W - 37, 5, 14, 14);
    m_pMinimise->setGeometry(W - 56, 5, 14, 14);
    m_pSettings->setGeometry(W - 75, 5, 14, 14);
}

void CDlgTop::resizeEvent(QResizeEvent *event)
{
    CWndChildBase::resizeEvent(event);
    update();
    // Only the top corners are rounded: the region reaches below the bar.
    SetWindowRoundRegion(this, 0, 0, width() + 1, height() + 6, 6, 6);
    RecalcLayout();
}

void CDlgTop::SelectTab(int tab)
{
    if (!m_pFileTab)
        return;
    m_pFileTab->SetSelected(tab == 0 ? TRUE : FALSE);
    m_pVideoTab->SetSelected(tab == 1 ? TRUE : FALSE);
}

int CDlgTop::GetLogoRight() const
{
    if (!m_pLogo || m_pLogo->GetWidth() <= 0 || m_pLogo->GetHeight() <= 0)
        return 0;
    int w = m_pLogo->GetWidth();
    // A logo taller than the bar is scaled to the bar's height with its aspect kept. A 300×120
    // logo in a 60-pixel bar becomes 150 wide, so its right edge is 17 + 150 = 167.
    if (height() < m_pLogo->GetHeight())
        w = w * height() / m_pLogo->GetHeight();
    const int limit = kFileTabLeft - 5;
    return w <= limit ? kLogoLeft + w : limit;
}

void CDlgTop::GetTitleLayout(QRect *box, QRect *text) const
{
    const int logoRight = GetLogoRight();
    // The title starts one pixel past the logo, or at kLogoLeft without one. It ends at
    // kFileTabLeft - 6 = 194 and at height() - 3.
    const int left = logoRight > 0 ? logoRight + 1 : kLogoLeft;
    const QRect frame(QPoint(left, kLogoTop), QPoint(kFileTabLeft - 5 - 1, height() - 2 - 1));
    const QFontMetrics metrics(CGlobalFont::GetBigBoldFont());
    QRect measured = metrics.boundingRect(frame, Qt::TextWordWrap | Qt::AlignLeft, m_strTitle);
    // The wrapped text is centred vertically in the frame. A title taller than the frame gets a
    // top above the frame and is clipped when painted.
    measured.moveTop(frame.top() + (frame.height() - measured.height()) / 2);
    if (box)
        *box = frame;
    if (text)
        *text = measured;
}

void CDlgTop::PaintTitle(QPainter &p)
{
    const int logoRight = GetLogoRight();
    if (logoRight > 0) {
        const RECT logo{kLogoLeft, kLogoTop, logoRight, height() - 2};
        m_pLogo->DrawRect(&p, &logo);
    }
    QRect box, text;
    GetTitleLayout(&box, &text);
    p.save();
    p.setFont(CGlobalFont::GetBigBoldFont());
    p.setPen(ColorFromRef(kTitleColour));
    // The clip keeps a long title off the tabs. The text spans the whole box width at the measured
    // height.
    p.setClipRect(box);
    p.drawText(QRect(box.left(), text.top(), box.width(), text.height()),
               Qt::TextWordWrap | Qt::AlignLeft, m_strTitle);
    p.restore();
}

void CDlgTop::paintEvent(QPaintEvent *)
{
    // Drawing into an image first and copying it in one step shows the bar whole. The gradient
    // covers every pixel, so the image needs no clearing.
    QImage buffer(size(), QImage::Format_RGB32);
    {
        QPainter p(&buffer);
        const RECT all{0, 0, width(), height()};
        FillGradientV(&p, &all, RGB(230, 230, 230), RGB(183, 183, 183));
        PaintTitle(p);
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

bool CDlgTop::IsMainNarrowerThanScreen() const
{
    const QScreen *screen = window()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen known this is false, and the window is then treated as filling the screen.
    return screen && window()->width() < screen->availableGeometry().width();
}

void CDlgTop::OnMaxRestore()
{
    // Narrower than the available width counts as restored, so the button maximises. At full width
    // it restores.
    if (IsMainNarrowerThanScreen()) {
        m_pMaxRestore->SetImages(Skin("top_tag_btn_reposition_normal.jpg"),
                                 Skin("top_tag_btn_reposition_normal_over.jpg"));
        if (m_maximize)
            m_maximize();
        else
            window()->showMaximized();
    } else {
        m_pMaxRestore->SetImages(Skin("top_tag_btn_reposition_max.jpg"),
                                 Skin("top_tag_btn_reposition_max_over.jpg"));
        if (m_restore)
            m_restore();
        else
            window()->showNormal();
    }
}

void CDlgTop::OnCommand(int id)
{
    QWidget *main = window();
    switch (id) {
    case kMinimise:
        main->showMinimized();
        break;
    case kExit:
        // The main window asks before it closes.
        QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
        break;
    case kMaxRestore:
        OnMaxRestore();
        break;
    case kFileTab:
        SelectTab(0);
        // The tab's look changes at once; the main window switches its content when the posted
        // message arrives.
        PostWndMessage(main, WM_SELECT_TAB, kFileTab, 0);
        break;
    case kVideoTab:
        SelectTab(1);
        PostWndMessage(main, WM_SELECT_TAB, kVideoTab, 0);
        break;
    case kSettings:
        OnSystemMenu();
        break;
    case kCmdSettings:
        // WM_LAYOUT_CHANGED is sent, not posted, and only when a runner is set and reports the
        // settings confirmed.
        if (m_runSettings && m_runSettings())
            SendWndMessage(main, WM_LAYOUT_CHANGED, 0, 0);
        break;
    case kCmdAbout: {
        // The About and user dialogs are modal and live only for the length of this call.
        CAboutDlg about(main);
        about.DoModal();
        break;
    }
    case kCmdUsers: {
        CDlgUserMgr users(main);
        users.DoModal();
        break;
    }
    case kCmdStatusSetup:
        ShowStatusSetup();
        break;
    default:
        break;
    }
}

std::unique_ptr<QMenu> CDlgTop::BuildSystemMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [this, &menu](const QString &text, int id) {
        QAction *action = menu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(LangText(10602), kCmdSettings);
    const CUserMgr *users = CUserMgr::GetInstance();
    // The menu is rebuilt on each opening, so the users item follows whether the current user is
    // an admin.
    if (users->IsAdmin(users->GetCurrentUser()))
        add(LangText(20106), kCmdUsers);
    menu->addSeparator();
    add(LangText(10330), kCmdStatusSetup);
    menu->addSeparator();
    add(QStringLiteral("%1 %2").arg(LangText(10201), m_strTitle), kCmdAbout);
    return menu;
}

void CDlgTop::OnSystemMenu()
{
    if (!m_pSettings || m_pSettings->isHidden())
        return;
    std::unique_ptr<QMenu> menu = BuildSystemMenu();
    // Opens just below the settings button. exec blocks until the menu closes, after which the
    // unique_ptr deletes it.
    menu->exec(m_pSettings->mapToGlobal(QPoint(0, m_pSettings->height())));
}

void CDlgTop::ShowStatusSetup()
{
    // The status window is made once as a child and reused. It is centred on the main window only
    // while hidden, so an open one is not moved.
    if (!m_pStatusSetup) {
        m_pStatusSetup = new CDlgStautsWndSetup(this);
        m_pStatusSetup->Create();
    }
    if (m_pStatusSetup->isHidden()) {
        const QRect area = window()->geometry();
        m_pStatusSetup->move(area.center() - m_pStatusSetup->rect().center());
    }
    m_pStatusSetup->show();
    m_pStatusSetup->raise();
    m_pStatusSetup->activateWindow();
}

void CDlgTop::mousePressEvent(QMouseEvent *event)
{
    // The press stops here: the main window would start a move of its own.
    if (event->button() == Qt::LeftButton && !IsMainNarrowerThanScreen()) {
        event->accept();
        return;
    }
    // A right press, or any press while the main window is narrower than the screen, goes on to
    // the base class.
    CWndChildBase::mousePressEvent(event);
}

void CDlgTop::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(kMaxRestore); }, Qt::QueuedConnection);
}

void CDlgTop::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc takes the exit button's path: a queued close of the main window.
        OnCommand(kExit);
        return;
    }
    // Enter (the bar's OK action) does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    CWndChildBase::keyPressEvent(event);
}
