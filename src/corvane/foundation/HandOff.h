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

// The socket's path in HandOffSocketFolder(); empty when there is no safe
// folder, and then no hand-off takes place.
QString HandOffSocketName();
// $XDG_RUNTIME_DIR when it is the user's private folder, else the folder
// "corvane-<uid>" in the temporary folder, made with mode 0700. Empty when
// that folder is not a real folder of this user closed to everyone else.
QString HandOffSocketFolder();

// Whether a request may be acted on: type 1 with an existing file, type 2
// with an existing folder, or type 0 with no path.
bool IsValidHandOff(int type, const QString &path);

// Sends one request to the running instance and waits for its answer.
HandOffResult SendHandOff(int type, const QString &path, int timeoutMs = 3000,
                          const QString &socketName = HandOffSocketName());

// The running instance's end. Valid requests raise handOffReceived (type 1
// or 2 with the path) or activationRequested (type 0); others are answered
// as refused and dropped, as is every connection from another user, unread,
// and a request whose sender stopped waiting before it was read.
class CHandOffServer : public QObject
{
    Q_OBJECT
public:
    explicit CHandOffServer(QObject *parent = nullptr);
    ~CHandOffServer() override;

    // Starts listening; a stale socket left by a crashed instance is removed.
    // False for an empty name.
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
