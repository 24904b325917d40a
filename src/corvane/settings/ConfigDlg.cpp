/*
 * Builds the settings dialog from controls kept in a map by numeric id, fills them from CSetting
 * in OnInitDialog, and writes them back in accept once the OSD edits hold valid numbers. The
 * window split is applied as soon as it is chosen, through the arrangeCells link. The association
 * button opens a file relation dialog with records from the copyRecords link. When accept finds
 * the language or map type changed, it stores the language, asks for a restart and closes the main
 * window after the dialog ends.
 */
#include "corvane/settings/ConfigDlg.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/settings/DlgFileRelation.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PopupLayout.h"
#include "uiskin/DrawHelpers.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <tuple>

namespace
{
// Group boxes.
constexpr int kGeneralGroup = 1019, kMapGroup = 1020, kOsdGroup = 1023, kOtherGroup = 1024;
// Combo boxes.
constexpr int kLanguage = 1017, kMapType = 1114, kSplit = 1104, kMinRate = 1117;
// Check boxes.
constexpr int kFixGps = 1015, kTrackGps = 1014, kWatermark = 1022, kHideMap = 1021,
              kHideCurve = 1026, kShowBar = 1030, kLoop = 1205, kMulti = 1208;
// Buttons.
constexpr int kClearPassword = 1097, kAssociation = 1189;

// One OSD text kind's controls: check, x and y edits, position combo, and
// the labels around them (position, x, y, two units).
struct OsdIds {
    int check, x, y, pos;
    int posLabel, xLabel, yLabel, xUnit, yUnit;
    // Language text of the row's check box caption.
    int textId;
};
// Rows are in the order of the OSD options that OnInitDialog reads (I/O, ACC, driver, plate), and
// accept writes them back by the same index.
const OsdIds kOsdRows[] = {
    {1025, 1041, 1042, 1108, 1107, 1045, 1044, 1046, 1047, 10626},
    {1027, 1043, 1050, 1110, 1109, 1054, 1051, 1052, 1053, 10640},
    {1028, 1055, 1056, 1111, 1112, 1060, 1057, 1058, 1059, 10641},
    {1029, 1061, 1062, 1115, 1116, 1066, 1063, 1064, 1065, 10649},
};

// The caption of the several-instances box is the program's own wording in
// every language.
const char kMultiCaption[] = "Allow several program windows";

// New language text: an x or y edit holds no integer.
constexpr int kNotAnIntegerText = 10671;

// The play-rate label for a combo index as a power of two: index 0 gives 1X, 3 gives 8X, and 6,
// the last index used, gives 64X.
QString RateText(int index)
{
    return QString::number(1 << index) + "X";
}
} // namespace

CConfigDlg::CConfigDlg(QWidget *parent, ConfigDlgLinks links)
    : CDlgPopupBase(parent), m_links(std::move(links))
{
    // Kept from opening, so accept can tell whether the map type changed and can keep it when the
    // combo has nothing selected.
    m_nMapTypeAtOpen = CSetting::GetInstance()->GetMapType();
    BuildControls();
}

QWidget *CConfigDlg::GetCtrl(int id) const
{
    // Unknown ids give null.
    const auto it = m_ctrls.find(id);
    return it == m_ctrls.end() ? nullptr : it->second;
}

