/*
 * Builds an accordion list from a fixed table of three groups, each a header and rows with
 * language text ids, dropping items the settings hide and groups left with fewer than two items.
 * In each built group item 0 acts as the header, and its open flag decides in LayoutRows whether
 * the group's other rows get a rectangle. Closed rows get an empty rectangle, so HitTest and
 * paintEvent skip them. A click goes through HitTest to SelectAt, which opens the clicked group,
 * then to SetSelection, which closes the previous group, lays out again, repaints and tells the
 * owner the new id.
 */
#include "corvane/widgets/WndTree.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "uiskin/DrawHelpers.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// One entry of the fixed table: a status item id and the language string shown for it.
struct TableRow {
    int id;
    int textId; // 0: the fixed text "IO"
};

struct TableGroup {
    TableRow header;
    std::vector<TableRow> rows;
};

// Built once, on the first call; an index into this vector is what m_tableGroups records for each
// built group.
const std::vector<TableGroup> &Table()
{
    static const std::vector<TableGroup> table = {
        {{1000, 10319}, {{2002, 10318}, {2003, 10316}, {2004, 10317}, {2005, 0}, {2001, 10322}}},
        {{1001, 10320}, {{3001, 10323}, {3002, 10324}}},
        {{1002, 10321},
         {{4001, 10325}, {4002, 10326}, {4003, 10327}, {4004, 10328}, {4005, 10329}}},
    };
    return table;
}

QString RowText(const TableRow &row)
{
    // Cut to kMaxTextLength characters, so a long translation never exceeds the item text limit.
    const QString text =
        row.textId ? CLanguage::GetInstance()->GetString(row.textId) : QStringLiteral("IO");
    return text.left(CWndTree::kMaxTextLength);
}

bool Contains(const RECT &rc, QPoint pt)
{
    // Half-open on the right and bottom, so a point on the line between two stacked rows belongs
    // only to the lower one, and an empty RECT contains no point.
    return pt.x() >= rc.left && pt.x() < rc.right && pt.y() >= rc.top && pt.y() < rc.bottom;
}
} // namespace

CWndTree::CWndTree(QWidget *parent) : QWidget(parent)
{
    // Lets mouseMoveEvent arrive without a pressed button, which keeps the hover group and row
    // current.
    setMouseTracking(true);
    const QString folder = CSetting::GetInstance()->GetSkinFolder() + "tree/";
    const char *pieces[] = {"item_bk_left.bmp", "item_bk_mid.bmp", "item_bk_right.bmp"};
    for (size_t i = 0; i < m_selection.size(); ++i) {
        m_selection[i] = CreateImgObject(IMG_TYPE_BITMAP);
        m_selection[i]->LoadFile(folder + pieces[i]);
    }
    m_openIcon = CreateImgObject(IMG_TYPE_BITMAP);
    m_openIcon->LoadFile(folder + "tree_sel.png");
    m_closedIcon = CreateImgObject(IMG_TYPE_BITMAP);
    m_closedIcon->LoadFile(folder + "tree_normal.png");
    BuildItems();
}

CWndTree::~CWndTree() = default;

void CWndTree::ClearItems()
{
    m_groups.clear();
    m_tableGroups.clear();
    m_nSelGroup = m_nSelRow = -1;
    m_nHoverGroup = m_nHoverRow = -1;
}

