// A loopback HTTP server for map tiles: answers "/z/x/y.png" with a solid
// PNG of its colour, or with what a test asks for (404, bytes that are no
// picture, a body over the size cap), and records every request path.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class CTileServer : public QObject
{
public:
    enum class Answer { Tile, NotFound, Garbage, Huge };

    CTileServer();
    quint16 Port() const { return m_server.serverPort(); }
    QString Address() const;
    void Close() { m_server.close(); }

    QColor colour = QColor(40, 160, 90);
    Answer answer = Answer::Tile;
    QStringList requests;
    QByteArray lastUserAgent;

private:
    void OnConnection();

    QTcpServer m_server;
};
