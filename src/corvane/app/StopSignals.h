// SIGTERM and SIGINT end the program the way a confirmed close does. The
// handler only writes the signal's number into a pipe; the main thread reads
// it and raises stopRequested, so the windows, the engine and the private
// temporary folder are all released as after a normal close.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

class CStopSignals : public QObject
{
    Q_OBJECT
public:
    explicit CStopSignals(QObject *parent = nullptr);
    // Puts the handlers that were there before back.
    ~CStopSignals() override;

    // Catches SIGTERM and SIGINT once each: a second one of a kind ends the
    // process at once, in case the close itself hangs. False when the pipe
    // could not be made.
    bool Install();
    // The last signal that arrived, 0 while none did.
    int Received() const { return m_nReceived; }

signals:
    void stopRequested(int signalNumber);

private:
    void OnReadable();

    int m_fds[2] = {-1, -1}; // read end, write end
    QSocketNotifier *m_pNotifier = nullptr;
    struct sigaction m_previous[2] = {};
    bool m_bInstalled = false;
    int m_nReceived = 0;
};
