#include "corvane/engine/EngineMessageRegistry.h"

#include "uiskin/WndMessageEvent.h"

#include <QObject>
#include <map>
#include <mutex>

namespace
{

struct Registry {
    std::mutex lock;
    std::map<HWND, QObject *> receivers; // guarded by lock
    HWND next = 1;                       // guarded by lock
};

Registry &TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

HWND RegisterEngineReceiver(QObject *receiver)
{
    Registry &r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    const HWND id = r.next++;
    if (r.next == 0)
        r.next = 1;
    r.receivers[id] = receiver;
    return id;
}

void UnregisterEngineReceiver(HWND id)
{
    Registry &r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.receivers.erase(id);
}

bool PostToEngineReceiver(HWND id, UINT message, WPARAM wParam, LPARAM lParam)
{
    Registry &r = TheRegistry();
    // The post happens under the lock so the receiver cannot unregister and
    // die between the look-up and the post.
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.receivers.find(id);
    if (it == r.receivers.end() || !it->second)
        return false;
    return PostWndMessage(it->second, message, wParam, lParam) != FALSE;
}
