/*
 * Runs the find-file dialog: the constructor builds and connects the controls, and the first show
 * fills them from values set beforehand. Choosing a drive refills the date folders, and any drive
 * or date-folder change rebuilds the path and asks the query callback for the recorder's I/O
 * names, which relabel the leading type rows. The type list ends with an all-types row kept in
 * step with the others through m_bAllTypes. accept checks the drive and the time order before
 * storing the check states and the path. Signal blockers keep programmatic fills from re-entering
 * these handlers.
 */
#include "corvane/search/DlgSearchFile.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/LocalDrives.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/widgets/DlgMsgTip.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int kTextDrive = 11100;
constexpr int kTextDateFolder = 11101;
constexpr int kTextStart = 11102;
constexpr int kTextEnd = 11103;
constexpr int kTextTitle = 11104;
constexpr int kTextNoFolder = 11108;
constexpr int kTextTimeOrder = 11092;
constexpr int kTextTypesLabel = 10017;
constexpr int kTextTypesColumn = 10018;
constexpr int kTextAllTypes = 10019;
constexpr int kTextOk = 10001;
constexpr int kTextCancel = 10003;
constexpr int kMaxDriveText = 64;
// Date folders are named by year, month and day.
const QString kDateFolderPattern = QStringLiteral("*-*-*");

// Doubled separators of a typed path become one.
QString CollapseDoubleSlashes(QString text)
{
    return text.replace(QStringLiteral("//"), QStringLiteral("/"));
}

QString WithTrailingSlash(QString text)
{
    // E.g. "D:" becomes "D:/", so a folder name can be appended directly.
    if (!text.endsWith('/'))
        text += '/';
    return text;
}
} // namespace

CDlgSearchFile::CDlgSearchFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgSearchFile"));
    m_pDrive = new QComboBox(this);
    m_pDrive->setEditable(true);
    m_pDrive->lineEdit()->setMaxLength(kMaxDriveText);
    m_pDrive->setProperty("controlId", kDriveId);
    m_pDateFolder = new QComboBox(this);
    m_pDateFolder->setEditable(true);
    m_pDateFolder->setProperty("controlId", kDateFolderId);
    m_pStart = new QDateTimeEdit(this);
    m_pStart->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_pStart->setProperty("controlId", kStartTimeId);
    m_pEnd = new QDateTimeEdit(this);
    m_pEnd->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_pEnd->setProperty("controlId", kEndTimeId);
    m_pTypes = new QTreeWidget(this);
    m_pTypes->setRootIsDecorated(false);
    m_pTypes->setColumnCount(1);
    m_pTypes->header()->setDefaultAlignment(Qt::AlignCenter);
    m_pTypes->setProperty("controlId", kTypeListId);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(LangText(kTextDrive), this), m_pDrive);
    form->addRow(new QLabel(LangText(kTextDateFolder), this), m_pDateFolder);
    form->addRow(new QLabel(LangText(kTextStart), this), m_pStart);
    form->addRow(new QLabel(LangText(kTextEnd), this), m_pEnd);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(LangText(kTextOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LangText(kTextCancel), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(LangText(kTextTypesLabel), this));
    layout->addWidget(m_pTypes, 1);
    layout->addWidget(buttons);
    resize(378, 478); // the template's 252 x 294 dialog units

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSearchFile::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSearchFile::reject);
    // A new drive refills the date folders first, so UpdateIONames builds its path from the new
    // drive's folder list.
    connect(m_pDrive, &QComboBox::currentIndexChanged, this, [this] {
        FillDateFolders();
        UpdateIONames();
    });
    connect(m_pDateFolder, &QComboBox::currentIndexChanged, this, [this] { UpdateIONames(); });
    // Check changes on the type list keep the all-types row in step with the type rows.
    connect(m_pTypes, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item) { OnTypeItemChanged(item); });
}

void CDlgSearchFile::SetTimes(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
}

void CDlgSearchFile::SetEventTypes(const QStringList &names, const std::vector<int> &checks)
{
    m_eventNames = names;
    m_checks = checks;
    // Checks are padded with zeros or cut to one per name, so a short list leaves the remaining
    // types unchecked.
    m_checks.resize(static_cast<size_t>(names.size()), 0);
}