void CWndTree::BuildItems()
{
    const CSetting *settings = CSetting::GetInstance();
    const auto &table = Table();
    for (size_t g = 0; g < table.size(); ++g) {
        // The header goes through the same hidden check as the rows, so when it is hidden the
        // first visible row takes item 0's place and acts as the header.
        std::vector<const TableRow *> rows{&table[g].header};
        for (const TableRow &row : table[g].rows)
            rows.push_back(&row);
        std::vector<TreeItem> group;
        for (const TableRow *row : rows)
            if (!settings->IsStatusItemHidden(row->id))
                group.push_back({RowText(*row), {}, row->id, 0});
        // A group is kept only with item 0 plus at least one more; m_tableGroups stays parallel to
        // m_groups so ReloadItems can find where a group came from.
        if (group.size() > 1) {
            m_groups.push_back(std::move(group));
            m_tableGroups.push_back(static_cast<int>(g));
        }
    }
    if (m_groups.empty())
        return; // nothing to select
    // Opens the first group and selects its first row below the header; no owner is told here.
    m_groups[0][0].open = 1;
    m_nSelGroup = 0;
    m_nSelRow = 1;
    LayoutRows();
}

int CWndTree::GetSelectedId() const
{
    if (m_nSelGroup < 0 || m_nSelGroup >= static_cast<int>(m_groups.size()))
        return 0;
    const auto &group = m_groups[m_nSelGroup];
    return m_nSelRow >= 0 && m_nSelRow < static_cast<int>(group.size()) ? group[m_nSelRow].id : 0;
}

void CWndTree::ReloadItems()
{
    const int previousId = GetSelectedId();
    // Read before ClearItems resets the selection to -1.
    const int previousTableGroup = m_nSelGroup >= 0 ? m_tableGroups[m_nSelGroup] : -1;
    ClearItems();
    BuildItems();
    if (!m_groups.empty() && previousId != 0) {
        // The same item, else the first row of its group, else the first row.
        int group = 0, row = 1;
        bool found = false;
        for (size_t g = 0; g < m_groups.size() && !found; ++g)
            for (size_t r = 0; r < m_groups[g].size() && !found; ++r)
                if (m_groups[g][r].id == previousId) {
                    group = static_cast<int>(g);
                    row = static_cast<int>(r);
                    found = true;
                }
        // When the id is gone, only the group is taken from the earlier table group and the row
        // stays 1; if no built group came from that table group, group stays 0.
        if (!found)
            for (size_t g = 0; g < m_tableGroups.size(); ++g)
                if (m_tableGroups[g] == previousTableGroup)
                    group = static_cast<int>(g);
        // BuildItems opened group 0, so it is closed first and the chosen group opened after,
        // which may be group 0 again.
        m_groups[0][0].open = 0;
        m_groups[group][0].open = 1;
        m_nSelGroup = group;
        m_nSelRow = row;
        LayoutRows();
    }
    // The owner hears only of a change to a real item: an unchanged id or an empty tree sends
    // nothing.
    if (GetSelectedId() != previousId && GetSelectedId() != 0)
        NotifyOwner();
    update();
}

void CWndTree::NotifyOwner()
{
    const int id = GetSelectedId();
    if (m_pOwner && id != 0)
        m_pOwner->OnTreeItemSelected(id);
}

void CWndTree::SetSelection(int group, int row)
{
    const int previousGroup = m_nSelGroup;
    // Compared before the fields change, so clicking the selected item again lays out and repaints
    // but does not notify.
    const bool changed = group != m_nSelGroup || row != m_nSelRow;
    m_nSelGroup = group;
    m_nSelRow = row;
    // Only the previous group is closed here; the caller opens the new one, so a click inside the
    // open group leaves it open.
    if (group != previousGroup && previousGroup >= 0 &&
        previousGroup < static_cast<int>(m_groups.size()))
        m_groups[previousGroup][0].open = 0;
    LayoutRows();
    update();
    if (changed)
        NotifyOwner();
}

int CWndTree::GetRowHeight() const
{
    // Small widgets fit eight rows: at height 120 a row is 15 px; above 160 it stays kRowHeight.
    return height() <= 160 ? height() / 8 : kRowHeight;
}

