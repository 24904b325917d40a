// The association prompt and list in private XDG folders, checked against
// what the MIME database, mimeapps.list and xdg-mime resolve.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/FileAssociation.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/settings/DlgFileRelation.h"
#include "corvane/settings/DlgRelation.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "platform/profile.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Each test gets private program and XDG folders, so associations and mimeapps.list start empty;
// the language instance is destroyed after each test.
class AssociationDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { InitSettingsInProgramFolder(folders.ProgramFolder()); }
    void TearDown() override { CLanguage::DestroyInstance(); }

    QString MimeApps() const { return folders.ConfigHome() + "/mimeapps.list"; }

    ScopedUserFolders folders;
};

// Zeroes the whole record first, so strncpy with size minus one always leaves a terminating zero.
// The second path's ".svr" never appears in the expected rows, which shows that only each record's
// first path is read for its extension.
FileGroupEx Record(const char *firstPath)
{
    FileGroupEx record;
    std::memset(&record, 0, sizeof(record));
    std::strncpy(record.group.szPath[0], firstPath, sizeof(record.group.szPath[0]) - 1);
    std::strncpy(record.group.szPath[1], "/media/other/ch2.svr",
                 sizeof(record.group.szPath[1]) - 1);
    record.group.nCount = 2;
    return record;
}

// If xdg-mime has not finished within 10 seconds, this returns "<timeout>", which matches no
// desktop file name, so the expectation fails instead of waiting.
QString XdgMimeDefault(const QString &mimeType)
{
    QProcess query;
    query.start("xdg-mime", {"query", "default", mimeType});
    if (!query.waitForFinished(10000))
        return "<timeout>";
    return QString::fromUtf8(query.readAllStandardOutput().trimmed());
}
} // namespace

TEST_F(AssociationDlgTest, PromptOkAssociatesTheSixExtensions)
{
    CSetting *settings = CSetting::GetInstance();
    // Fresh private folders must hold no association before the prompt runs.
    for (const QString &extension : CDlgRelation::Extensions())
        ASSERT_FALSE(settings->IsFileAssociated(extension)) << extension.toStdString();
    CDlgRelation prompt;
    prompt.show();
    prompt.accept();
    EXPECT_EQ(prompt.result(), IDOK);
    for (const QString &extension : CDlgRelation::Extensions())
        EXPECT_TRUE(settings->IsFileAssociated(extension)) << extension.toStdString();

    // ".avi" keeps the system's type: our desktop file is that type's default
    // and no glob of ours competes with it.
    EXPECT_EQ(SharedMimeTypeOf(".avi", "Quillon.avi"), "video/x-msvideo");
    EXPECT_FALSE(QFileInfo::exists(folders.DataHome() + "/mime/packages/quillon-avi.xml"));
    EXPECT_EQ(
        ReadProfileString(MimeApps().toStdString(), "Default Applications", "video/x-msvideo"),
        "quillon-avi.desktop");
    // These checks run only where the xdg-mime tool is installed.
    if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
        EXPECT_EQ(XdgMimeDefault("video/x-msvideo"), "quillon-avi.desktop");
        EXPECT_EQ(XdgMimeDefault("application/x-quillon-grec"), "quillon-grec.desktop");
        EXPECT_EQ(XdgMimeDefault("application/x-quillon-264"), "quillon-264.desktop");
    }
}

TEST_F(AssociationDlgTest, AutoCheckBoxIsStoredAtOnceAlsoWhenCancelled)
{
    CSetting *settings = CSetting::GetInstance();
    settings->SetAutoCheck(1);
    CDlgRelation prompt;
    prompt.show();
    QCheckBox *box = prompt.GetAutoCheckBox();
    ASSERT_TRUE(box->isChecked());
    // x 6 at half height hits the check indicator at the box's left edge.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    prompt.reject();
    // The -1 default makes a missing AUTOCHK key differ from the stored 0 after the box is
    // unchecked and the prompt cancelled.
    EXPECT_EQ(
        GetPrivateProfileIntA("SYSTEM", "AUTOCHK", -1, CSetting::GetIniPath().toUtf8().constData()),
        0u);
    // Cancelling writes the check box but associates nothing.
    EXPECT_FALSE(settings->IsFileAssociated(".grec"));
}

