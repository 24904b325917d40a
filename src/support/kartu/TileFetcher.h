// Fetches tiles over HTTP(S): at most four requests at a time, a 10 s
// timeout, at most 1 MiB per tile, a User-Agent naming the program; a tile
// counts only when its bytes decode as an image.
#pragma once

#include "TileCache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <deque>

class QNetworkReply;

class CTileFetcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxRequests = 4;
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    explicit CTileFetcher(QObject *parent = nullptr);

    // The address with {z} {x} {y}; tiles of this fetcher use it.
    void SetAddress(const QString &address) { m_address = address; }
    // Tiles still waiting that are not in wanted are forgotten; wanted tiles
    // not yet asked for are queued in the given order.
    void SetWanted(const QList<TileKey> &wanted);
    bool IsBusy(const TileKey &key) const;

signals:
    void TileArrived(const TileKey &key, const QImage &image);
    void TileFailed(const TileKey &key);

private:
    void StartNext();
    void OnFinished(QNetworkReply *reply);

    QNetworkAccessManager m_network;
    QString m_address;
    std::deque<TileKey> m_queue;
    QHash<QNetworkReply *, TileKey> m_running;
};
