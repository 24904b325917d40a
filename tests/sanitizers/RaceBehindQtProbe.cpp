// Races in our own code whose stacks run through Qt, as the main window's
// slots, the engine callbacks it receives as posted events and jobs on Qt's
// thread pool do. Under ThreadSanitizer with the project's suppressions each
// race must still be reported (in TouchShared), and a sound hand-off by a
// posted event must not be.
//
//   slot     a slot on the main thread and a worker thread both write
//   posted   a worker posts an event, then writes what the handler writes
//   pool     a pool job and the main thread both write
//   handoff  a worker writes, then posts an event whose handler reads
#include "uiskin/PostEvent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace
{

int g_shared = 0;

// One named function for every racing access, so that the report's summary
// line names it whichever access TSan sees second.
[[gnu::noinline]] void TouchShared(int value)
{
    g_shared += value;
}

const QEvent::Type kSharedEvent = static_cast<QEvent::Type>(QEvent::User + 1);

class CSharedReader : public QObject
{
public:
    explicit CSharedReader(bool write) : m_write(write) {}
    int seen = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kSharedEvent)
            return QObject::event(event);
        if (m_write)
            TouchShared(1);
        seen = g_shared;
        QCoreApplication::quit();
        return true;
    }

private:
    bool m_write;
};

int RaceInSlot(QCoreApplication &app)
{
    std::thread worker([] { TouchShared(2); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &app, [] {
        TouchShared(1);
        QCoreApplication::quit();
    });
    timer.start(0);
    app.exec();
    worker.join();
    return 0;
}

int ThroughPostedEvent(QCoreApplication &app, bool race)
{
    CSharedReader reader(race);
    std::thread worker;
    QTimer::singleShot(0, &app, [&] {
        worker = std::thread([&] {
            g_shared = 1;
            PostEvent(&reader, std::make_unique<QEvent>(kSharedEvent));
            if (race)
                TouchShared(2);
        });
    });
    app.exec();
    worker.join();
    return reader.seen > 0 ? 0 : 1;
}

int RaceInPoolJob()
{
    QThreadPool pool;
    pool.start([] { TouchShared(1); });
    TouchShared(2);
    pool.waitForDone();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc == 2 ? argv[1] : "";
    QCoreApplication app(argc, argv);
    if (std::strcmp(mode, "slot") == 0)
        return RaceInSlot(app);
    if (std::strcmp(mode, "posted") == 0)
        return ThroughPostedEvent(app, true);
    if (std::strcmp(mode, "pool") == 0)
        return RaceInPoolJob();
    if (std::strcmp(mode, "handoff") == 0)
        return ThroughPostedEvent(app, false);
    std::fprintf(stderr, "usage: %s slot|posted|pool|handoff\n", argv[0]);
    return 2;
}
