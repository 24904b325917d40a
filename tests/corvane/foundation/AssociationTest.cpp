// File associations in a private XDG data folder: written, recognised,
// released only when they are ours, and seen by the desktop's own tools.
#include "FoundationTestEnv.h"
#include "corvane/foundation/FileAssociation.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{
// The path holds a space, so the desktop entry must quote it in Exec.
const QString kProgram = "/opt/corvane app/Corvane";

std::string MimeDefault(const ScopedUserFolders &folders, const QString &mimeType)
{
    return ReadProfileString((folders.ConfigHome() + "/mimeapps.list").toStdString(),
                             "Default Applications", mimeType.toStdString(), "<none>");
}
} // namespace

// The extension is taken after the last dot of the last path part: a dot in a folder name gives
// none, case is kept, and "a.tar.h264" gives ".h264".
TEST(FoundationAssociation, ExtensionComesFromTheFileNameOnly)
{
    struct Case {
        const char *path;
        const char *extension;
    } cases[] = {
        {"/media/card/2024.05.01/ch1.grec", ".grec"},
        {"/media/card/2024.05.01/CH1.GREC", ".GREC"},
        {"/media/card.v2/record", ""},
        {"/data/a.tar.h264", ".h264"},
        {"noext", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
    }
}

TEST(FoundationAssociation, WrittenRecognisedAndReleased)
{
    ScopedUserFolders folders;
    const QString cls = "Quillon.grec";
    // "Quillon.grec" becomes "application/x-quillon-grec", the name reused below for the desktop
    // entry and the mime package.
    EXPECT_EQ(AssociationMimeType(cls), "application/x-quillon-grec");
    EXPECT_FALSE(IsExtensionAssociated(".grec", cls, kProgram));

    AssociateExtension(".grec", kProgram, cls, "/opt/logo.png", cls);
    EXPECT_TRUE(IsExtensionAssociated(".grec", cls, kProgram));
    // The check ignores the extension's case but matches the program path exactly.
    EXPECT_TRUE(IsExtensionAssociated(".GREC", cls, kProgram));
    // Another copy of the program does not own it.
    EXPECT_FALSE(IsExtensionAssociated(".grec", cls, "/usr/bin/Corvane"));

    const QString desktop = folders.DataHome() + "/applications/quillon-grec.desktop";
    const QByteArray entry = ReadWholeFile(desktop);
    // The program path is quoted because of its space, and %f passes one file.
    EXPECT_TRUE(entry.contains("Exec=\"/opt/corvane app/Corvane\" %f\n"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-quillon-grec;\n"));
    EXPECT_TRUE(ReadWholeFile(folders.DataHome() + "/mime/packages/quillon-grec.xml")
                    .contains("pattern=\"*.grec\""));
    EXPECT_EQ(MimeDefault(folders, "application/x-quillon-grec"), "quillon-grec.desktop");
    // The desktop's own file, made new here, has Unix line ends.
    const QByteArray mimeApps = ReadWholeFile(folders.ConfigHome() + "/mimeapps.list");
    EXPECT_TRUE(mimeApps.startsWith("[Default Applications]\n")) << mimeApps.constData();
    EXPECT_FALSE(mimeApps.contains('\r'));

    // The mime database, when the tool is there, learns the glob.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(ReadWholeFile(folders.DataHome() + "/mime/globs2")
                        .contains("application/x-quillon-grec:*.grec"));
    }
    // xdg-mime reads the same mimeapps.list, so it must report our entry as the default; it is
    // skipped when not installed.
    if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
        QProcess query;
        query.start("xdg-mime", {"query", "default", "application/x-quillon-grec"});
        ASSERT_TRUE(query.waitForFinished(10000));
        EXPECT_EQ(query.readAllStandardOutput().trimmed(), "quillon-grec.desktop");
    }

    // Releasing from another program's path leaves everything in place.
    RemoveExtensionAssociation(".grec", cls, "/usr/bin/Corvane");
    EXPECT_TRUE(IsExtensionAssociated(".grec", cls, kProgram));

    // Released by its own program path, the association loses both its desktop entry and its
    // default.
    RemoveExtensionAssociation(".grec", cls, kProgram);
    EXPECT_FALSE(IsExtensionAssociated(".grec", cls, kProgram));
    EXPECT_FALSE(QFileInfo::exists(desktop));
    EXPECT_EQ(MimeDefault(folders, "application/x-quillon-grec"), "<none>");
}

TEST(FoundationAssociation, TurningOffLeavesOtherProgramsEntries)
{
    ScopedUserFolders folders;
    // Another player owns ".avi" for the user.
    const QString otherDesktop = folders.DataHome() + "/applications/otherplayer.desktop";
    // Written by hand as another program would, so the test can show that turning ours off leaves
    // foreign entries alone.
    WriteTextFile(otherDesktop, "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
                                "MimeType=video/x-msvideo;\n");
    WriteTextFile(folders.ConfigHome() + "/mimeapps.list",
                  "[Default Applications]\nvideo/x-msvideo=otherplayer.desktop\n");

    CSetting *s = CSetting::GetInstance();
    // The password store lives in the scoped folder and is installed before Init.
    s->SetPasswordStore(
        std::make_unique<CAuthzFileStore>(folders.Root() + "/a.dat", QByteArray(40, '1')));
    s->Init({"/opt/Corvane"});
    EXPECT_FALSE(s->IsFileAssociated(".avi"));
    // Turning off an association that is not ours must leave the other player's desktop file and
    // default untouched.
    s->SetFileAssociation(".avi", false);
    EXPECT_TRUE(QFileInfo::exists(otherDesktop));
    EXPECT_EQ(MimeDefault(folders, "video/x-msvideo"), "otherplayer.desktop");

    // Our own association on and off again keeps the other's default too.
    s->SetFileAssociation(".avi", true);
    EXPECT_TRUE(s->IsFileAssociated(".avi"));
    s->SetFileAssociation(".avi", false);
    EXPECT_FALSE(s->IsFileAssociated(".avi"));
    EXPECT_TRUE(QFileInfo::exists(otherDesktop));
    EXPECT_EQ(MimeDefault(folders, "video/x-msvideo"), "otherplayer.desktop");
    // Both singletons are destroyed, so later tests start without this test's settings and
    // language.
    CSetting::DestroyInstance();
    CLanguage::DestroyInstance();
}
