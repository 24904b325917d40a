// Shared set-up of the playback tests (see PlaybackTestMain.cpp).
#pragma once

#include <QString>
#include <string>

QString TestHome();
// The program folder of the run, with a trailing '/'.
QString TestProgramFolder();
QString TestIniPath();
// Writes one Player.ini value; ReloadSettings makes the settings read it.
void WriteIni(const char *section, const char *key, int value);
void ReloadSettings();

// Hooks of each test program: run before the application object exists and
// after the tests (the display tests start and stop their X server here).
void PlaybackTestSetUp(int argc, char **argv);
void PlaybackTestTearDown();
bool HaveTestDisplay();
// Why the X server did not start in time; empty when it runs or is not
// installed.
std::string TestDisplayFailure();
