// Widget tests run on the offscreen platform with their own user folders.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#ifdef SKIN_TEST_WITH_SETTINGS
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "platform/profile.h"
#endif

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept, so the tests can also run on a real
    // display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Private XDG folders, removed when main returns, keep the settings away from the user's own.
    QTemporaryDir home;
    const QByteArray config = (home.path() + "/config").toUtf8();
    const QByteArray data = (home.path() + "/data").toUtf8();
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    setenv("XDG_DATA_HOME", data.constData(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

#ifdef SKIN_TEST_WITH_SETTINGS
    // Settings with no association check and a private password file.
    const QString program = home.path() + "/program/";
    QDir().mkpath(program);
    QDir().mkpath(home.path() + "/config/player");
    // The ini file is written before Init reads the settings.
    WritePrivateProfileStringA("SYSTEM", "AUTOCHK", "0",
                               (home.path() + "/config/player/Player.ini").toUtf8().constData());
    CSetting::SetProgramFolder(program);
    CSetting *settings = CSetting::GetInstance();
    settings->SetPasswordStore(std::make_unique<CAuthzFileStore>(
        home.path() + "/config/player/authz.dat", QByteArray(40, '7')));
    // Init runs only after the program folder and the password store are set.
    settings->Init({"/nowhere/Corvane"});
#endif
    return RUN_ALL_TESTS();
}
