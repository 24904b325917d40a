/*
 * Maps a tile key to a PNG file under a root folder, and reads or writes that file. The default
 * constructor takes the root from XDG_CACHE_HOME or ~/.cache. PathOf builds every path, so Read
 * and Write always agree on where a tile lives. Read also reports staleness from the file's
 * modification time.
 */
#include "TileCache.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>

CTileCache::CTileCache()
{
    const char *xdg = std::getenv("XDG_CACHE_HOME");
    // An empty XDG_CACHE_HOME counts as unset, the same as a missing one.
    QString base = xdg && *xdg ? QString::fromLocal8Bit(xdg) : QString();
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    m_root = base + QStringLiteral("/corvane/tiles");
}

QString CTileCache::PathOf(const TileKey &key) const
{
    return QStringLiteral("%1/%2/%3/%4/%5.png")
        .arg(m_root)
        .arg(key.type)
        .arg(key.z)
        .arg(key.x)
        .arg(key.y);
}

QImage CTileCache::Read(const TileKey &key, bool *stale) const
{
    const QString path = PathOf(key);
    const QFileInfo info(path);
    if (!info.isFile())
        return QImage();
    QImage image(path, "PNG");
    if (stale) {
        // A tile modified more than kMaxAgeSeconds ago is still returned, only flagged stale.
        const qint64 age = info.lastModified().secsTo(QDateTime::currentDateTime());
        *stale = age > kMaxAgeSeconds;
    }
    return image;
}

bool CTileCache::Write(const TileKey &key, const QImage &image) const
{
    const QString path = PathOf(key);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Returning before commit leaves any existing tile unchanged, because QSaveFile discards data
    // that was never committed.
    if (!image.save(&file, "PNG"))
        return false;
    return file.commit();
}
