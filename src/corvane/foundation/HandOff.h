// A second start of the program hands its command-line path to the running
// instance over a per-user local socket (user-only access).
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

enum HandOffType {
    kHandOffNothing = 0, // only asks the running instance to come forward
    kHandOffFile = 1,
    kHandOffFolder = 2,
};

enum class HandOffResult {
    NoInstance, // nobody listens: this start is the first instance
    Accepted,
    Refused,
};

// The socket's name: a path in $XDG_RUNTIME_DIR, else a per-user name in the
// temporary folder.
QString HandOffSocketName();

// Whether a request may be acted on: type 1 with an existing file, type 2
// with an existing folder, or type 0 with no path.
bool IsValidHandOff(int type, const QString &path);

// Sends one request to the running instance and waits for its answer.
HandOffResult SendHandOff(int type, const QString &path, int timeoutMs = 3000,
                          const QString &socketName = HandOffSocketName());

// The running instance's end. Valid requests raise handOffReceived (type 1
// or 2 with the path) or activationRequested (type 0); others are answered
// as refused and dropped.
class CHandOffServer : public QObject
{
    Q_OBJECT
public:
    explicit CHandOffServer(QObject *parent = nullptr);
    ~CHandOffServer() override;

    // Starts listening; a stale socket left by a crashed instance is removed.
    bool Listen(const QString &socketName = HandOffSocketName());
    QString SocketPath() const;

signals:
    void handOffReceived(int type, const QString &path);
    void activationRequested();

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