void CConfigDlg::BuildControls()
{
    const QFont font = CGlobalFont::GetNormalFont();
    // Every control is named ctrl<id>, gets the normal font and is registered under its id; adding
    // the same id again replaces the map entry.
    auto add = [&](int id, QWidget *w) {
        w->setObjectName(QStringLiteral("ctrl%1").arg(id));
        w->setFont(font);
        m_ctrls[id] = w;
        return w;
    };
    auto label = [&](int id) { return static_cast<QLabel *>(add(id, new QLabel(this))); };
    auto check = [&](int id) { return static_cast<QCheckBox *>(add(id, new QCheckBox(this))); };
    auto combo = [&](int id) {
        auto *c = static_cast<QComboBox *>(add(id, new QComboBox(this)));
        c->setMinimumWidth(140);
        return c;
    };
    // Edits are 48 pixels wide and take at most 10 characters.
    auto edit = [&](int id) {
        auto *e = static_cast<QLineEdit *>(add(id, new QLineEdit(this)));
        e->setFixedWidth(48);
        e->setMaxLength(10);
        return e;
    };
    auto group = [&](int id) { return static_cast<QGroupBox *>(add(id, new QGroupBox(this))); };

    // General: language, split, play rate and the window options.
    QGroupBox *general = group(kGeneralGroup);
    auto *generalGrid = new QGridLayout(general);
    generalGrid->addWidget(label(1018), 0, 0);
    generalGrid->addWidget(combo(kLanguage), 0, 1);
    generalGrid->addWidget(label(1206), 1, 0);
    generalGrid->addWidget(combo(kSplit), 1, 1);
    generalGrid->addWidget(label(1207), 2, 0);
    generalGrid->addWidget(combo(kMinRate), 2, 1);
    int row = 3;
    // The five window options fill rows 3 onward, each spanning both columns.
    for (int id : {kHideMap, kHideCurve, kShowBar, kLoop, kMulti})
        generalGrid->addWidget(check(id), row++, 0, 1, 2);
    generalGrid->setColumnStretch(1, 1);

    // Map.
    QGroupBox *map = group(kMapGroup);
    auto *mapGrid = new QGridLayout(map);
    mapGrid->addWidget(label(1113), 0, 0);
    mapGrid->addWidget(combo(kMapType), 0, 1);
    mapGrid->addWidget(check(kFixGps), 1, 0, 1, 2);
    mapGrid->addWidget(check(kTrackGps), 2, 0, 1, 2);
    mapGrid->setColumnStretch(1, 1);
    mapGrid->setRowStretch(3, 1);

    // Password and associations.
    QGroupBox *other = group(kOtherGroup);
    auto *otherGrid = new QGridLayout(other);
    otherGrid->addWidget(label(1106), 0, 0);
    otherGrid->addWidget(add(kClearPassword, new QPushButton(this)), 0, 1);
    otherGrid->addWidget(add(kAssociation, new QPushButton(this)), 1, 1);
    otherGrid->setColumnStretch(0, 1);

    // Text on the video: one row per kind.
    QGroupBox *osd = group(kOsdGroup);
    auto *osdGrid = new QGridLayout(osd);
    // The watermark box spans ten columns above the OSD rows. Each row below uses nine: check,
    // position label and combo, then label, edit and unit for x and for y.
    osdGrid->addWidget(check(kWatermark), 0, 0, 1, 10);
    row = 1;
    for (const OsdIds &ids : kOsdRows) {
        int column = 0;
        osdGrid->addWidget(check(ids.check), row, column++);
        osdGrid->addWidget(label(ids.posLabel), row, column++);
        osdGrid->addWidget(combo(ids.pos), row, column++);
        osdGrid->addWidget(label(ids.xLabel), row, column++);
        osdGrid->addWidget(edit(ids.x), row, column++);
        osdGrid->addWidget(label(ids.xUnit), row, column++);
        osdGrid->addWidget(label(ids.yLabel), row, column++);
        osdGrid->addWidget(edit(ids.y), row, column++);
        osdGrid->addWidget(label(ids.yUnit), row, column++);
        ++row;
    }
    osdGrid->setColumnStretch(0, 1);

    // OK and Cancel are registered as ids 1 and 2, matching their object names, so GetCtrl and
    // Ctrl find them like the other controls.
    std::tie(m_pOk, m_pCancel) =
        MakeOkCancelButtons(this, QStringLiteral("ctrl1"), QStringLiteral("ctrl2"));
    m_ctrls[1] = m_pOk;
    m_ctrls[2] = m_pCancel;

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->addWidget(general);
    auto *right = new QVBoxLayout;
    right->addWidget(map);
    right->addWidget(other);
    // General goes on the left and the map and password groups on the right, with equal stretch;
    // the OSD group spans the width below them, then the centered buttons.
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    QVBoxLayout *layout = MakePopupLayout(this, 16, 10, 10);
    layout->addLayout(top);
    layout->addWidget(osd);
    layout->addLayout(CenteredButtonRow({m_pOk, m_pCancel}));

    connect(Ctrl<QPushButton>(kClearPassword), &QAbstractButton::clicked, this,
            &CConfigDlg::OnClearPassword);
    connect(Ctrl<QPushButton>(kAssociation), &QAbstractButton::clicked, this,
            &CConfigDlg::OnFileAssociation);
}

