// Tiles on disk: $XDG_CACHE_HOME/corvane/tiles/<type>/<z>/<x>/<y>.png, the
// path built from integers only. A tile older than seven days is still shown
// but fetched again.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

struct TileKey {
    int type = 0;
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey &o) const
    {
        return type == o.type && z == o.z && x == o.x && y == o.y;
    }
};

inline size_t qHash(const TileKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.type, k.z, k.x, k.y);
}

class CTileCache
{
public:
    // The cache folder of the user ($XDG_CACHE_HOME, else ~/.cache).
    CTileCache();
    explicit CTileCache(const QString &root) : m_root(root) {}

    QString PathOf(const TileKey &key) const;
    // A null image when there is no readable tile; stale tells its age.
    QImage Read(const TileKey &key, bool *stale) const;
    // Stores a decoded tile as PNG (written beside, then renamed).
    bool Write(const TileKey &key, const QImage &image) const;

    static constexpr qint64 kMaxAgeSeconds = 7 * 24 * 3600;

private:
    QString m_root;
};