void CDlgSearchFile::showEvent(QShowEvent *event)
{
    // The controls are filled only on the first show, so values set before showing are picked up
    // and later shows keep the user's edits.
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgSearchFile::OnInitDialog()
{
    m_bInitialised = true;
    SetTexts();
    m_pStart->setDateTime(m_start);
    m_pEnd->setDateTime(m_end);
    {
        // The date folders and I/O names follow once the drive is chosen.
        const QSignalBlocker block(m_pDrive);
        // The drive box's signals are blocked because FillDateFolders and UpdateIONames run
        // explicitly below, once each.
        const int added = FillDrives();
        // With no remembered drive the last sorted drive is chosen, e.g. C:/, D:/, E:/ selects
        // E:/; otherwise the remembered text is put in the edit field even if it is not in the
        // list.
        if (m_strDrive.isEmpty() && added > 0)
            m_pDrive->setCurrentIndex(added - 1);
        else
            m_pDrive->setEditText(m_strDrive);
    }
    FillDateFolders();
    FillTypeList();
    // InitChecks must follow FillTypeList because it sets check states on the rows just created.
    InitChecks();
    // Runs last so the I/O rows are renamed after they exist and the path reflects the chosen
    // drive and folder.
    UpdateIONames();
}

void CDlgSearchFile::SetTexts()
{
    setWindowTitle(LangText(kTextTitle));
    m_pTypes->setHeaderLabels({LangText(kTextTypesColumn)});
}

int CDlgSearchFile::FillDrives()
{
    // The drive callback, when set, replaces the local drive list.
    QStringList drives = m_driveList ? m_driveList() : GetLocalDrives();
    drives.sort();
    m_pDrive->clear();
    m_pDrive->addItems(drives);
    return static_cast<int>(drives.size());
}

QString CDlgSearchFile::CurrentDriveText() const
{
    // With no list entry chosen, the typed text in the edit field is used.
    return m_pDrive->currentIndex() >= 0 ? m_pDrive->currentText() : m_pDrive->lineEdit()->text();
}

void CDlgSearchFile::FillDateFolders()
{
    // Blocked so clearing and refilling do not trigger UpdateIONames on each change; callers run
    // it themselves afterwards.
    const QSignalBlocker block(m_pDateFolder);
    m_pDateFolder->clear();
    m_dateFolders.clear();
    const QString drive = CurrentDriveText();
    if (drive.isEmpty())
        return;
    // Only directories matching the pattern are listed; a missing or unreadable drive gives an
    // empty list.
    m_dateFolders =
        QDir(WithTrailingSlash(drive))
            .entryList({kDateFolderPattern}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList sorted = m_dateFolders;
    sorted.sort();
    m_pDateFolder->addItems(sorted);
    // The first sorted folder is selected, so BuildPath has a folder whenever the drive has one.
    if (!sorted.isEmpty())
        m_pDateFolder->setCurrentIndex(0);
}

void CDlgSearchFile::FillTypeList()
{
    const QSignalBlocker block(m_pTypes);
    m_pTypes->clear();
    // The column fills the view's width less 5 px, clamped at zero before the view has a size.
    m_pTypes->setColumnWidth(0, qMax(0, m_pTypes->viewport()->width() - 5));
    QStringList rows = m_eventNames;
    // The all-types row always comes last, at row index m_eventNames.size().
    rows << LangText(kTextAllTypes);
    for (const QString &name : rows) {
        auto *item = new QTreeWidgetItem(m_pTypes, {name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void CDlgSearchFile::InitChecks()
{
    const QSignalBlocker block(m_pTypes);
    // all starts false for an empty check list, so with no types the all-types row stays
    // unchecked; e.g. checks {1,1,0} leave it unchecked and {1,1,1} check it. Only the value 1
    // counts as checked.
    bool all = !m_checks.empty();
    for (size_t row = 0; row < m_checks.size(); ++row) {
        SetRowChecked(static_cast<int>(row), m_checks[row] == 1);
        all = all && m_checks[row] == 1;
    }
    SetRowChecked(static_cast<int>(m_eventNames.size()), all);
    m_bAllTypes = all ? TRUE : FALSE;
}

void CDlgSearchFile::SetRowChecked(int row, bool checked)
{
    if (QTreeWidgetItem *item = m_pTypes->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool CDlgSearchFile::IsRowChecked(int row) const
{
    const QTreeWidgetItem *item = m_pTypes->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void CDlgSearchFile::OnTypeItemChanged(QTreeWidgetItem *item)
{
    const int row = m_pTypes->indexOfTopLevelItem(item);
    const int allRow = static_cast<int>(m_eventNames.size());
    if (row < 0)
        return;
    if (row == allRow) {
        const bool checked = IsRowChecked(allRow);
        // An itemChanged that leaves the check state unchanged, including the nested one this
        // method triggers itself, stops here.
        if (checked == static_cast<bool>(m_bAllTypes))
            return;
        m_bAllTypes = checked ? TRUE : FALSE;
        // Checking the all-types row checks every type; unchecking it clears every type. These
        // calls raise nested itemChanged events that change nothing further.
        for (int typeRow = 0; typeRow < allRow; ++typeRow)
            SetRowChecked(typeRow, checked);
        return;
    }
    // Clearing one type clears the all-types row but leaves the other types.
    if (!IsRowChecked(row) && IsRowChecked(allRow)) {
        // The flag is cleared before the row, so the nested itemChanged for the all-types row sees
        // no change and does not clear every type row.
        m_bAllTypes = FALSE;
        SetRowChecked(allRow, false);
    }
}

void CDlgSearchFile::ExchangeData()
{
    // Copies the controls into the members that BuildPath and accept read.
    m_strDrive = CurrentDriveText();
    m_strDateFolder = m_pDateFolder->currentText();
    m_start = m_pStart->dateTime();
    m_end = m_pEnd->dateTime();
}

QString CDlgSearchFile::BuildPath() const
{
    const QString drive = m_strDrive.trimmed();
    if (m_pDateFolder->count() == 0 || drive.isEmpty())
        return QString();
    return WithTrailingSlash(CollapseDoubleSlashes(drive)) + m_strDateFolder.trimmed();
}

void CDlgSearchFile::UpdateIONames()
{
    // Takes the current drive and folder before building the path; this also overwrites m_start
    // and m_end from the edits.
    ExchangeData();
    const QString path = BuildPath();
    IOName names{};
    if (m_queryEvents)
        m_queryEvents(path, &names);
    // Only the I/O rows carry recorder names; the other event types keep theirs.
    const QSignalBlocker block(m_pTypes);
    // At most the first 8 rows, fewer when there are fewer event names, so the all-types row is
    // never renamed.
    const int rows = std::min<int>(kIoRows, static_cast<int>(m_eventNames.size()));
    for (int row = 0; row < rows; ++row) {
        QString name = FromLibraryText(names.szName[row], sizeof(names.szName[row]));
        // A row whose recorder name is empty gets a 1-based label, e.g. row 0 becomes I/O_1.
        if (name.isEmpty())
            name = QStringLiteral("I/O_%1").arg(row + 1);
        // Names are cut to the language's maximum text length.
        m_pTypes->topLevelItem(row)->setText(0, name.left(CLanguage::kMaxTextLength));
    }
}

void CDlgSearchFile::StoreChecks()
{
    // Only type rows are stored; the all-types state stays in m_bAllTypes.
    for (size_t row = 0; row < m_checks.size(); ++row)
        m_checks[row] = IsRowChecked(static_cast<int>(row)) ? 1 : 0;
}

void CDlgSearchFile::accept()
{
    ExchangeData();
    QString drive = m_strDrive.trimmed();
    // A blank drive and a drive that is not an existing folder show the same message and keep the
    // dialog open.
    if (drive.isEmpty()) {
        ShowMessageTip(LangText(kTextNoFolder), MB_OK, this);
        return;
    }
    drive = WithTrailingSlash(CollapseDoubleSlashes(drive));
    // The check uses the collapsed, slash-ended form, e.g. "D:" is tested as "D:/".
    if (!QFileInfo(drive).isDir()) {
        ShowMessageTip(LangText(kTextNoFolder), MB_OK, this);
        return;
    }
    // An invalid time on either side skips the order check.
    if (m_start.isValid() && m_end.isValid() && m_start > m_end) {
        ShowMessageTip(LangText(kTextTimeOrder), MB_OK, this);
        return;
    }
    // Checks and path are stored only after every check has passed; a blocked OK leaves m_checks
    // and m_strPath as they were.
    StoreChecks();
    m_strPath = BuildPath();
    QDialog::accept();
}
