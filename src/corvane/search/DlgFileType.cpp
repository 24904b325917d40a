/*
 * The search filter panel holds a row of drive buttons ending in a browse button, a row of hour
 * buttons (all, then two-hour slots), an optional row of alarm filter check boxes with an
 * alarm-type button, and a query button. OnInitDialog builds everything once. PlaceControls
 * computes the geometry that both RecalcLayout and GetNeededHeight use. Choices live in the
 * panel's own state (m_nSelectedDrive and m_strFolder, m_nHourBits, m_itemChecks, m_nAlarmMask)
 * and are read back as masks by GetHourMask and GetAlarmMask, while OnQuery posts the search
 * request. Device arrival and removal restart a timer that rebuilds the drive buttons once the
 * events have settled.
 */
#include "corvane/search/DlgFileType.h"

#include "common/CommonFunc.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/LocalDrives.h"
#include "corvane/foundation/Setting.h"
#include "corvane/search/DlgAlarmType.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/tick.h"
#include "uiskin/ButtonSTEX.h"
#include "uiskin/TipSmart.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <algorithm>

namespace
{
constexpr int kHourRowText = 11184, kDriveRowText = 11182, kAlarmRowText = 10660;
constexpr int kBrowseText = 10101, kAlarmTypeText = 10018, kQueryText = 11120;
constexpr int kAllText = 11160, kNormalText = 10161, kAlarmText = 40000;
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr COLORREF kQueryActive = 0xFA2828; // RGB(40, 40, 250)
constexpr COLORREF kLabelColour = 0xFF6900; // RGB(0, 105, 255)
constexpr COLORREF kFrameColour = 0x7F7F7F, kMarkColour = 0xE6E6E6;
// Hour buttons sit kButtonStep apart, which leaves a 4 px gap after each kButtonW-wide button;
// drive buttons keep the same 4 px gap.
constexpr int kRowLeft = 94, kButtonW = 40, kButtonH = 22, kButtonStep = 44;
constexpr int kBrowseW = 90, kAlarmTypeW = 80, kLabelW = 80;
constexpr int kDriveOnItemId = 1023;

// A drive's caption: the last name of its mount point ("/" for the root).
QString DriveCaption(const QString &root)
{
    // A trailing slash is dropped except on the root: "/media/usb/" gives "usb", "/" stays "/"
    // because its last name is empty, and a name with no slash is returned whole.
    const QString trimmed = root.endsWith('/') && root.size() > 1 ? root.chopped(1) : root;
    const int slash = trimmed.lastIndexOf('/');
    const QString name = slash >= 0 ? trimmed.mid(slash + 1) : trimmed;
    return name.isEmpty() ? trimmed : name;
}
} // namespace

CDlgFileType::CDlgFileType(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The timer is started by device events and then polls until they settle; see OnDriveTimer.
    m_driveTimer.setInterval(kDriveTimerMs);
    connect(&m_driveTimer, &QTimer::timeout, this, &CDlgFileType::OnDriveTimer);
    // The tick count, the drive list and the alarm-type dialog are reached through these function
    // objects, so each of them can be replaced.
    m_tickSource = [] { return GetTickCount(); };
    m_driveSource = [] { return GetLocalDrives(); };
    // The alarm-type dialog runs modally: cancel returns false and leaves mask untouched, while OK
    // writes the dialog's mask back.
    m_alarmTypeRunner = [this](int &mask) {
        CDlgAlarmType dialog(window());
        dialog.SetMask(mask);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        mask = dialog.GetMask();
        return true;
    };
}

CDlgFileType::~CDlgFileType()
{
    m_driveTimer.stop();
}

QString CDlgFileType::SkinFile(const QString &name) const
{
    const CSetting *settings = CSetting::GetInstance();
    // Without a settings instance the name is used as given, with no skin folder in front.
    return (settings ? settings->GetSkinFolder() : QString()) + name;
}

