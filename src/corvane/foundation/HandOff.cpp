#include "corvane/foundation/HandOff.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr quint32 kMagic = 0x43564831; // "CVH1"
constexpr quint8 kAnswerAccepted = 1;
constexpr quint8 kAnswerRefused = 0;
// Bigger requests are not ours; they are dropped unread.
constexpr qint64 kMaxRequestBytes = 64 * 1024;
constexpr int kMaxPathChars = 4096;

// A real folder (not a symlink) owned by this user that nobody else may use.
bool IsPrivateFolder(const QString &path)
{
    struct stat info {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Whether the process at the other end runs as this user. Without a way to
// ask, the private folder alone keeps others out.
bool IsPeerThisUser(const QLocalSocket *socket)
{
#ifdef SO_PEERCRED
    const qintptr fd = socket->socketDescriptor();
    struct ucred peer {
    };
    socklen_t length = sizeof(peer);
    if (fd < 0 ||
        ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof(peer))
        return false;
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}
// Whether the sender has closed its end: it stopped waiting for the answer
// (this instance was too slow) and went on alone, so the request is stale.
bool IsSenderGone(const QLocalSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0 || socket->state() != QLocalSocket::ConnectedState)
        return true;
    char next = 0;
    return ::recv(static_cast<int>(fd), &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
} // namespace

QString HandOffSocketName()
{
    const QString folder = HandOffSocketFolder();
    return folder.isEmpty() ? QString() : folder + "/corvane-handoff";
}

QString HandOffSocketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return runtime;
    const QString folder = QDir::tempPath() + QStringLiteral("/corvane-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Whether made just now or found, it must be ours and closed to others:
    // anyone may create that name first in the shared temporary folder.
    return IsPrivateFolder(folder) ? folder : QString();
}

bool IsValidHandOff(int type, const QString &path)
{
    switch (type) {
    case kHandOffNothing:
        return path.isEmpty();
    case kHandOffFile:
        // A file that does not exist is taken too: the running window says so.
        return !path.isEmpty() && (QFileInfo(path).isFile() || !QFileInfo::exists(path));
    case kHandOffFolder:
        return !path.isEmpty() && QFileInfo(path).isDir();
    default:
        return false;
    }
}

HandOffResult SendHandOff(int type, const QString &path, int timeoutMs, const QString &socketName)
{
    if (socketName.isEmpty())
        return HandOffResult::NoInstance;
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return HandOffResult::NoInstance;

    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // The running instance has another working folder.
        const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
        out << kMagic << qint32(type) << absolute;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(request.size());
    }
    framed += request;
    socket.write(framed);
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOffResult::Refused;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return HandOffResult::Refused;
    }
    char answer = 0;
    socket.read(&answer, 1);
    socket.disconnectFromServer();
    return static_cast<quint8>(answer) == kAnswerAccepted ? HandOffResult::Accepted
                                                          : HandOffResult::Refused;
}

CHandOffServer::CHandOffServer(QObject *parent) : QObject(parent)
{
}

CHandOffServer::~CHandOffServer() = default;

bool CHandOffServer::Listen(const QString &socketName)
{
    if (socketName.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &CHandOffServer::OnNewConnection);
    }
    // Someone answering there is the running instance. (With user-only access
    // the socket is made aside and renamed into place, so listen() alone would
    // silently take the name over.)
    QLocalSocket probe;
    probe.connectToServer(socketName);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Nobody answers: whatever is left there is stale.
    QLocalServer::removeServer(socketName);
    return m_server->listen(socketName);
}

QString CHandOffServer::SocketPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void CHandOffServer::OnNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsPeerThisUser(socket)) {
            // Another user's request is not read at all.
            socket->write(reinterpret_cast<const char *>(&kAnswerRefused), 1);
            socket->disconnectFromServer();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CHandOffServer::OnReadyRead(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    QDataStream sizeIn(socket->peek(4));
    sizeIn.setVersion(QDataStream::Qt_6_0);
    quint32 size = 0;
    sizeIn >> size;
    if (size > kMaxRequestBytes) {
        socket->write(reinterpret_cast<const char *>(&kAnswerRefused), 1);
        socket->disconnectFromServer();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size))
        return;
    socket->read(4);
    const QByteArray request = socket->read(size);

    QDataStream in(request);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 type = -1;
    QString path;
    in >> magic >> type >> path;
    const bool wellFormed = in.status() == QDataStream::Ok && magic == kMagic &&
                            path.size() <= kMaxPathChars && in.atEnd();
    const bool accepted = wellFormed && IsValidHandOff(type, path) && !IsSenderGone(socket);
    const quint8 answer = accepted ? kAnswerAccepted : kAnswerRefused;
    socket->write(reinterpret_cast<const char *>(&answer), 1);
    socket->flush();
    socket->disconnectFromServer();
    if (!accepted)
        return;
    if (type == kHandOffNothing)
        emit activationRequested();
    else
        emit handOffReceived(type, path);
}
