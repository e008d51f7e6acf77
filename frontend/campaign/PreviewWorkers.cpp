/*
 * Runs level preview jobs on detached threads and keeps one shared record of how many are running
 * and whether they should stop. Each job is handed the stop flag and has to watch it itself.
 * StopPreviewWorkers raises the flag and waits a limited time for the count to reach zero; new
 * jobs are then refused until AllowPreviewWorkers lowers it.
 */
#include "frontend/campaign/PreviewWorkers.h"

#include "app/Log.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct PreviewWorkerBook {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    // Atomic because jobs read it without holding the mutex.
    std::atomic<bool> stop{false};
};

// Shared with every worker, so that it outlives an abandoned one even at the process's end.
const std::shared_ptr<PreviewWorkerBook>& Book()
{
    static const auto book = std::make_shared<PreviewWorkerBook>();
    return book;
}

} // namespace

bool StartPreviewWorker(PreviewJob job)
{
    std::shared_ptr<PreviewWorkerBook> book = Book();
    std::lock_guard lock(book->mutex);
    if (book->stop.load())
        return false;
    try {
        std::thread([book, job = std::move(job)] {
            try {
                job(book->stop);
            } catch (const std::exception& e) {
                WriteLog("WARNING: a level preview worker failed: %s\n", e.what());
            }
            std::lock_guard ended(book->mutex);
            --book->running;
            book->ended.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        WriteLog("Thread error %d\n", e.code().value());
        return false;
    }
    // Counted while the lock is still held, so even a job that ends at once cannot lower the count
    // before it is raised here. A thread that failed to start is not counted.
    ++book->running;
    return true;
}

int RunningPreviewWorkers()
{
    PreviewWorkerBook& book = *Book();
    std::lock_guard lock(book.mutex);
    return book.running;
}

int StopPreviewWorkers(std::chrono::milliseconds limit)
{
    PreviewWorkerBook& book = *Book();
    std::unique_lock lock(book.mutex);
    book.stop.store(true);
    book.ended.wait_for(lock, limit, [&] { return book.running == 0; });
    if (book.running > 0)
        WriteLog("Level previews: %d worker(s) still running after %lld ms are abandoned\n", book.running,
                 static_cast<long long>(limit.count()));
    return book.running;
}

void AllowPreviewWorkers()
{
    Book()->stop.store(false);
}