void CConfigDlg::SetTexts()
{
    SetTitle(LangText(10602));
    // Labels and buttons get setText and group boxes setTitle, chosen by the widget's type, so the
    // table can mix all three kinds.
    const std::pair<int, int> texts[] = {
        {kFixGps, 10607},   {kTrackGps, 10608},    {1018, 10604},        {kGeneralGroup, 10613},
        {kMapGroup, 10612}, {1113, 10642},         {kHideMap, 10662},    {kHideCurve, 10663},
        {kShowBar, 10664},  {kLoop, 10665},        {kOsdGroup, 10616},   {kWatermark, 10617},
        {1206, 10666},      {1207, 10667},         {kOtherGroup, 10632}, {kClearPassword, 10635},
        {1106, 10636},      {kAssociation, 10632},
    };
    for (const auto &[id, textId] : texts) {
        QWidget *w = GetCtrl(id);
        const QString text = LangText(textId);
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(text);
    }
    for (const OsdIds &ids : kOsdRows) {
        Ctrl<QCheckBox>(ids.check)->setText(LangText(ids.textId));
        Ctrl<QLabel>(ids.posLabel)->setText(LangText(10037));
        Ctrl<QLabel>(ids.xLabel)->setText(LangText(10624));
        Ctrl<QLabel>(ids.yLabel)->setText(LangText(10625));
        Ctrl<QLabel>(ids.xUnit)->setText(LangText(10627));
        Ctrl<QLabel>(ids.yUnit)->setText(LangText(10627));
    }
    Ctrl<QCheckBox>(kMulti)->setText(QString::fromLatin1(kMultiCaption));
    SetOkCancelTexts(m_pOk, m_pCancel);
}

BOOL CConfigDlg::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    InitOkCancelButtons(m_pOk, m_pCancel);
    SetTexts();
    CSetting *settings = CSetting::GetInstance();

    auto *language = Ctrl<QComboBox>(kLanguage);
    settings->FillLanguageCombo(language);
    // The language combo's index at opening, or -1 with nothing selected; accept compares against
    // it to decide on a restart.
    m_nLanguageAtOpen = language->currentIndex();

    auto *split = Ctrl<QComboBox>(kSplit);
    for (int textId : {10609, 10610, 10611})
        split->addItem(LangText(textId));
    // The split items stand for one to three windows: a stored count n selects item n - 1.
    split->setCurrentIndex(settings->GetWndNum() - 1);
    // activated fires only on a user's choice, so the index set above does not call
    // OnSplitChanged.
    connect(split, &QComboBox::activated, this, &CConfigDlg::OnSplitChanged);

    // Same order as kOsdRows; each row gets two position items, its enabled flag and its x and y
    // offsets.
    const OsdOption options[] = {settings->GetIoOsd(), settings->GetAccOsd(),
                                 settings->GetDriverOsd(), settings->GetPlateOsd()};
    for (size_t i = 0; i < std::size(kOsdRows); ++i) {
        const OsdIds &ids = kOsdRows[i];
        auto *pos = Ctrl<QComboBox>(ids.pos);
        pos->addItem(LangText(10035));
        pos->addItem(LangText(10036));
        pos->setCurrentIndex(options[i].pos);
        Ctrl<QCheckBox>(ids.check)->setChecked(options[i].enabled != 0);
        Ctrl<QLineEdit>(ids.x)->setText(QString::number(options[i].left));
        Ctrl<QLineEdit>(ids.y)->setText(QString::number(options[i].top));
    }

    // Map types in the language chosen at opening; a stored type that the
    // list does not hold leaves nothing selected.
    auto *mapType = Ctrl<QComboBox>(kMapType);
    // Each item carries the type's value as data. With no language selected (-1), the captions
    // come from language 0.
    for (int i = 0; i < settings->GetMapTypeCount(); ++i)
        ComboAddItem(mapType, settings->GetMapTypeCaption(i, std::max(0, m_nLanguageAtOpen)),
                     settings->GetMapTypeValue(i));
    mapType->setCurrentIndex(-1);
    ComboFindItemData(mapType, m_nMapTypeAtOpen, TRUE);

    Ctrl<QPushButton>(kClearPassword)->setEnabled(settings->HasFilePassword() != FALSE);

    auto *rate = Ctrl<QComboBox>(kMinRate);
    // Seven rate items, 1X to 64X, whose data is the index; a stored rate outside 0 to 6 shows 1X.
    for (int i = 0; i <= 6; ++i)
        ComboAddItem(rate, RateText(i), i);
    const int minRate = settings->GetMinPlayRate();
    rate->setCurrentIndex(minRate >= 0 && minRate <= 6 ? minRate : 0);

    Ctrl<QCheckBox>(kFixGps)->setChecked(settings->GetFixGps() != 0);
    Ctrl<QCheckBox>(kTrackGps)->setChecked(settings->GetTrackGps() != 0);
    Ctrl<QCheckBox>(kWatermark)->setChecked(settings->GetWatermark() != 0);
    // The hide boxes show the inverse of the stored show flags; accept inverts them back.
    Ctrl<QCheckBox>(kHideMap)->setChecked(settings->GetShowMap() == 0);
    Ctrl<QCheckBox>(kHideCurve)->setChecked(settings->GetShowCurve() == 0);
    Ctrl<QCheckBox>(kShowBar)->setChecked(settings->GetShowBar() != 0);
    Ctrl<QCheckBox>(kLoop)->setChecked(settings->GetLoop() != 0);
    Ctrl<QCheckBox>(kMulti)->setChecked(settings->IsMultiInstance() != 0);
    // Runs last, once all texts and items are in and the size hint reflects them.
    FitScreenHeight();
    return TRUE;
}

