/*
 * Builds the fixture the search tests read: a static temporary folder gets ".grec" recordings from
 * the recording writer under three roots, an empty date folder, and three folders holding only
 * flag files that test plug-ins recognise. GetSearchFolders keeps the result in a function-local
 * static, so the writing runs on the first call and every later call shares the same paths.
 */
#include "SearchRecordings.h"

#include "recwriter/RecWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Writes a two-channel, one-second recording at 176x144 and 5 fps and returns the first path the
// writer reports, which the tests use as a channel file.
QString Write(const QString &root, recwriter::DateTime start, bool alarm = false)
{
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(root.toStdString(), start, /*seconds*/ 1, /*channels*/ 2);
    plan.fps = 5;
    plan.keyInterval = 5;
    plan.width = 176;
    plan.height = 144;
    plan.alarm = alarm;
    const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    return QString::fromStdString(paths.front().string());
}

// Makes the parent folders first, because QFile does not create them, then leaves an empty file
// behind.
void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

SearchFolders WriteAll()
{
    // Static, so the directory and every path below it stay alive until program exit rather than
    // being removed when WriteAll returns.
    static QTemporaryDir dir;
    SearchFolders f;
    f.days = dir.path() + "/days";
    f.file0830 = Write(f.days, {2026, 5, 4, 8, 30, 0});
    Write(f.days, {2026, 5, 4, 10, 0, 0}, true);
    f.file2359 = Write(f.days, {2026, 5, 4, 23, 59, 59});
    f.file0000 = Write(f.days, {2026, 5, 5, 0, 0, 0});
    Write(f.days, {2026, 5, 5, 14, 0, 0});
    f.day4 = f.days + "/2026-05-04/";
    f.day5 = f.days + "/2026-05-05/";
    f.gap = dir.path() + "/gap";
    QDir().mkpath(f.gap + "/2026-05-03");
    Write(f.gap, {2026, 5, 4, 8, 30, 0});
    f.other = dir.path() + "/other";
    Write(f.other, {2026, 6, 1, 9, 0, 0});
    f.older = dir.path() + "/older";
    Touch(f.older + "/older.flag");
    f.handedOn = dir.path() + "/handed-on";
    Touch(f.handedOn + "/handon.flag");
    f.events = dir.path() + "/events";
    Touch(f.events + "/events.flag");
    return f;
}
} // namespace

const SearchFolders &GetSearchFolders()
{
    static const SearchFolders folders = WriteAll();
    return folders;
}
