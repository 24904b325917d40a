/*
 * Picks the message for a recording that failed to open and logs the failure. Files found missing
 * outrank whatever the open answered.
 */
#include "corvane/tools/TaskOpenFailure.h"

#include "common/LogWriter.h"

#include <QFileInfo>

namespace
{
constexpr int kTextFileGone = 10505;
constexpr int kTextCardUnread = 10504;
constexpr int kTextTaskUnopened = 11081;
constexpr int kOpenReadError = 4;
} // namespace

TaskOpenFailure DescribeTaskOpenFailure(const QStringList &paths, int openResult)
{
    QStringList missing;
    // Empty paths are skipped and never reported as gone.
    for (const QString &path : paths)
        if (!path.isEmpty() && !QFileInfo::exists(path))
            missing << path;
    TaskOpenFailure failure;
    if (!missing.isEmpty())
        failure = {kTextFileGone, missing.join(QLatin1Char('\n'))};
    else if (openResult == kOpenReadError)
        failure = {kTextCardUnread, QString()};
    else
        failure = {kTextTaskUnopened, QString()};
    // The log line is written whichever message was chosen.
    CLogWriter::Instance()->WriteFormat(2, "Task not opened (%d): %s", openResult,
                                        paths.join(QLatin1String(", ")).toUtf8().constData());
    return failure;
}