void CDlgFileType::OnInitDialog()
{
    // Runs only once; every later call returns at once.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_font = CreateUiFont(14, 400);
    auto makeLabel = [this](int id) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("label%1").arg(id));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ColorFromRef(kLabelColour));
        label->setPalette(palette);
        return label;
    };
    // The labels come first because CreateControls sets their texts and may hide the alarm label,
    // and RecalcLayout does nothing while m_pDriveLabel is null.
    m_pDriveLabel = makeLabel(kDriveLabelId);
    m_pHourLabel = makeLabel(kHourLabelId);
    m_pAlarmLabel = makeLabel(kAlarmLabelId);
    m_pPreviewView = new QWidget(this);
    m_pListView = new QWidget(this);

    m_pTips = std::make_unique<CTipSmart>();
    m_pTips->AttachDialog(this);
    // Drives must be loaded before the buttons are built from them, and items exist only when
    // alarm types are shown, which decides whether CreateControls makes the item row.
    LoadDrives();
    const CSetting *settings = CSetting::GetInstance();
    if (settings && settings->GetShowAlarmType())
        InitItems();
    CreateControls();
    // The panel starts with button 0 selected, which is the first drive or, when no drives are
    // shown, the browse button.
    SelectDrive(0);
    RecalcLayout();
}

void CDlgFileType::LoadDrives()
{
    m_drives = m_driveSource ? m_driveSource() : QStringList();
}

void CDlgFileType::InitItems()
{
    const QFontMetrics metrics(m_font);
    // The item order is fixed at 0 for all, 1 for normal and 2 for alarm; the check, mask and
    // visibility code relies on these indices.
    for (const auto &[textId, value] :
         {std::pair{kAllText, kItemAll}, std::pair{kNormalText, kItemNormal},
          std::pair{kAlarmText, kItemAlarm}}) {
        FilterItem item;
        item.nValue = value;
        item.strText = LangText(textId);
        // Each item is 22 px wider than its text.
        item.nWidth = metrics.horizontalAdvance(item.strText) + 22;
        m_items.push_back(item);
        // Checks start off; ToggleAllItems in CreateItemButtons then turns them all on.
        m_itemChecks.push_back(0);
    }
}

void CDlgFileType::CreateControls()
{
    CreateDriveButtons();
    if (!m_items.empty())
        CreateItemButtons();
    else
        m_pAlarmLabel->hide();
    CreateHourButtons();

    m_pHourLabel->setText(LangText(kHourRowText));
    m_pDriveLabel->setText(LangText(kDriveRowText));
    m_pAlarmLabel->setText(LangText(kAlarmRowText));

    m_pQuery = new CKvxVantorButton(this);
    m_pQuery->setObjectName(QStringLiteral("query"));
    m_pQuery->SetText(LangText(kQueryText));
    m_pQuery->SetImages(SkinFile("btn_query.jpg"), SkinFile("btn_query_sel.jpg"));
    m_pQuery->SetTextColors(kBlack, kQueryActive);
    connect(m_pQuery, &QAbstractButton::clicked, this, &CDlgFileType::OnQuery);

    m_pListView->hide();
    m_pPreviewView->hide();
}

void CDlgFileType::CreateDriveButtons()
{
    const QString folder = QStringLiteral("panel_file/");
    auto makeButton = [&](int id, const QString &text, const QString &active) {
        auto *button = new CKvxVantorButton(this);
        button->setObjectName(QStringLiteral("drive%1").arg(id));
        button->SetImages(SkinFile(folder + "btn_normal.jpg"), SkinFile(folder + active));
        button->SetText(text);
        button->SetTextColors(kBlack, kWhite);
        if (m_pTips)
            m_pTips->AddTool(button, text);
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnDriveButton(id); });
        button->show();
        m_driveButtons.push_back(button);
    };
    const CSetting *settings = CSetting::GetInstance();
    // Drive buttons appear when disks are shown or no settings exist, capped so that their ids
    // stay below kBrowseId; the browse button is always created last.
    if (!settings || settings->IsShowDisk())
        for (int i = 0; i < m_drives.size() && kFirstDriveId + i < kBrowseId; ++i)
            makeButton(kFirstDriveId + i, DriveCaption(m_drives[i]), "btn_sel.jpg");
    makeButton(kBrowseId, LangText(kBrowseText), "btn_sel_large.jpg");
}

void CDlgFileType::DestroyDriveButtons()
{
    for (CKvxVantorButton *button : m_driveButtons)
        delete button;
    m_driveButtons.clear();
}