void CWndTree::LayoutRows()
{
    // Stacks shown items from the top with no gap: at 20 px, with group 0 open and holding a
    // header and 5 rows, its items span 0 to 120, group 1's header 120 to 140 and group 2's header
    // 140 to 160.
    const int rowHeight = GetRowHeight();
    int top = 0;
    for (auto &group : m_groups) {
        const bool open = group[0].open != 0;
        for (size_t r = 0; r < group.size(); ++r) {
            if (r == 0 || open) {
                group[r].rect = {0, top, width(), top + rowHeight};
                top += rowHeight;
            } else {
                group[r].rect = {};
            }
        }
    }
}

std::pair<int, int> CWndTree::HitTest(QPoint point) const
{
    // Uses the rectangles of the last LayoutRows; closed rows have empty rectangles and never
    // match.
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t r = 0; r < m_groups[g].size(); ++r)
            if (Contains(m_groups[g][r].rect, point))
                return {static_cast<int>(g), static_cast<int>(r)};
    return {-1, -1};
}

void CWndTree::DrawItem(QPainter &p, const TreeItem &item, bool header, bool selected)
{
    const RECT &rc = item.rect;
    const int rowHeight = rc.bottom - rc.top;
    // The highlight is drawn only when all three pieces loaded; otherwise a selected item shows
    // just its text.
    if (selected && m_selection[0]->IsValid() && m_selection[1]->IsValid() &&
        m_selection[2]->IsValid()) {
        const RECT left{rc.left, rc.top, rc.left + 5, rc.bottom};
        const RECT middle{rc.left + 5, rc.top, rc.right - 6, rc.bottom};
        const RECT right{rc.right - 6, rc.top, rc.right, rc.bottom};
        m_selection[0]->DrawRect(&p, &left);
        m_selection[1]->DrawRect(&p, &middle);
        m_selection[2]->DrawRect(&p, &right);
    }
    int textLeft = rc.left + 20;
    if (header) {
        // Centres the 10 x 10 icon and insets it by the same amount: with a 20 px row the offset
        // is 5 and header text starts at 22.
        const int offset = (rowHeight - 10) / 2;
        CImgBase &icon = item.open ? *m_openIcon : *m_closedIcon;
        icon.Draw(&p, rc.left + offset, rc.top + offset, 10, 10);
        textLeft = rc.left + rowHeight + 2;
    }
    p.setFont(CreateUiFont(12, header ? 700 : 400));
    p.setPen(Qt::black);
    p.drawText(QRect(textLeft, rc.top, rc.right - textLeft, rowHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
}

void CWndTree::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The top strip is always kRowHeight tall, whatever the current row height.
    FillSolidRect(p, 0, 0, width(), kRowHeight, RGB(255, 255, 255));
    const RECT lower{0, kRowHeight, width(), height()};
    FillGradientV(&p, &lower, RGB(255, 255, 255), 0xE8E8E8);
    // Laid out again here so the rectangles match the current size before drawing.
    LayoutRows();
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t r = 0; r < m_groups[g].size(); ++r) {
            const TreeItem &item = m_groups[g][r];
            if (item.rect.bottom > item.rect.top)
                DrawItem(p, item, r == 0,
                         static_cast<int>(g) == m_nSelGroup && static_cast<int>(r) == m_nSelRow);
        }
}

void CWndTree::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutRows();
}

void CWndTree::mouseMoveEvent(QMouseEvent *event)
{
    const auto [group, row] = HitTest(event->position().toPoint());
    if (group != m_nHoverGroup || row != m_nHoverRow) {
        m_nHoverGroup = group;
        m_nHoverRow = row;
        update();
    }
}

void CWndTree::SelectAt(QPoint point)
{
    const auto [group, row] = HitTest(point);
    if (group < 0)
        return;
    // Opening before SetSelection lets its LayoutRows give the clicked group's rows rectangles in
    // the same pass.
    m_groups[group][row].open = 1;
    SetSelection(group, row);
}

void CWndTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SelectAt(event->position().toPoint());
}

void CWndTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects as a press does; since the selection is unchanged, no second
    // notification is sent.
    if (event->button() == Qt::LeftButton)
        SelectAt(event->position().toPoint());
}
