// Tells when a volume is mounted or unmounted: the kernel marks the mount
// table readable with an exceptional condition on every change; where that
// file cannot be watched, its content is compared every few seconds.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QSocketNotifier;

class CMountWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;

    // path: the mount table (another file in tests); pollOnly skips the notifier.
    explicit CMountWatcher(const QString &path = QStringLiteral("/proc/self/mountinfo"),
                           bool pollOnly = false, QObject *parent = nullptr);
    ~CMountWatcher() override;

    bool IsPolling() const { return m_poll.isActive(); }
    // Compares the table with the last one read; emits on a difference.
    void CheckNow();

signals:
    void mountsChanged();

private:
    QByteArray ReadTable() const;

    QString m_strPath;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_poll;
    QByteArray m_last;
};
