/*
 * Splits command lines at quote-then-blank boundaries and starts detached processes.
 */
#include "corvane/foundation/CommandLine.h"

#include <QProcess>

namespace
{
QString TrimPiece(QString piece)
{
    while (piece.startsWith('"'))
        piece.remove(0, 1);
    while (piece.endsWith('"'))
        piece.chop(1);
    return piece.trimmed();
}
} // namespace

void SplitCommandLine(const QString &line, QStringList &pieces)
{
    if (line.isEmpty())
        return;
    qsizetype start = 0;
    // Starting at 1 lets each step look at the previous character; for "a b" "c" d with its
    // quotes, the cuts give a b, c and d.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line.at(i) == ' ' && line.at(i - 1) == '"') {
            const QString piece = TrimPiece(line.mid(start, i - start));
            if (!piece.isEmpty())
                pieces << piece;
            start = i + 1;
        }
    }
    // The text after the last cut is the final piece, dropped when only quotes or blanks remain.
    const QString last = TrimPiece(line.mid(start));
    if (!last.isEmpty())
        pieces << last;
}

bool StartProcess(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}
