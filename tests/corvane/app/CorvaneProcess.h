// The program itself started as a process on the tests' X server, with a
// private home: settings, runtime folder (the hand-off socket), temporary
// folder and caches; and the user's hands through xdotool.
#pragma once

#include "TempFolder.h"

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
    // A variable of the programs' environment, in place of the home's own.
    void SetVariable(const QString &name, const QString &value) { m_extra.insert(name, value); }
    QString SocketPath() const;
    // The program's TMPDIR.
    QString TempPath() const;
    QString IniPath() const;
    const TempFolder &Folder() const { return m_folder; }

private:
    TempFolder m_folder;
    QProcessEnvironment m_extra;
};

class CorvaneProcess
{
public:
    // traces: CORVANE_TRACE=1, the traces going to a file of the home (a
    // pipe nobody reads would stall the program once full). workingFolder:
    // the process's own, else the test's.
    CorvaneProcess(const CorvaneHome &home, const QStringList &arguments, bool traces = true,
                   const QString &workingFolder = QString());
    ~CorvaneProcess();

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
};

// The program in the build's program folder.
QString CorvaneProgram();
// Runs xdotool on the tests' X server; false when it failed or is missing.
bool Xdotool(const QStringList &arguments, QString *output = nullptr);
bool HaveXdotool();
// A picture of the whole screen of the tests' X server, null when none.
QImage GrabScreen();
// Whether the first video cell of a 1024 x 768 screen shows a synthetic
// recording's strongly coloured picture (the skin around it is grey).
bool FirstCellShowsVideo(const QImage &screen);
