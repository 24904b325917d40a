// The find-file dialog on private folders standing in for drives: drive and
// date-folder lists, the all-types row, OK's checks and the I/O row names.
#include "corvane/search/DlgSearchFile.h"

#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Twelve type names; when a recorder query is set, the first eight rows become I/O rows and only
// the last four keep these names.
const QStringList kEventNames = {"i1", "i2", "i3",    "i4",    "i5",     "i6",
                                 "i7", "i8", "Speed", "Shock", "Motion", "Loss"};

// Drive E holds two date folders, a non-date folder and a file named like a date; drive C holds
// only a non-date folder. The drive list gives E before C, so the dialog's own ordering shows in
// the combo.
class DlgSearchFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        driveC = folders.Root() + "/drives/C";
        driveE = folders.Root() + "/drives/E";
        for (const QString &folder : {driveC + "/notes", driveE + "/2026-12-02",
                                      driveE + "/2026-12-01", driveE + "/misc-folder"})
            QDir().mkpath(folder);
        // Opening for writing creates the file; the date combo must still list only the two real
        // folders.
        QFile file(driveE + "/2026-01-01"); // a file, not a date folder
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        dialog.SetDriveList([this] { return QStringList{driveE, driveC}; });
        const QDate today = QDate::currentDate();
        // Start is one second after midnight and end is 23:59:59 today, so OK passes the time
        // check unless a test moves them.
        dialog.SetTimes(QDateTime(today, QTime(0, 0, 1)), QDateTime(today, QTime(23, 59, 59)));
        dialog.SetEventTypes(kEventNames, std::vector<int>(12, 1));
    }
    void TearDown() override { CLanguage::DestroyInstance(); }

    QTreeWidget *Types() { return dialog.GetTypeList(); }
    bool Checked(int row) { return Types()->topLevelItem(row)->checkState(0) == Qt::Checked; }
    void SetChecked(int row, bool on)
    {
        Types()->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // Counts the twelve type rows only; the all-types row sits after them at index 12.
    int CheckedTypes()
    {
        int n = 0;
        for (int row = 0; row < kEventNames.size(); ++row)
            n += Checked(row);
        return n;
    }
    // OK with the drive text typed; the message shown, empty when none.
    QString PressOk(const QString &driveText)
    {
        // Index -1 drops the chosen drive so only the typed text is read.
        dialog.GetDriveCombo()->setCurrentIndex(-1);
        dialog.GetDriveCombo()->setEditText(driveText);
        QString message;
        AnswerNextMessage(&message);
        dialog.accept();
        return message;
    }

    ScopedUserFolders folders;
    QString driveC;
    QString driveE;
    CDlgSearchFile dialog;
};

TEST_F(DlgSearchFileTest, DrivesAndDateFolders)
{
    dialog.OnInitDialog();
    QComboBox *drives = dialog.GetDriveCombo();
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->itemText(0), driveC); // sorted; the last one is chosen
    EXPECT_EQ(drives->currentText(), driveE);
    QComboBox *dates = dialog.GetDateFolderCombo();
    ASSERT_EQ(dates->count(), 2);
    // Of the two date folders 2026-12-01 is the one chosen, and BuildPath joins it to the drive.
    EXPECT_EQ(dates->currentText(), "2026-12-01");
    EXPECT_EQ(dialog.BuildPath(), driveE + "/2026-12-01");

    drives->setCurrentIndex(0); // a drive without date folders
    // Drive C's only folder is not a date, so the date combo is emptied and BuildPath gives an
    // empty string.
    EXPECT_EQ(dates->count(), 0);
    EXPECT_EQ(dialog.BuildPath(), "");
}

TEST_F(DlgSearchFileTest, AllTypesRow)
{
    // Type 1 starts unchecked, so the all-types row starts clear with 11 types checked.
    dialog.SetEventTypes(kEventNames, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    dialog.OnInitDialog();
    const int all = kEventNames.size();
    EXPECT_FALSE(Checked(all));
    EXPECT_EQ(CheckedTypes(), 11);

    SetChecked(all, true); // checks every type
    EXPECT_EQ(CheckedTypes(), 12);
    EXPECT_TRUE(dialog.IsAllTypes());

    SetChecked(4, false); // clears the all-types row, the others stay
    EXPECT_FALSE(Checked(all));
    EXPECT_FALSE(dialog.IsAllTypes());
    EXPECT_EQ(CheckedTypes(), 11);
    SetChecked(all, false); // already clear: no type changes
    EXPECT_EQ(CheckedTypes(), 11);

    SetChecked(all, true);
    SetChecked(all, false); // clears every type
    EXPECT_EQ(CheckedTypes(), 0);
    SetChecked(3, true);
    // Index 1 is drive E once sorted, so the dialog finds a date folder and can accept.
    dialog.GetDriveCombo()->setCurrentIndex(1);
    dialog.accept();
    std::vector<int> expected(12, 0);
    expected[3] = 1;
    // GetChecks gives one flag per type row, in row order.
    EXPECT_EQ(dialog.GetChecks(), expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DlgSearchFileTest, OkChecksDriveAndTimes)
{
    dialog.OnInitDialog();
    const QString noFolder = LangText(11108);
    // Blank text and a drive folder that does not exist both give the same message, and the dialog
    // stays open.
    EXPECT_EQ(PressOk("   "), noFolder);
    EXPECT_EQ(PressOk(folders.Root() + "/drives/F"), noFolder);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.GetStartEdit()->setTime(QTime(12, 0, 0));
    // An end one second before the start gives a different message.
    dialog.GetEndEdit()->setTime(QTime(11, 59, 59));
    EXPECT_EQ(PressOk(driveE), LangText(11092));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.GetEndEdit()->setTime(QTime(12, 0, 0)); // equal times pass
    // A doubled slash in the typed drive text is read as one.
    dialog.GetDriveCombo()->setCurrentIndex(1);
    // The trailing space is dropped as well, so the path still resolves to drive E's date folder.
    dialog.GetDriveCombo()->setEditText(folders.Root() + "/drives//E ");
    QString message;
    AnswerNextMessage(&message);
    dialog.accept();
    EXPECT_EQ(message, "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetPath(), driveE + "/2026-12-01");
}

TEST_F(DlgSearchFileTest, IoRowsTakeTheRecorderNames)
{
    QString asked;
    // The query receives the built date-folder path and fills the names; index 9 lies past the
    // eight I/O rows and is never shown.
    dialog.SetQueryEvents([&asked](const QString &folder, IOName *names) {
        asked = folder;
        std::strcpy(names->szName[0], "Door");
        std::strcpy(names->szName[9], "beyond the I/O rows");
    });
    dialog.OnInitDialog();
    EXPECT_EQ(asked, driveE + "/2026-12-01");
    EXPECT_EQ(Types()->topLevelItem(0)->text(0), "Door");
    // An I/O row without a recorder name shows I/O_ with its one-based row number.
    EXPECT_EQ(Types()->topLevelItem(1)->text(0), "I/O_2");
    EXPECT_EQ(Types()->topLevelItem(7)->text(0), "I/O_8");
    EXPECT_EQ(Types()->topLevelItem(8)->text(0), "Speed");
    EXPECT_EQ(Types()->topLevelItem(9)->text(0), "Shock");
    // Row 12, the all-types row, takes its caption from the language text.
    EXPECT_EQ(Types()->topLevelItem(12)->text(0), LangText(10019));
}
} // namespace