TEST_F(AssociationDlgTest, RowsAreTheFixedFiveAndEachNewRecordExtension)
{
    // ".avi" is the third fixed row, index 2, and ".grec" the fifth, index 4.
    const QStringList fixed = {".qln", ".qlnx", ".avi", ".264", ".grec"};
    // Cases are named by their record paths and list the rows expected after the fixed five:
    // ".h264" and ".H264" give one row; ".GREC" matches the fixed ".grec"; a dot in a folder name
    // is no extension; a long extension keeps the dot and 62 characters, 63 in all; new extensions
    // follow record order.
    struct Case {
        const char *name;
        std::vector<const char *> paths;
        QStringList added;
    } cases[] = {
        {"no records", {}, {}},
        {".h264 records", {"/media/card/ch1.h264", "/media/card/ch2.H264"}, {".h264"}},
        {".GREC in capitals", {"/media/card/CH1.GREC"}, {}},
        {"a dot only in a folder", {"/media/card.v2/record"}, {}},
        {"extension cut to 63",
         {"/media/a.0123456789012345678901234567890123456789012345678901234567890123456789"},
         {".01234567890123456789012345678901234567890123456789012345678901"}},
        {"two new ones in list order", {"/a/x.svr", "/a/y.h264", "/a/z.SVR"}, {".svr", ".h264"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileGroupEx> records;
        for (const char *path : c.paths)
            records.push_back(Record(path));
        CDlgFileRelation list;
        list.SetRecordList(records);
        list.show();
        EXPECT_EQ(list.GetExtensions(), fixed + c.added);
        ASSERT_EQ(list.GetList()->topLevelItemCount(), fixed.size() + c.added.size());
        EXPECT_EQ(list.GetList()->topLevelItem(2)->text(0), ".avi");
    }
}

TEST_F(AssociationDlgTest, ListAppliesEveryRowAndLeavesAnotherProgramsTypeAlone)
{
    // Another player owns ".avi" for the user.
    WriteTextFile(folders.DataHome() + "/applications/otherplayer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
                  "MimeType=video/x-msvideo;\n");
    // The other player is the user's default for the AVI type before any dialog opens.
    WriteTextFile(MimeApps(), "[Default Applications]\nvideo/x-msvideo=otherplayer.desktop\n");
    const QByteArray before = ReadWholeFile(MimeApps());
    CSetting *settings = CSetting::GetInstance();
    {
        CDlgFileRelation list;
        list.show();
        // ".avi" shows unchecked because mimeapps.list names another program.
        EXPECT_EQ(list.GetList()->topLevelItem(2)->checkState(0), Qt::Unchecked);
        list.accept(); // every row unchecked: nothing of ours to release
    }
    // Accepting with every row unchecked leaves mimeapps.list byte for byte unchanged.
    EXPECT_EQ(ReadWholeFile(MimeApps()), before);

    // Checking ".grec" and ".avi" associates them; unchecking puts the other
    // player back as the default of its type.
    {
        CDlgFileRelation list;
        list.show();
        list.GetList()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        list.GetList()->topLevelItem(4)->setCheckState(0, Qt::Checked);
        list.accept();
    }
    EXPECT_TRUE(settings->IsFileAssociated(".avi"));
    EXPECT_TRUE(settings->IsFileAssociated(".grec"));
    // Rows left unchecked, such as ".qln", stay unassociated.
    EXPECT_FALSE(settings->IsFileAssociated(".qln"));
    {
        CDlgFileRelation list;
        list.show();
        // The second dialog shows ".avi" checked, now that our association is stored.
        EXPECT_EQ(list.GetList()->topLevelItem(2)->checkState(0), Qt::Checked);
        list.GetList()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        list.accept();
    }
    EXPECT_FALSE(settings->IsFileAssociated(".avi"));
    EXPECT_TRUE(settings->IsFileAssociated(".grec"));
    // Unchecking ".avi" restores the other player as its type's default rather than deleting the
    // entry.
    EXPECT_EQ(
        ReadProfileString(MimeApps().toStdString(), "Default Applications", "video/x-msvideo"),
        "otherplayer.desktop");
}
