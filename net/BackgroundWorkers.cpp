/*
 * Keeps every started thread in one mutex-guarded list until a later start joins it, once its work
 * is flagged as done, or the final wait joins it regardless.
 */
#include "net/BackgroundWorkers.h"

#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Worker {
    std::thread thread;
    bool finished = false;
};

// Program-wide by nature: a worker outlives whatever started it.
struct WorkerList {
    std::mutex mutex;
    std::list<std::shared_ptr<Worker>> workers;
};

WorkerList& Workers()
{
    static WorkerList list;
    return list;
}

std::list<std::shared_ptr<Worker>> TakeWorkers(bool finishedOnly)
{
    WorkerList& list = Workers();
    std::lock_guard lock(list.mutex);
    std::list<std::shared_ptr<Worker>> taken;
    for (auto it = list.workers.begin(); it != list.workers.end();) {
        // Taken before the splice, which moves this node, and the iterator with it, into the other
        // list.
        auto next = std::next(it);
        if (!finishedOnly || (*it)->finished)
            taken.splice(taken.end(), list.workers, it);
        it = next;
    }
    return taken;
}

void Join(std::list<std::shared_ptr<Worker>>& workers)
{
    for (auto& worker : workers)
        if (worker->thread.joinable())
            worker->thread.join();
}

} // namespace

void StartBackgroundWorker(std::function<void()> work)
{
    auto finished = TakeWorkers(true);
    Join(finished);
    auto worker = std::make_shared<Worker>();
    WorkerList& list = Workers();
    std::lock_guard lock(list.mutex);
    worker->thread = std::thread([worker, run = std::move(work)] {
        run();
        std::lock_guard done(Workers().mutex);
        worker->finished = true;
    });
    list.workers.push_back(std::move(worker));
}

void JoinBackgroundWorkers()
{
    auto all = TakeWorkers(false);
    // Joined with the mutex free: a worker locks it to set its flag, so waiting while holding it
    // would deadlock.
    Join(all);
}
