// Playback tests run with their own user folders (config, data, cache), a
// program folder of their own, the shipped English texts and settings that
// never prompt about file associations.
#include "PlaybackTestEnv.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "platform/profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
QTemporaryDir *g_home = nullptr;
}

QString TestHome()
{
    return g_home->path();
}

QString TestProgramFolder()
{
    return g_home->path() + "/program/";
}

QString TestIniPath()
{
    return g_home->path() + "/config/player/Player.ini";
}

void WriteIni(const char *section, const char *key, int value)
{
    WritePrivateProfileIntA(section, key, value, TestIniPath().toUtf8().constData());
}

void ReloadSettings()
{
    CSetting::DestroyInstance();
    CSetting *settings = CSetting::GetInstance();
    settings->SetPasswordStore(std::make_unique<CAuthzFileStore>(
        g_home->path() + "/config/player/authz.dat", QByteArray(40, '7')));
    settings->Init({TestProgramFolder() + "Corvane"});
}

int RunTests(int argc, char **argv)
{
    QTemporaryDir home;
    g_home = &home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.path() + "/" + QString(name).section('_', 1, 1).toLower();
        QDir().mkpath(folder);
        setenv(name, folder.toUtf8().constData(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    QDir().mkpath(TestProgramFolder());
    QDir().mkpath(home.path() + "/config/player");
    WriteIni("SYSTEM", "AUTOCHK", 0);
    // The generated theme of the build, so the bars show their pictures.
    QFile::link(QStringLiteral(CORVANE_BIN_DIR) + "/Theme", TestProgramFolder() + "Theme");
    CSetting::SetProgramFolder(TestProgramFolder());
    ReloadSettings();
    CLanguage::GetInstance()->Load(QStringLiteral(CORVANE_SOURCE_DIR) +
                                   "/src/corvane/res/language/english");
    const int result = RUN_ALL_TESTS();
    CSetting::DestroyInstance();
    return result;
}

int main(int argc, char **argv)
{
    PlaybackTestSetUp(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    // With no session bus named, the sound library's bus connection would
    // start one through fork(): under the thread sanitizer a fork from a
    // threaded process can hang the child, and the parent reads its answer
    // for ever. A bus that is not there fails at once.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session-bus", 1);
    const int result = RunTests(argc, argv);
    PlaybackTestTearDown(); // the X server goes after the application
    return result;
}
