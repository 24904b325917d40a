// The curve tree: groups, hidden items, selection and its owner.
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/WndTree.h"

#include <QTest>
#include <gtest/gtest.h>

namespace
{

class Owner : public ITreeOwner
{
public:
    // Ids reported through OnTreeItemSelected, in call order.
    std::vector<int> told;
    void OnTreeItemSelected(int id) override { told.push_back(id); }
};

// Hidden items for one test; all shown again afterwards.
class TreeTest : public testing::Test
{
protected:
    // CSetting is one shared instance, so hidden items would otherwise carry over into later
    // tests.
    void TearDown() override
    {
        // The ids are copied out first, so showing them does not change the collection being
        // walked.
        for (int id : std::vector<int>(Settings()->GetHiddenStatusItems().begin(),
                                       Settings()->GetHiddenStatusItems().end()))
            Settings()->ShowStatusItem(id);
    }
    static CSetting *Settings() { return CSetting::GetInstance(); }
    static void Hide(std::initializer_list<int> ids)
    {
        for (int id : ids)
            Settings()->HideStatusItem(id);
    }
    // One list per group: the group header's id first, then its rows in display order.
    static std::vector<std::vector<int>> Ids(const CWndTree &tree)
    {
        std::vector<std::vector<int>> ids;
        for (const auto &group : tree.GetGroups()) {
            ids.emplace_back();
            for (const TreeItem &item : group)
                ids.back().push_back(item.id);
        }
        return ids;
    }
    // The midpoint of the item's rect, used as a click target. It returns (-1, -1) when no group
    // holds the id.
    static QPoint CentreOf(const CWndTree &tree, int id)
    {
        for (const auto &group : tree.GetGroups())
            for (const TreeItem &item : group)
                if (item.id == id)
                    return QPoint((item.rect.left + item.rect.right) / 2,
                                  (item.rect.top + item.rect.bottom) / 2);
        return QPoint(-1, -1);
    }
};

} // namespace

TEST_F(TreeTest, FirstGroupOpenWithItsFirstRowSelected)
{
    CWndTree tree;
    tree.resize(180, 300);
    tree.LayoutRows();
    // Each group lists its header id (1000, 1001, 1002) before its rows.
    EXPECT_EQ(Ids(tree), (std::vector<std::vector<int>>{{1000, 2002, 2003, 2004, 2005, 2001},
                                                        {1001, 3001, 3002},
                                                        {1002, 4001, 4002, 4003, 4004, 4005}}));
    EXPECT_EQ(tree.GetSelectedId(), 2002);
    // Rows are 20 high. The open header and its five rows fill 0..120, so the last row starts at
    // 100 and the next header at 120.
    EXPECT_EQ(tree.GetGroups()[0][5].rect.top, 100) << "five rows under the open header";
    EXPECT_EQ(tree.GetGroups()[1][0].rect.top, 120);
    // An empty rect marks a row whose group is closed.
    EXPECT_EQ(tree.GetGroups()[1][1].rect.bottom, 0) << "rows of closed groups are not shown";
    EXPECT_EQ(tree.GetGroups()[0][4].text.toStdString(), "IO");

    // Eight rows are visible (six in the open group and two closed headers), so 120 / 8 gives 15
    // per row.
    tree.resize(180, 120);
    EXPECT_EQ(tree.GetRowHeight(), 15);
}

TEST_F(TreeTest, ClickingAnotherGroupOpensItAndClosesTheFirst)
{
    Owner owner;
    CWndTree tree;
    tree.SetOwner(&owner);
    tree.resize(180, 300);
    tree.LayoutRows();
    // Clicking a header selects it and tells the owner.
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, CentreOf(tree, 1002));
    EXPECT_EQ(owner.told, (std::vector<int>{1002}));
    EXPECT_TRUE(tree.GetGroups()[2][0].open);
    EXPECT_FALSE(tree.GetGroups()[0][0].open);
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, CentreOf(tree, 4001));
    EXPECT_EQ(owner.told, (std::vector<int>{1002, 4001}));
    // A click on the row that is already selected does not tell the owner again.
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, CentreOf(tree, 4001));
    EXPECT_EQ(owner.told.size(), 2u) << "the same row again tells nothing";
    // With group 2 open, its header and five rows end at 160, so y = 290 hits no row.
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, QPoint(90, 290));
    EXPECT_EQ(tree.GetSelectedId(), 4001) << "below the rows nothing changes";
}

TEST_F(TreeTest, HiddenItemsAndEmptyGroupsAreLeftOut)
{
    // Group 1 loses both its rows and is dropped along with its header, though 1001 itself is not
    // hidden.
    Hide({3001, 3002, 4003});
    CWndTree tree;
    EXPECT_EQ(Ids(tree), (std::vector<std::vector<int>>{{1000, 2002, 2003, 2004, 2005, 2001},
                                                        {1002, 4001, 4002, 4004, 4005}}));

    // Everything that can go: the always-shown speed row is alone in its group.
    Hide({1000, 2001, 2003, 2004, 2005, 1001, 1002, 4001, 4002, 4004, 4005});
    Owner owner;
    CWndTree none;
    none.SetOwner(&owner);
    // With every hideable id hidden the tree has no groups at all, so the selected group is -1 and
    // the selected id is 0.
    EXPECT_TRUE(none.GetGroups().empty());
    EXPECT_EQ(none.GetSelectedGroup(), -1);
    // Reloading with nothing to select must not call the owner.
    none.ReloadItems();
    EXPECT_EQ(none.GetSelectedId(), 0);
    EXPECT_TRUE(owner.told.empty()) << "nothing selected, nothing told";
}

TEST_F(TreeTest, ReloadKeepsTheSelectedItem)
{
    Owner owner;
    CWndTree tree;
    tree.SetOwner(&owner);
    tree.resize(180, 300);
    tree.LayoutRows();
    // 2004 sits at row 3 of group 0, below the header, 2002 and 2003.
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, CentreOf(tree, 2004));
    owner.told.clear();

    Hide({2003}); // 2004 moves up a row: still selected, nothing to tell
    tree.ReloadItems();
    EXPECT_EQ(tree.GetSelectedId(), 2004);
    // Row indexes count the header as row 0, so 2004 is now row 2.
    EXPECT_EQ(tree.GetSelectedRow(), 2);
    EXPECT_TRUE(owner.told.empty());

    // When the selected id disappears, the selection falls back to 2002, the first row of group 0,
    // and the owner is told.
    Hide({2004}); // gone: the first row of its group
    tree.ReloadItems();
    EXPECT_EQ(tree.GetSelectedId(), 2002);
    EXPECT_EQ(owner.told, (std::vector<int>{2002}));

    // Opening group 1 and picking 3002 sets up a selection outside the first group.
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, CentreOf(tree, 1001));
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, CentreOf(tree, 3002));
    owner.told.clear();
    Hide({3001});
    tree.ReloadItems();
    EXPECT_EQ(tree.GetSelectedId(), 3002) << "kept by its id, not by its row";
    EXPECT_TRUE(tree.GetGroups()[1][0].open);
    EXPECT_FALSE(tree.GetGroups()[0][0].open);
    EXPECT_TRUE(owner.told.empty());

    // Group 1 disappears entirely, so group 0 reopens and 2002 is selected and reported.
    Hide({3002}); // the whole group goes: the first row
    tree.ReloadItems();
    EXPECT_EQ(tree.GetSelectedId(), 2002);
    EXPECT_EQ(owner.told, (std::vector<int>{2002}));
    EXPECT_TRUE(tree.GetGroups()[0][0].open);
}