void CConfigDlg::FitScreenHeight()
{
    // Uses the screen of the owner's top window, or the primary screen when there is no owner.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen || !layout())
        return;
    const int room = screen->availableGeometry().height();
    // A dialog that fits the available height keeps its spacing.
    if (layout()->totalSizeHint().height() <= room)
        return;
    // The gaps between the rows, in the groups and between them, give way.
    constexpr int kCloseRows = 3;
    for (int id : {kGeneralGroup, kMapGroup, kOtherGroup, kOsdGroup}) {
        QWidget *group = GetCtrl(id);
        if (auto *grid = qobject_cast<QGridLayout *>(group->layout())) {
            grid->setVerticalSpacing(kCloseRows);
            // The dialog's layout learns the group's new height now, not
            // after it has been shown at the old one.
            group->updateGeometry();
        }
    }
    // The outer spacing drops to 6 and the bottom margin to 8, and the top margin keeps only 6
    // pixels below the title height; activate applies all of this before the dialog is shown.
    auto *outer = static_cast<QBoxLayout *>(layout());
    outer->setSpacing(6);
    QMargins margins = outer->contentsMargins();
    margins.setTop(GetTitleHeight() + 6);
    margins.setBottom(8);
    outer->setContentsMargins(margins);
    outer->activate();
}

void CConfigDlg::OnSplitChanged(int index)
{
    // Only indexes 0 to 2 are acted on. The count is stored and passed to arrangeCells at once,
    // not in accept; without the link only the setting changes.
    if (index < 0 || index > 2)
        return;
    const int wndNum = index + 1;
    CSetting::GetInstance()->SetWndNum(wndNum);
    if (m_links.arrangeCells)
        m_links.arrangeCells(wndNum);
}

void CConfigDlg::OnClearPassword()
{
    CSetting::GetInstance()->ClearFilePassword();
    // The password is gone, so the button stays disabled for the rest of the dialog.
    Ctrl<QPushButton>(kClearPassword)->setEnabled(false);
}

void CConfigDlg::OnFileAssociation()
{
    CDlgFileRelation relation(this);
    // Without the copyRecords link, the relation dialog gets an empty list.
    relation.SetRecordList(m_links.copyRecords ? m_links.copyRecords()
                                               : std::vector<FileGroupEx>());
    relation.DoModal();
}

bool CConfigDlg::Refuse(const QString &text, int editId)
{
    // Always returns false, so a caller can return its result as the failure: the tip shows, then
    // focus goes to the named edit if it exists.
    ShowMessageTip(text, MB_OK, this);
    if (QWidget *edit = GetCtrl(editId))
        edit->setFocus();
    return false;
}

bool CConfigDlg::ReadInteger(int editId, int &value)
{
    bool ok = false;
    // Surrounding spaces are trimmed, and a failed toInt leaves value 0 for Refuse to report. For
    // example, " 12 " reads 12 and "12a" is refused.
    value = Ctrl<QLineEdit>(editId)->text().trimmed().toInt(&ok);
    return ok || Refuse(LangText(kNotAnIntegerText), editId);
}

