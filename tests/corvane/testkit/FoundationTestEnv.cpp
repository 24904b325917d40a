/*
 * A global gtest environment makes one QApplication for the whole test program, on the offscreen
 * platform unless QT_QPA_PLATFORM is already set, and destroys it after the last test.
 * ScopedUserFolders points the XDG config, data and runtime variables into its own root, makes the
 * program folder and hands it to CSetting; its destructor drops the settings instance and puts the
 * variables back. Two helpers write and read whole files.
 */
#include "FoundationTestEnv.h"

#include "corvane/foundation/Setting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
class QtAppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // argc and argv are static because QApplication keeps references to them for its whole
        // life.
        static int argc = 1;
        static char name[] = "foundation_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registered during static initialisation, so it is in place before main runs the tests; gtest
// takes ownership of the environment.
[[maybe_unused]] ::testing::Environment *const g_qtEnv =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
} // namespace

ScopedUserFolders::ScopedUserFolders()
{
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
    qputenv("XDG_DATA_HOME", DataHome().toUtf8());
    QDir().mkpath(Root() + "/runtime");
    // The runtime folder is made owner-only, as the XDG rules ask of XDG_RUNTIME_DIR; Qt warns
    // about a runtime folder with wider rights.
    QFile::setPermissions(Root() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (Root() + "/runtime").toUtf8());
    QDir().mkpath(ProgramFolder());
    CSetting::SetProgramFolder(ProgramFolder());
}

ScopedUserFolders::~ScopedUserFolders()
{
    // The settings instance goes first, so nothing still holds the folder that is about to be
    // cleared.
    CSetting::DestroyInstance();
    CSetting::SetProgramFolder(QString());
    auto restore = [](const char *name, const QByteArray &value) {
        // A null value means the variable was unset before, so it is removed again rather than set
        // to an empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", m_oldConfig);
    restore("XDG_DATA_HOME", m_oldData);
    restore("XDG_RUNTIME_DIR", m_oldRuntime);
}

void WriteTextFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE returns from this function on failure, so nothing is written to a file that did
    // not open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