void CDlgFileType::CreateItemButtons()
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto *box = new QCheckBox(m_items[i].strText, this);
        const int id = kFirstItemId + static_cast<int>(i);
        box->setObjectName(QStringLiteral("item%1").arg(id));
        box->setFont(m_font);
        // The panel keeps the checks; a click only reports the command.
        connect(box, &QAbstractButton::clicked, this, [this, id] { OnItemButton(id); });
        box->show();
        m_items[i].pButton = box;
    }
    const QString folder = QStringLiteral("panel_file/");
    m_pAlarmType = new CKvxVantorButton(this);
    m_pAlarmType->setObjectName(QStringLiteral("alarmTypes"));
    m_pAlarmType->SetImages(SkinFile(folder + "btn_normal.jpg"),
                            SkinFile(folder + "btn_sel_large.jpg"));
    m_pAlarmType->SetText(LangText(kAlarmTypeText));
    m_pAlarmType->SetTextColors(kBlack, kWhite);
    m_pAlarmType->hide();
    connect(m_pAlarmType, &QAbstractButton::clicked, this, &CDlgFileType::OnAlarmTypes);
    // The alarm-type button starts hidden and is shown here, because ToggleAllItems checks every
    // item, the alarm item included.
    ToggleAllItems();
}

void CDlgFileType::CreateHourButtons()
{
    const QString folder = SkinFile("panel_file/");
    auto makeButton = [&](int id, const QString &text, const QString &tip) {
        auto *button = new CButtonSTEX(this);
        button->setObjectName(QStringLiteral("hour%1").arg(id));
        button->SetBitmaps(folder + "btn_hover.bmp", folder + "btn_normal.bmp",
                           folder + "btn_sel.bmp", folder + "btn_normal.bmp");
        button->setText(text);
        button->SetOverlayText(text, 0, 0, 0, 0, 40, 22, 0, 0);
        if (!tip.isEmpty() && m_pTips)
            m_pTips->AddTool(button, tip);
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnHourButton(id); });
        button->show();
        m_hourButtons.push_back(button);
    };
    makeButton(kAllHoursId, LangText(kAllText), QString());
    for (int a = 0; a < kHourButtons; ++a)
        makeButton(kFirstHourId + a, QStringLiteral("%1-%2").arg(2 * a).arg(2 * a + 2),
                   QString::asprintf("%02d:00:00-%02d:59:59", 2 * a, 2 * a + 1));
    // With the bits cleared, ToggleAllHours sets them all, so every hour starts selected.
    m_nHourBits = 0;
    ToggleAllHours();
}

QLabel *CDlgFileType::GetLabel(int id) const
{
    switch (id) {
    case kDriveLabelId:
        return m_pDriveLabel;
    case kHourLabelId:
        return m_pHourLabel;
    case kAlarmLabelId:
        return m_pAlarmLabel;
    default:
        return nullptr;
    }
}

void CDlgFileType::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

