// The batch window's clip list as a table model: row texts asked for by the
// view, checks, states, and the model's consistency as a view sees it.
#include "corvane/tools/BatchClipModel.h"

#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"

#include <QAbstractItemModelTester>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

namespace
{

FileGroup Group(const char *path)
{
    FileGroup group{};
    std::snprintf(group.szPath[0], REELFMT_PATH_LEN, "%s", path);
    group.nCount = 3;
    group.stStart = {2026, 5, 0, 14, 10, 0, 0, 0};
    group.nDuration = 60500; // 60 whole seconds
    return group;
}

class BatchClipModelTest : public testing::Test
{
protected:
    void SetUp() override { InitSettingsInProgramFolder(m_folders.ProgramFolder()); }

    QString Cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return m_model.data(m_model.index(row, column), role).toString();
    }

    ScopedUserFolders m_folders;
    CBatchClipModel m_model;
    // Checks each change as a view sees it; its removal check expects the
    // rows behind to keep their texts, which the "#" column does not.
    std::optional<QAbstractItemModelTester> m_tester{
        std::in_place, &m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(BatchClipModelTest, RowTextsComeFromTheClips)
{
    m_model.Append(Group("/media/a/ch1_100000.grec"), 5, 20);
    m_model.Append(Group("/media/b/ch1_100000.grec"), 60, 60); // start at the end, end at it
    m_model.Append(Group("/media/c/ch1_100000.grec"), -1, 61); // both outside the record
    ASSERT_EQ(m_model.rowCount(), 3);
    ASSERT_EQ(m_model.columnCount(), int(CBatchClipModel::kColCount));
    struct Case {
        int row;
        QStringList cells;
    } cases[] = {
        {0, {"1", "", "3", "10:00:05", "10:00:20", "/media/a/ch1_100000.grec"}},
        {1, {"2", "", "3", "10:00:00", "10:01:00", "/media/b/ch1_100000.grec"}},
        {2, {"3", "", "3", "10:00:00", "10:00:00", "/media/c/ch1_100000.grec"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        for (int column = 0; column < CBatchClipModel::kColCount; ++column)
            EXPECT_EQ(Cell(c.row, column), c.cells[column]) << "column " << column;
    }
    EXPECT_EQ(m_model.data(m_model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m_model.data(m_model.index(0, CBatchClipModel::kColChannels), Qt::TextAlignmentRole)
                  .toInt(),
              int(Qt::AlignCenter));
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "#");

    m_tester.reset();
    m_model.Remove(0);
    EXPECT_EQ(Cell(0, 0), "1") << "rows are numbered anew";
    EXPECT_EQ(Cell(0, CBatchClipModel::kColFile), "/media/b/ch1_100000.grec");
    m_model.Clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(Cell(0, 0), "") << "no text for a row outside the list";
}

TEST_F(BatchClipModelTest, EveryStateHasItsOwnText)
{
    m_model.Append(Group("/media/a.grec"), 0, 10);
    const QString texts[] = {"", "Waiting", "Converting", "Done", "Not converted", "Failed", ""};
    for (int state = 0; state < 7; ++state) {
        SCOPED_TRACE(state);
        m_model.SetState(0, state);
        EXPECT_EQ(Cell(0, CBatchClipModel::kColState), texts[state]);
    }
}

TEST_F(BatchClipModelTest, ChecksFollowTheUserOnlyWhileUnlocked)
{
    m_model.Append(Group("/media/a.grec"), 0, 10);
    const QModelIndex box = m_model.index(0, CBatchClipModel::kColNumber);
    EXPECT_TRUE(m_model.flags(box) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m_model.setData(box, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(m_model.IsChecked(0));

    m_model.SetLocked(true); // a run is going on
    EXPECT_FALSE(m_model.flags(box) & (Qt::ItemIsUserCheckable | Qt::ItemIsSelectable));
    EXPECT_FALSE(m_model.setData(box, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(m_model.IsChecked(0));
    m_model.SetChecked(0, true); // the window itself still can
    EXPECT_TRUE(m_model.IsChecked(0));
    EXPECT_FALSE(m_model.setData(m_model.index(0, CBatchClipModel::kColState), Qt::Unchecked,
                                 Qt::CheckStateRole));
}

} // namespace
