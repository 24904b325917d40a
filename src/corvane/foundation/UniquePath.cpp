/*
 * Picks output paths that collide with no existing file, and cleans text into a single file-name
 * component.
 */
#include "corvane/foundation/UniquePath.h"

#include <QFileInfo>

QString MakeUniquePath(const QString &folder, const QString &name, const QString &extension)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith('/'))
        base += '/';
    base += name;
    for (int n = 0;; ++n) {
        // With name "clip" and extension ".avi", the tries are clip.avi, then clip_1.avi,
        // clip_2.avi and so on.
        const QString path = base + (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) + extension;
        if (path.toUtf8().size() > kMaxPathBytes)
            return {};
        // A dangling link also counts as taken, since exists follows links.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

QString ToFileNameComponent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c == '/' || c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar('_') : c;
    qsizetype dots = 0;
    // "..x" gives "x"; "..." gives an empty text.
    while (dots < out.size() && out[dots] == '.')
        ++dots;
    return out.mid(dots);
}