// Computes every rectangle without moving anything, so GetNeededHeight can ask about any width.
CDlgFileType::Places CDlgFileType::PlaceControls(int W) const
{
    Places places;
    // The search button stands at the right of the first rows; buttons of
    // a row beside it stop short of it.
    places.query = QRect(W - 100, 20, 80, 38);
    const QRect &query = places.query;
    // The query button's bottom is at 57, so rows starting above y 58 end 4 px left of it, at W -
    // 104, and lower rows run to 4 px from the right edge.
    const auto rowEnd = [&](int y) { return y < query.bottom() + 1 ? query.left() - 4 : W - 4; };

    int x = kRowLeft;
    for (CKvxVantorButton *button : m_driveButtons) {
        // Each button holds its whole caption; the browse button is at least
        // the skin's width.
        const bool browse = button == m_driveButtons.back();
        const int textW = QFontMetrics(button->GetFont()).horizontalAdvance(button->text()) + 12;
        // A button is its caption width plus 12, but at least 40 px, or 90 px for browse: a 50 px
        // caption gives a 62 px button, and the next button starts 4 px after it.
        const int w = std::max(browse ? kBrowseW : kButtonW, textW);
        places.drives.emplace_back(x, 10, w, kButtonH);
        x += w + kButtonStep - kButtonW;
    }

    x = kRowLeft;
    int y = 36;
    for (size_t i = 0; i < m_hourButtons.size(); ++i) {
        // An hour button that would pass the row end starts a new row 26 px lower, except when it
        // is already first in its row.
        if (x + kButtonW > rowEnd(y) && x != kRowLeft) {
            y += kButtonH + 4;
            x = kRowLeft;
        }
        places.hours.emplace_back(x, y, kButtonW, kButtonH);
        x += kButtonStep;
    }

    const int itemTop = y + kButtonH + 4;
    places.alarmLabel = QRect(10, itemTop, kLabelW, kButtonH);
    x = kRowLeft;
    y = itemTop;
    for (const FilterItem &item : m_items) {
        // An item wraps when its width plus 120 px reaches the panel width, and only while the
        // current row is less than 58 px below the first item row, so there are at most four item
        // rows and any further items stay on the last one.
        if (x + item.nWidth + 120 >= W && x != kRowLeft && y - itemTop < 58) {
            y += kButtonH + 4;
            x = kRowLeft;
        }
        places.items.emplace_back(x, y, item.nWidth, kButtonH);
        x += item.nWidth + 4;
    }
    // The alarm-type button follows the last item on its row.
    places.alarmType = QRect(x, y, kAlarmTypeW, kButtonH);
    // Every row shows: the panel is as high as its lowest row.
    const int rowsBottom = m_items.empty() ? itemTop - 4 : y + kButtonH;
    // The needed height is the lower edge of the query button or of the rows, whichever is lower,
    // plus 4, so it is never under 62 px.
    places.neededHeight = std::max(query.bottom() + 1, rowsBottom) + 4;
    return places;
}

int CDlgFileType::GetNeededHeight(int width) const
{
    // Returns 0 before OnInitDialog, since there are no controls to place yet.
    return m_bInitialised ? PlaceControls(width).neededHeight : 0;
}

void CDlgFileType::RecalcLayout()
{
    const int W = width(), H = height();
    // Nothing is placed before OnInitDialog or while the panel has no size.
    if (!m_pDriveLabel || W <= 0 || H <= 0)
        return;
    const Places places = PlaceControls(W);
    m_pDriveLabel->setGeometry(10, 10, kLabelW, kButtonH);
    for (size_t i = 0; i < m_driveButtons.size(); ++i)
        m_driveButtons[i]->setGeometry(places.drives[i]);
    m_pHourLabel->setGeometry(10, 36, kLabelW, kButtonH);
    for (size_t i = 0; i < m_hourButtons.size(); ++i)
        m_hourButtons[i]->setGeometry(places.hours[i]);
    m_pAlarmLabel->setGeometry(places.alarmLabel);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i].pButton->setGeometry(places.items[i]);
    if (m_pAlarmType)
        m_pAlarmType->setGeometry(places.alarmType);

    m_pListView->setGeometry(W - 90, H - 64, 70, kButtonH);
    m_pPreviewView->setGeometry(W - 164, H - 64, 70, kButtonH);
    m_pQuery->setGeometry(places.query);
    m_nNeededHeight = places.neededHeight;
    // When the panel is shorter than it needs, a resize event carrying the parent's current size
    // is posted to the parent so its resize handling runs again; otherwise the panel simply
    // repaints.
    if (H < m_nNeededHeight - 1 && parentWidget())
        QCoreApplication::postEvent(
            parentWidget(), new QResizeEvent(parentWidget()->size(), parentWidget()->size()));
    else
        update();
}

void CDlgFileType::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillSolidRect(painter, 0, 0, width(), height(), kWhite);
    DrawRoundRectFrame(painter, 0, 0, width(), height(), 8, 8, kFrameColour);
    DrawCornerMarks(painter, 0, 0, width(), height(), kMarkColour, true, true, true, true);
}

void CDlgFileType::EnableButtons(BOOL enable)
{
    for (CKvxVantorButton *button : m_driveButtons)
        button->setEnabled(enable);
    for (const FilterItem &item : m_items)
        item.pButton->setEnabled(enable);
    for (CButtonSTEX *button : m_hourButtons)
        button->setEnabled(enable);
    if (m_pQuery)
        m_pQuery->setEnabled(enable);
    if (m_pAlarmType)
        m_pAlarmType->setEnabled(enable);
}

