// The application: the order in which the program comes up and goes down,
// the single-instance rule with the hand-off of a path to a running
// instance, the application-wide keys, and the restart after a change of
// language or map type.
#pragma once

#include "corvane/app/AppKeyFilter.h"
#include "corvane/app/StopSignals.h"

#include <QApplication>
#include <QString>
#include <memory>

class CHandOffServer;

// Before the application object exists: the engine draws into X11 windows,
// so the program runs on X11 (XWayland under Wayland) unless told otherwise.
void PrepareApplicationEnvironment();

class CRoadlensApp : public QApplication
{
    Q_OBJECT
public:
    CRoadlensApp(int &argc, char **argv);
    ~CRoadlensApp() override;

    // The whole life of the program; returns the process's exit code: 0,
    // or 128 plus the number of the signal that stopped it.
    int InitInstance();

    // The start path of the command line (the first argument after the
    // program): type 2 for a folder, 1 for any other existing path, 0 when
    // there is none or it does not exist.
    static int ParseStartPath(const QStringList &arguments, QString *path);
    // Starts the program again by its absolute path, with no arguments.
    static bool RestartProgram(const QString &executable);

    CAppKeyFilter &GetKeyFilter() { return m_keys; }

private:
    // True when a running instance took the start over. One that does not
    // answer, or refuses, leaves the start to this process.
    bool HandOverToRunningInstance();
    void StartHandOffServer();
    void RunMainDialog();
    void ExitInstance();

    CAppKeyFilter m_keys;
    CStopSignals m_stopSignals;
    std::unique_ptr<CHandOffServer> m_pHandOff;
};
