// The program itself started as a process on the tests' X server, with a
// private home: settings, runtime folder (the hand-off socket), temporary
// folder and caches; and the user's hands through xdotool.
#pragma once

#include "TempFolder.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

// One private home shared by the processes of a test.
class CorvaneHome
{
public:
    // multi: Player.ini [CONFIG] Multi of the home's settings.
    explicit CorvaneHome(int multi = 0);

    QProcessEnvironment Environment() const;
    // Sets a variable of the environment the processes get (DISPLAY among
    // them: another X server than the tests' own).
    void SetVariable(const QString &name, const QString &value) { m_variables[name] = value; }
    // Preloads a library into the processes. Under a sanitizer whose runtime
    // is a shared library, the runtime goes first: ASan refuses to start
    // behind another preloaded library.
    void Preload(const QString &library);
    QString SocketPath() const;
    // The program's TMPDIR.
    QString TempPath() const;
    QString IniPath() const;
    const TempFolder &Folder() const { return m_folder; }

private:
    TempFolder m_folder;
    QMap<QString, QString> m_variables;
};

class CorvaneProcess
{
public:
    // traces: CORVANE_TRACE=1, the traces going to a file of the home (a
    // pipe nobody reads would stall the program once full). workingFolder:
    // the process's own, else the test's.
    CorvaneProcess(const CorvaneHome &home, const QStringList &arguments, bool traces = true,
                   const QString &workingFolder = QString());
    // Kills and reaps the process if it still runs; a test that dies
    // without this (a crash, a timeout's kill) takes the process along too.
    ~CorvaneProcess();
    CorvaneProcess(const CorvaneProcess &) = delete;
    CorvaneProcess &operator=(const CorvaneProcess &) = delete;

    QProcess &Process() { return m_process; }
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits until the debugging traces on stderr hold text.
    bool WaitForTrace(const QString &text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60));
    const QString &Traces() const { return m_traces; }
    // Its windows that are shown on the screen now (menus and message boxes
    // are windows of their own).
    QStringList ShownWindows();

private:
    QProcess m_process;
    QString m_strTraceFile;
    QString m_traces;
    QString m_display; // the X server it runs on
};

// Starts a program that dies with the test. Under ThreadSanitizer only
// while the test runs no thread of its own (see RunTool).
void StartProcess(QProcess &process, const QString &program, const QStringList &arguments);
// Runs a tool (on PATH) to its end with DISPLAY set to display, safely beside
// the test's threads: its exit code, -1 when it could not start or outlasted
// the timeout; output gets what it printed.
int RunTool(const QString &program, const QStringList &arguments, const QString &display,
            QString *output, std::chrono::milliseconds timeout);
// The program in the build's program folder.
QString CorvaneProgram();
// Runs xdotool on the tests' X server (or on display); false when it failed
// or is missing.
bool Xdotool(const QStringList &arguments, QString *output = nullptr,
             const QString &display = QString());
bool HaveXdotool();
// A picture of the whole screen of the tests' X server (or of display),
// null when none.
QImage GrabScreen(const QString &display = QString());
// Whether the first video cell of a 1024 x 768 screen shows a synthetic
// recording's strongly coloured picture (the skin around it is grey).
bool FirstCellShowsVideo(const QImage &screen);