// ---- Drives -------------------------------------------------------------

void CDlgFileType::SelectDrive(int n)
{
    // Out-of-range numbers and the drive already selected are ignored, so a caller that needs a
    // fresh selection must reset m_nSelectedDrive first.
    if (n < 0 || n == m_nSelectedDrive || n >= static_cast<int>(m_driveButtons.size()))
        return;
    if (m_nSelectedDrive >= 0 && m_nSelectedDrive < static_cast<int>(m_driveButtons.size()))
        m_driveButtons[m_nSelectedDrive]->SetSelected(FALSE);
    m_driveButtons[n]->SetSelected(TRUE);
    m_nSelectedDrive = n;
    // The browse button, which is always last, keeps the current folder.
    if (n < m_drives.size() && m_driveButtons[n] != m_driveButtons.back())
        m_strFolder = m_drives[n];
}

void CDlgFileType::OnDriveButton(int id)
{
    if (id == kBrowseId) {
        // Browse selects the last button and leaves the choice of a folder to whatever handles
        // browseRequested.
        SelectDrive(static_cast<int>(m_driveButtons.size()) - 1);
        emit browseRequested();
        return;
    }
    const int n = id - kFirstDriveId;
    if (n == m_nSelectedDrive)
        return;
    SelectDrive(n);
    // Returns when SelectDrive refused n or the drive gave no folder; otherwise the file panel, or
    // the parent when none is set, is told synchronously.
    if (n != m_nSelectedDrive || m_strFolder.isEmpty())
        return;
    QObject *panel = m_pFilePanel ? m_pFilePanel : parent();
    SendWndMessage(panel, WM_FILETYPE_BUTTON, kDriveOnItemId, 0);
}

void CDlgFileType::OnDeviceEvent(UINT eventType, const void *)
{
    // Only arrival and complete removal reload the drives; any other kind is traced and dropped.
    if (eventType != kDeviceArrival && eventType != kDeviceRemoveComplete) {
        TraceDebug("CDlgFileType::OnDeviceEvent() type 0x%x\n", eventType);
        return;
    }
    StartDriveTimer();
}

void CDlgFileType::StartDriveTimer()
{
    // Each event restarts the settle time, so a burst of events leads to a single reload.
    m_dwDriveEventTick = m_tickSource();
    m_driveTimer.start();
}

void CDlgFileType::OnDriveTimer()
{
    // Unsigned difference: a wrapped tick counter still counts forward.
    if (static_cast<DWORD>(m_tickSource() - m_dwDriveEventTick) < kDriveSettleMs)
        return;
    // The timer is stopped before the reload so that each settled burst reloads only once.
    m_driveTimer.stop();
    ReloadDrives();
}

void CDlgFileType::ReloadDrives()
{
    LoadDrives();
    DestroyDriveButtons();
    CreateDriveButtons();
    // The old index refers to deleted buttons; setting it to -1 lets SelectDrive(0) select again
    // even when the index was already 0.
    m_nSelectedDrive = -1;
    m_strFolder.clear();
    SelectDrive(0);
    RecalcLayout();
}

// ---- Alarm items ------------------------------------------------------------

bool CDlgFileType::IsItemChecked(int index) const
{
    // Out-of-range indices read as unchecked, so the mask queries also work when there are no
    // items.
    return index >= 0 && index < static_cast<int>(m_itemChecks.size()) && m_itemChecks[index];
}

void CDlgFileType::SetItemCheck(int index, bool checked)
{
    // There is no range check here, so index must be a valid item.
    m_itemChecks[index] = checked ? 1 : 0;
    m_items[index].pButton->setChecked(checked);
    // Checking the alarm item (index 2) shows the alarm-type button, and unchecking it hides the
    // button.
    if (index == 2 && m_pAlarmType)
        m_pAlarmType->setVisible(checked);
}

void CDlgFileType::ToggleAllItems()
{
    if (m_items.empty())
        return;
    // Every item takes the opposite of the all item's current state: if all was checked,
    // everything becomes unchecked.
    const bool checked = !IsItemChecked(0);
    for (size_t i = 0; i < m_items.size(); ++i)
        SetItemCheck(static_cast<int>(i), checked);
}

