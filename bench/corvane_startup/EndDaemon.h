// Ends a helper daemon the benchmark started: asked first, killed if it
// does not go.
#pragma once

#include <QProcess>

inline void EndDaemon(QProcess &daemon)
{
    if (daemon.state() == QProcess::NotRunning)
        return;
    daemon.terminate();
    if (!daemon.waitForFinished(5000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
}
