// Check-box tree: propagation down and up, one notification per change,
// mouse and keyboard toggling; tooltip attacher.
#include "uiskin/QzTreeCtrl.h"

#include "uiskin/TipSmart.h"
#include "uiskin/WndMessageEvent.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Message ids the tree is told to send its owner for check changes and for clicks; the tests tell
// notices apart by them.
constexpr UINT kTreeCheck = 0x1443;
constexpr UINT kTreeClick = 0x1500;

// One message as the owner got it: the item comes from WParam and the value from LParam.
struct Notice {
    UINT message;
    QTreeWidgetItem *item;
    LPARAM value;
};

// The tree's owner: records every message it is sent.
class Owner : public QWidget
{
public:
    std::vector<Notice> notices;

protected:
    // The dynamic_cast takes a CWndMessageEvent of any id, so check and click messages are both
    // kept, in the order they arrive.
    bool event(QEvent *event) override
    {
        if (auto *m = dynamic_cast<CWndMessageEvent *>(event)) {
            notices.push_back(
                {m->Message(), reinterpret_cast<QTreeWidgetItem *>(m->WParam()), m->LParam()});
            return true;
        }
        return QWidget::event(event);
    }
};

class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner.resize(300, 300);
        // The tree is a child of the owner, which is where its check and click messages are
        // delivered.
        tree = new CQzTreeCtrl(&owner);
        tree->setGeometry(0, 0, 300, 300);
        tree->SetCheckMessage(kTreeCheck);
        tree->SetClickMessage(kTreeClick);
        // top (no box) > group (box) > a, b, c (boxes); c > c1 (box), c2 (no box) > c21 (box)
        top = Add(nullptr, "top", TREE_NO_CHECK);
        group = Add(top, "group", TREE_UNCHECKED);
        a = Add(group, "a", TREE_UNCHECKED);
        b = Add(group, "b", TREE_UNCHECKED);
        c = Add(group, "c", TREE_UNCHECKED);
        c1 = Add(c, "c1", TREE_UNCHECKED);
        c2 = Add(c, "c2", TREE_NO_CHECK);
        c21 = Add(c2, "c21", TREE_UNCHECKED);
        tree->expandAll();
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    // Each item gets its check state through the state-image bits under kTreeStateImageMask;
    // TREE_NO_CHECK gives an item without a box.
    QTreeWidgetItem *Add(QTreeWidgetItem *parent, const char *text, int check)
    {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, text);
        CQzTreeCtrl::SetItemState(item, TreeCheckStateBits(check), kTreeStateImageMask);
        return item;
    }

    // A point eight pixels into the row lands on the box; the label test clicks at 22 pixels and
    // toggles nothing.
    void ClickBox(QTreeWidgetItem *item)
    {
        const QRect row = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(row.left() + 8, row.center().y()));
    }

    // Leaves out click notices, so tests can count check changes alone.
    std::vector<Notice> Checks() const
    {
        std::vector<Notice> out;
        for (const Notice &n : owner.notices)
            if (n.message == kTreeCheck)
                out.push_back(n);
        return out;
    }

    static int Check(QTreeWidgetItem *item) { return CQzTreeCtrl::GetItemCheck(item); }

    Owner owner;
    CQzTreeCtrl *tree = nullptr;
    QTreeWidgetItem *top, *group, *a, *b, *c, *c1, *c2, *c21;
};

} // namespace

TEST_F(TreeTest, CheckingAParentChecksDescendantsAndNotifiesOnce)
{
    // Only group's own change is reported, not the five descendants that followed it.
    tree->SetItemCheck(group, TreeCheckStateBits(TREE_CHECKED), kTreeStateImageMask, TRUE);
    // c21 is checked although its parent c2 has no box, so propagation passes through items
    // without a box.
    for (QTreeWidgetItem *item : {group, a, b, c, c1, c21})
        EXPECT_EQ(Check(item), TREE_CHECKED) << item->text(0).toStdString();
    EXPECT_EQ(Check(c2), TREE_NO_CHECK); // no box: stays without one
    EXPECT_EQ(Check(top), TREE_NO_CHECK);
    const auto checks = Checks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].item, group);
    EXPECT_EQ(checks[0].value, TREE_CHECKED);
}