void CDlgFileType::UpdateAllItem()
{
    bool all = true;
    // All is checked only when every visible item after it is checked; hidden items do not count.
    for (size_t i = 1; i < m_items.size(); ++i)
        if (!m_items[i].pButton->isHidden() && !m_itemChecks[i])
            all = false;
    SetItemCheck(0, all);
}

void CDlgFileType::OnItemButton(int id)
{
    const int index = id - kFirstItemId;
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    if (index == 0) {
        ToggleAllItems();
        return;
    }
    const bool checked = !IsItemChecked(index);
    SetItemCheck(index, checked);
    // Checking an item may complete the set and check all as well; unchecking one clears all if
    // all was set.
    if (checked)
        UpdateAllItem();
    else if (IsItemChecked(0))
        SetItemCheck(0, false);
}

int CDlgFileType::GetAlarmMask() const
{
    // Checked in order: all means no alarm filter (-1), then normal gives 0, then alarm gives the
    // mask from the alarm-type dialog, and nothing checked gives -1.
    if (IsItemChecked(0))
        return -1;
    if (IsItemChecked(1))
        return 0;
    if (IsItemChecked(2))
        return m_nAlarmMask;
    return -1;
}

bool CDlgFileType::IsAlarmFilter() const
{
    return IsItemChecked(2) && !IsItemChecked(0) && !IsItemChecked(1);
}

void CDlgFileType::OnAlarmTypes()
{
    int mask = m_nAlarmMask;
    // The mask changes only when the dialog is accepted.
    if (m_alarmTypeRunner && m_alarmTypeRunner(mask))
        m_nAlarmMask = mask;
}

// ---- Hours ------------------------------------------------------------------

void CDlgFileType::ToggleAllHours()
{
    // Bit 0 marks all hours, bits 1 to kHourButtons mark the slots, and -1 sets every bit;
    // toggling away from all clears everything, and toggling from anything else sets everything.
    m_nHourBits = (m_nHourBits & 1) ? 0 : -1;
    for (CButtonSTEX *button : m_hourButtons)
        button->SetSelected(m_nHourBits == -1);
}

void CDlgFileType::UpdateAllHour()
{
    // For example, starting from -1, clicking slot 0 clears only bit 1; a slot is now off, so bit
    // 0 is cleared too and the other slots stay selected.
    if (m_nHourBits != -1) {
        bool all = true;
        // Hidden slot buttons do not stop all from being selected again.
        for (int k = 1; k <= kHourButtons; ++k)
            if (!m_hourButtons[k]->isHidden() && !(m_nHourBits & (1 << k)))
                all = false;
        if (all)
            m_nHourBits = -1;
        else
            m_nHourBits &= ~1;
    }
    m_hourButtons[0]->SetSelected(m_nHourBits == -1);
}

void CDlgFileType::OnHourButton(int id)
{
    if (m_hourButtons.empty())
        return;
    if (id == kAllHoursId) {
        ToggleAllHours();
        return;
    }
    const int a = id - kFirstHourId;
    if (a < 0 || a >= kHourButtons)
        return;
    // Slot a is stored at bit a + 1 and shown on button a + 1, after the all button at index 0.
    m_nHourBits ^= 1 << (a + 1);
    m_hourButtons[a + 1]->SetSelected((m_nHourBits & (1 << (a + 1))) != 0);
    UpdateAllHour();
}

int CDlgFileType::GetHourMask() const
{
    // All hours gives -1. Otherwise slot bit k selects two hour bits: k = 4 (hours 6-8) gives 3 <<
    // 6, which is bits 6 and 7.
    if (m_nHourBits & 1)
        return -1;
    int mask = 0;
    for (int k = 1; k <= kHourButtons; ++k)
        if (m_nHourBits & (1 << k))
            mask |= 3 << (2 * k - 2);
    // When no slot is selected, the result is treated as no hour filter.
    return mask == 0 ? -1 : mask;
}

void CDlgFileType::OnQuery()
{
    // The panel's buttons stay disabled until EnableButtons(TRUE) is called; the request goes to
    // m_pMainWindow, or to the top-level window when that is not set.
    EnableButtons(FALSE);
    PostWndMessage(m_pMainWindow ? m_pMainWindow : window(), WM_SEARCH_REQUEST, kFilterAgain, 0);
}
