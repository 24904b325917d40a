/*
 * Keeps a FIFO queue of wanted tile keys and a table of running replies, and starts requests from
 * the queue until four are in flight. SetWanted reshapes the queue and StartNext drains it.
 * OnFinished, wired to the network manager's finished signal, decodes each reply, emits
 * TileArrived or TileFailed, then starts the next request. A key counts as busy while it is queued
 * or running, so it is not requested twice at once.
 */
#include "TileFetcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace
{

QByteArray UserAgent()
{
    return QByteArrayLiteral("Corvane/0.1 (vehicle recording player)");
}

} // namespace

CTileFetcher::CTileFetcher(QObject *parent) : QObject(parent)
{
    connect(&m_network, &QNetworkAccessManager::finished, this, &CTileFetcher::OnFinished);
}

bool CTileFetcher::IsBusy(const TileKey &key) const
{
    if (std::find(m_queue.begin(), m_queue.end(), key) != m_queue.end())
        return true;
    for (const TileKey &running : m_running) {
        if (running == key)
            return true;
    }
    return false;
}

void CTileFetcher::SetWanted(const QList<TileKey> &wanted)
{
    const QSet<TileKey> keep(wanted.begin(), wanted.end());
    // Only queued keys are dropped; requests already running go on and still emit their signal.
    std::erase_if(m_queue, [&keep](const TileKey &k) { return !keep.contains(k); });
    for (const TileKey &key : wanted) {
        // Checking after each push also skips a key that appears more than once in wanted.
        if (!IsBusy(key))
            m_queue.push_back(key);
    }
    StartNext();
}

void CTileFetcher::StartNext()
{
    while (m_running.size() < kMaxRequests && !m_queue.empty()) {
        const TileKey key = m_queue.front();
        m_queue.pop_front();
        QString address = m_address;
        address.replace(QLatin1String("{z}"), QString::number(key.z))
            .replace(QLatin1String("{x}"), QString::number(key.x))
            .replace(QLatin1String("{y}"), QString::number(key.y));
        const QUrl url(address);
        // An empty or invalid address fails the tile at once and moves on to the next key, so the
        // queue does not stall.
        if (m_address.isEmpty() || !url.isValid()) {
            emit TileFailed(key);
            continue;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
        request.setTransferTimeout(kTimeoutMs);
        QNetworkReply *reply = m_network.get(request);
        m_running.insert(reply, key);
        // A tile larger than the cap is abandoned while it arrives.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxBytes)
                reply->abort();
        });
    }
}

void CTileFetcher::OnFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    const auto it = m_running.find(reply);
    // Replies not started by StartNext are ignored.
    if (it == m_running.end())
        return;
    const TileKey key = it.value();
    m_running.erase(it);

    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        // Reading one byte over the cap exposes an oversized body: 1 MiB + 1 bytes is rejected,
        // while exactly 1 MiB is decoded.
        const QByteArray bytes = reply->read(kMaxBytes + 1);
        if (bytes.size() <= kMaxBytes)
            image.loadFromData(bytes);
    }
    if (image.isNull())
        emit TileFailed(key);
    else
        emit TileArrived(key, image);
    StartNext();
}
