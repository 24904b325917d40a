// The list on the left of the curve panel: an accordion of three groups of
// curve kinds, one group open at a time, each row a status item with its
// language text. Rows the settings hide are left out; a group left without
// rows goes with its header. Selecting a row tells the owner its item id.
#pragma once

#include "platform/wintypes.h"
#include "uiskin/ImgBase.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

// Told of every change of the selected item (group headers included).
class ITreeOwner
{
public:
    virtual ~ITreeOwner() = default;
    virtual void OnTreeItemSelected(int statusItemId) = 0;
};

struct TreeItem {
    QString text; // at most 127 characters
    RECT rect{};  // of the last paint; empty when not shown
    int id = 0;   // StatusItemId
    int open = 0; // on a group's first item: the group is open
};

class CWndTree : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kMaxTextLength = 127;

    explicit CWndTree(QWidget *parent = nullptr);
    ~CWndTree() override;

    void SetOwner(ITreeOwner *owner) { m_pOwner = owner; }
    // Rebuilds the rows from the settings and keeps the selected item when it
    // is still there, else its group's first row, else the first row.
    void ReloadItems();

    // Each group's first item is its header.
    const std::vector<std::vector<TreeItem>> &GetGroups() const { return m_groups; }
    int GetSelectedGroup() const { return m_nSelGroup; }
    int GetSelectedRow() const { return m_nSelRow; }
    // The selected item's id, 0 when none.
    int GetSelectedId() const;
    int GetRowHeight() const;
    // Group and row at a point of the last paint, -1 / -1 when none.
    std::pair<int, int> HitTest(QPoint point) const;
    // Places the rows as a paint does.
    void LayoutRows();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildItems();
    void ClearItems();
    void SetSelection(int group, int row);
    void NotifyOwner();
    void SelectAt(QPoint point);
    void DrawItem(QPainter &p, const TreeItem &item, bool header, bool selected);
    // Index of the table group each built group came from.
    std::vector<int> m_tableGroups;

    std::vector<std::vector<TreeItem>> m_groups;
    int m_nSelGroup = -1;
    int m_nSelRow = -1;
    int m_nHoverGroup = -1;
    int m_nHoverRow = -1;
    ITreeOwner *m_pOwner = nullptr;
    std::array<std::unique_ptr<CImgBase>, 3> m_selection; // left 5 px, middle, right 6 px
    std::unique_ptr<CImgBase> m_openIcon;
    std::unique_ptr<CImgBase> m_closedIcon;
};