TEST_F(TreeTest, ChildChangesMakeAncestorsPartialOrFollow)
{
    tree->SetItemCheck(group, TreeCheckStateBits(TREE_CHECKED), kTreeStateImageMask, TRUE);
    owner.notices.clear();

    ClickBox(a); // one of three checked children unchecked
    EXPECT_EQ(Check(a), TREE_UNCHECKED);
    // Two of three boxed children checked gives partial. The single notice below shows that the
    // parent's change to partial sends no check message.
    EXPECT_EQ(Check(group), TREE_PARTIAL);
    auto checks = Checks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].item, a);
    EXPECT_EQ(checks[0].value, TREE_UNCHECKED);
    ASSERT_GE(owner.notices.size(), 2u);
    // The click notice comes after the check notice. Its value is 1 for a click on the box,
    // against 0 for the label click tested below.
    EXPECT_EQ(owner.notices.back().message, kTreeClick);
    EXPECT_EQ(owner.notices.back().value, 1);

    ClickBox(a); // the last unchecked child checked again: the parent follows
    EXPECT_EQ(Check(group), TREE_CHECKED);

    // Siblings without a check box do not count: c follows c1 alone, and the
    // difference shows one level up.
    ClickBox(c1);
    // c has one boxed child, c1, so c takes c1's state. c21 stays checked, so a change passed
    // upward does not push down into other branches.
    EXPECT_EQ(Check(c), TREE_UNCHECKED);
    EXPECT_EQ(Check(c21), TREE_CHECKED);
    // group now has a and b checked and c unchecked.
    EXPECT_EQ(Check(group), TREE_PARTIAL);

    ClickBox(group); // a partly checked item becomes checked, with its children
    EXPECT_EQ(Check(group), TREE_CHECKED);
    EXPECT_EQ(Check(c), TREE_CHECKED);
    EXPECT_EQ(Check(c1), TREE_CHECKED);
}

TEST_F(TreeTest, DoubleClickOnABoxTogglesItOnce)
{
    // What a double click delivers: press, release, double click, release.
    const QRect row = tree->visualItemRect(b);
    const QPoint box(row.left() + 8, row.center().y());
    // mouseClick is a press plus a release. With the double click and the final release this makes
    // the sequence of a real double click, and b must flip only once.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);

    EXPECT_EQ(Check(b), TREE_CHECKED);
    const auto checks = Checks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].item, b);
    EXPECT_EQ(checks[0].value, TREE_CHECKED);
}

TEST_F(TreeTest, SpaceTogglesTheSelectedItemOnly)
{
    tree->setFocus();
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    QTest::keyClick(tree, Qt::Key_Space);
    // With no current item, Space changes nothing and sends nothing.
    EXPECT_TRUE(Checks().empty());
    EXPECT_EQ(Check(a), TREE_UNCHECKED);

    tree->setCurrentItem(b);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(Check(b), TREE_CHECKED);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(Check(b), TREE_UNCHECKED);
    // Each toggle by key sends one check notice.
    EXPECT_EQ(Checks().size(), 2u);
}

TEST_F(TreeTest, LabelClickIsReportedWithoutChangingTheCheck)
{
    const QRect row = tree->visualItemRect(a);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(row.left() + 22, row.center().y()));
    EXPECT_EQ(Check(a), TREE_UNCHECKED);
    // A label click sends exactly one notice: the click, with the item in WParam and value 0.
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].message, kTreeClick);
    EXPECT_EQ(owner.notices[0].item, a);
    EXPECT_EQ(owner.notices[0].value, 0);
}

TEST(TipSmartTest, RegistersEveryButtonWithItsText)
{
    QWidget dialog;
    QPushButton ok("OK", &dialog);
    QPushButton cancel("Cancel", &dialog);
    QLabel label("Not a button", &dialog);
    QWidget inner(&dialog);
    QPushButton nested("Nested", &inner);
    CTipSmart tips;
    // Only direct QPushButton children get a tooltip equal to their text. The label and the button
    // inside inner are skipped, so two tools are registered.
    tips.AttachDialog(&dialog);
    EXPECT_EQ(ok.toolTip(), QString("OK"));
    EXPECT_EQ(cancel.toolTip(), QString("Cancel"));
    EXPECT_TRUE(label.toolTip().isEmpty());
    EXPECT_TRUE(nested.toolTip().isEmpty()); // only direct children
    EXPECT_EQ(tips.GetTools().size(), 2u);

    QWidget plain;
    CTipSmart none;
    // A dialog without buttons registers no tools.
    none.AttachDialog(&plain);
    EXPECT_TRUE(none.GetTools().empty());
}