void CConfigDlg::accept()
{
    int x[4] = {}, y[4] = {};
    for (size_t i = 0; i < std::size(kOsdRows); ++i) {
        // All eight edits must hold integers before any range is checked; the first bad one stops
        // accept and leaves the dialog open.
        if (!ReadInteger(kOsdRows[i].x, x[i]) || !ReadInteger(kOsdRows[i].y, y[i]))
            return;
    }
    // Only the I/O and ACC texts are kept on the picture.
    const QString xText = LangText(10628).replace("%d", QString::number(kMaxOsdX));
    const QString yText = LangText(10629).replace("%d", QString::number(kMaxOsdY));
    // Only rows 0 and 1 are range-checked against 0 to kMaxOsdX and 0 to kMaxOsdY; the driver and
    // plate offsets are stored as typed.
    for (size_t i = 0; i < 2; ++i) {
        if (x[i] < 0 || x[i] > kMaxOsdX)
            return void(Refuse(xText, kOsdRows[i].x));
        if (y[i] < 0 || y[i] > kMaxOsdY)
            return void(Refuse(yText, kOsdRows[i].y));
    }

    CSetting *settings = CSetting::GetInstance();
    // Check states are stored as 1 or 0.
    auto checked = [&](int id) { return Ctrl<QCheckBox>(id)->isChecked() ? 1 : 0; };
    settings->SetWatermark(checked(kWatermark));
    auto enabled = [&](size_t row) { return checked(kOsdRows[row].check); };
    auto pos = [&](size_t row) { return Ctrl<QComboBox>(kOsdRows[row].pos)->currentIndex(); };
    settings->SetIoOsd(enabled(0));
    settings->SetIoOsdPlace(x[0], y[0], pos(0));
    settings->SetAccOsd(enabled(1));
    settings->SetAccOsdPlace(x[1], y[1], pos(1));
    settings->SetDriverOsd(enabled(2));
    settings->SetDriverOsdPlace(x[2], y[2], pos(2));
    settings->SetPlateOsd(enabled(3));
    settings->SetPlateOsdPlace(x[3], y[3], pos(3));
    settings->SetShowMap(checked(kHideMap) ? 0 : 1);
    settings->SetShowCurve(checked(kHideCurve) ? 0 : 1);
    settings->SetShowBar(checked(kShowBar));
    settings->SetLoop(checked(kLoop));
    // A rate combo with nothing selected stores 0.
    settings->SetMinPlayRate(std::max(0, Ctrl<QComboBox>(kMinRate)->currentIndex()));
    settings->SetMultiInstance(checked(kMulti));

    // With no map type selected the stored one stays.
    auto *mapCombo = Ctrl<QComboBox>(kMapType);
    const int mapType =
        mapCombo->currentIndex() >= 0 ? mapCombo->currentData().toInt() : m_nMapTypeAtOpen;
    settings->SetMapOptions(mapType, checked(kTrackGps), checked(kFixGps));

    const int language = Ctrl<QComboBox>(kLanguage)->currentIndex();
    // Either change leads to a restart. The language is stored one above its combo index (index 2
    // is stored as 3), then the tip shows and the main window is closed after this dialog ends.
    if (language != m_nLanguageAtOpen || mapType != m_nMapTypeAtOpen) {
        settings->SetLanguageIndex(language + 1);
        ShowMessageTip(LangText(10606), MB_OK, this);
        settings->SetRestart();
        CloseMainWindowForRestart();
    }
    // Ends with IDOK whether or not a restart was asked for.
    done(IDOK);
}

void CConfigDlg::CloseMainWindowForRestart()
{
    QWidget *owner = parentWidget();
    // Without a parent there is no main window to close.
    if (!owner)
        return;
    // Queued, so the dialog has ended before the main window goes.
    QPointer<QWidget> mainWindow = owner->window();
    // The QPointer turns the queued call into a no-op if the window is destroyed first.
    QMetaObject::invokeMethod(
        mainWindow,
        [mainWindow] {
            if (mainWindow)
                mainWindow->close();
        },
        Qt::QueuedConnection);
}

int CConfigDlg::DoModal()
{
    return exec();
}
