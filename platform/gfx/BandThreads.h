#pragma once
// A small pool of threads that runs one job on several bands at once: band 0 on the
// calling thread, band i on worker i. Internal to the device, which owns one and joins it
// when it goes.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace gfx::detail {

class BandThreads {
public:
    using Job = void (*)(void* context, int band);

    explicit BandThreads(int workers);
    ~BandThreads();
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;

    int Workers() const { return int(threads_.size()); }
    // Runs job(context, band) for bands 0 .. Workers() and returns when all have finished.
    void Run(Job job, void* context);

private:
    void Work(int band);

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    unsigned long long round_ = 0; // counts the jobs handed out
    int running_ = 0;              // workers still on this round's job
    bool stopping_ = false;
    Job job_ = nullptr;
    void* context_ = nullptr;
    std::vector<std::thread> threads_;
};

} // namespace gfx::detail
