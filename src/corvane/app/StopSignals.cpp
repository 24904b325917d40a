/*
 * Turns SIGTERM and SIGINT into a Qt signal on the main thread through a pipe. Install makes the
 * pipe, hands its write end to OnStopSignal and watches the read end, so each signal's number
 * arrives in OnReadable as one byte and is emitted as stopRequested. The destructor puts the
 * earlier handlers back before it closes the pipe.
 */
#include "corvane/app/StopSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The order of kSignals is also the order of m_previous: index 0 is SIGTERM and index 1 is SIGINT.
constexpr int kSignals[2] = {SIGTERM, SIGINT};
volatile std::sig_atomic_t g_writeFd = -1;

void OnStopSignal(int signalNumber)
{
    // Only what is safe inside a signal handler.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The write end is -1 before Install and after destruction, so a signal in either state writes
    // nothing.
    if (g_writeFd >= 0) {
        const ssize_t written = ::write(g_writeFd, &byte, 1);
        static_cast<void>(written); // a full pipe already holds a stop
    }
    // The interrupted code must see its own errno, not the one that write may have set.
    errno = saved;
}
} // namespace

CStopSignals::CStopSignals(QObject *parent) : QObject(parent)
{
}

CStopSignals::~CStopSignals()
{
    // The handlers go back before the pipe closes, so no handler writes into a closed descriptor.
    if (m_bInstalled) {
        for (int i = 0; i < 2; ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
        g_writeFd = -1;
    }
    for (int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}

bool CStopSignals::Install()
{
    if (m_bInstalled)
        return true;
    // Non-blocking ends: the handler's write never waits on a full pipe, and OnReadable's loop
    // ends once the pipe is empty.
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // With both ends at -1 the destructor closes nothing, and a later Install can try again.
        m_fds[0] = m_fds[1] = -1;
        return false;
    }
    m_pNotifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    g_writeFd = m_fds[1];

    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    m_bInstalled = true;
    return true;
}

void CStopSignals::OnReadable()
{
    unsigned char byte = 0;
    // Reads every queued byte, so two signals before one wake-up emit two stops, and m_nReceived
    // ends as the later one.
    while (::read(m_fds[0], &byte, 1) == 1) {
        m_nReceived = byte;
        emit stopRequested(byte);
    }
}
