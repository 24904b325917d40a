/*
 * Serves each loopback connection by collecting bytes until the blank line that ends the HTTP
 * headers. It then records the request path and User-Agent, builds a body from the public answer
 * field, writes one response and closes. Each socket's request buffer is a shared_ptr captured by
 * its readyRead lambda, so partial reads add up across signals.
 */
#include "TileServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>
#include <memory>

CTileServer::CTileServer()
{
    // Port 0 lets the system pick a free port, which Port() and Address() report afterwards.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &CTileServer::OnConnection);
}

QString CTileServer::Address() const
{
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(Port());
}

void CTileServer::OnConnection()
{
    // Take every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Kept alive by the lambda's copy, because the headers may arrive over several readyRead
        // signals.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> lines = request->split('\n');
            // A request line such as "GET /3/4/2.png HTTP/1.1" splits into method, path and
            // version; value(1) yields an empty path if the line is malformed.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            requests << QString::fromLatin1(first.value(1));
            for (const QByteArray &line : lines) {
                // Header names match in any case; mid(11) skips the 11 characters of
                // "user-agent:", trimmed drops the '\r', and the last such line wins.
                if (line.toLower().startsWith("user-agent:"))
                    lastUserAgent = line.mid(11).trimmed();
            }
            QByteArray body;
            QByteArray status = "200 OK";
            switch (answer) {
            case Answer::Tile: {
                QImage tile(256, 256, QImage::Format_RGB32);
                tile.fill(colour);
                QBuffer out(&body);
                out.open(QIODevice::WriteOnly);
                tile.save(&out, "PNG");
                break;
            }
            case Answer::NotFound:
                status = "404 Not Found";
                body = "missing";
                break;
            case Answer::Garbage:
                // Garbage keeps status 200 and the PNG type, so only decoding the bytes fails.
                body = QByteArray(3000, 'x');
                break;
            case Answer::Huge:
                body = QByteArray(2 * 1024 * 1024, 'y');
                break;
            }
            // Every answer, the 404 included, is labelled image/png and carries its exact length.
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
            socket->write(body);
            // Qt closes only after the pending bytes have been written, then the disconnected
            // signal deletes the socket.
            socket->disconnectFromHost();
        });
    }
}
