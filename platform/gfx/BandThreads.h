#pragma once
// A small pool of threads that runs one job on several bands at once: the calling thread
// and the workers take the bands one by one until none is left, so a worker kept waiting by
// a busy core leaves its band to the others, and a thread that comes late finds the last
// bands left to it. Internal to the device, which owns one and
// joins it when it goes.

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
    // Runs job(context, band) for bands 0 .. bands - 1 and returns when all have finished.
    void Run(Job job, void* context, int bands);
    // The same in two steps: Start hands the bands to the workers and returns at once; Join
    // takes the bands no worker has begun and returns when all have finished. One job at a
    // time: Start again only after Join.
    void Start(Job job, void* context, int bands);
    void Join();
    bool Running() const { return running_; }

private:
    void Work();
    // The next band of the given round, false when they are all taken or the round is over.
    bool Claim(unsigned long long round, int& band);
    void Finish(); // one band done

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    unsigned long long round_ = 0; // counts the jobs handed out
    int next_ = 0;                 // the round's next band to take
    int done_ = 0;                 // the round's bands finished
    int count_ = 0;                // the round's bands
    bool stopping_ = false;
    Job job_ = nullptr;
    void* context_ = nullptr;
    bool running_ = false; // started and not yet joined (the calling thread's own)
    std::vector<std::thread> threads_;
};

} // namespace gfx::detail
