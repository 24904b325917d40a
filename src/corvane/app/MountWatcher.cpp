/*
 * Watches the mount table: when the file opens, a notifier on its exceptional condition calls
 * CheckNow; otherwise a timer calls it every kPollMs. CheckNow rereads the whole table and emits
 * mountsChanged only when its bytes differ from the last copy, which the constructor seeds.
 */
#include "corvane/app/MountWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

CMountWatcher::CMountWatcher(const QString &path, bool pollOnly, QObject *parent)
    : QObject(parent), m_strPath(path)
{
    m_last = ReadTable();
    if (!pollOnly)
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // m_fd stays -1 when pollOnly is set or the open fails, so the timer is used instead.
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &CMountWatcher::CheckNow);
        return;
    }
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CMountWatcher::CheckNow);
    m_poll.start();
}

CMountWatcher::~CMountWatcher()
{
    // The notifier goes before its descriptor is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray CMountWatcher::ReadTable() const
{
    QFile file(m_strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The proc file has no size: read until the end.
    return file.readAll();
}

void CMountWatcher::CheckNow()
{
    if (m_fd >= 0) {
        // The condition stays raised until the table is read through again
        // on the watched descriptor.
        ::lseek(m_fd, 0, SEEK_SET);
        char buffer[4096];
        while (::read(m_fd, buffer, sizeof buffer) > 0) {
        }
    }
    QByteArray now = ReadTable();
    // A failed read gives an empty table, so a failed read after a good one counts as a change.
    if (now == m_last)
        return;
    m_last = std::move(now);
    emit mountsChanged();
}
