/*
 * Hands out band numbers under one mutex. Start publishes a job and raises the round number, which
 * wakes the workers; they and the thread in Join then claim bands until the count is reached.
 * Whoever finishes the last band signals Join, which clears the job so that Start may be called
 * again.
 */
#include "platform/gfx/BandThreads.h"

namespace gfx::detail {

BandThreads::BandThreads(int workers)
{
    threads_.reserve(size_t(workers > 0 ? workers : 0));
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this] { Work(); });
}

BandThreads::~BandThreads()
{
    // Workers look at stopping_ before they take up a new round, so a job already started is
    // finished first or its bands could be left undone.
    Join();
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool BandThreads::Claim(unsigned long long round, int& band)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The round number keeps a late worker from running its old job and context on a band of a
    // newer round.
    if (round != round_ || next_ >= count_)
        return false;
    band = next_++;
    return true;
}

void BandThreads::Finish()
{
    bool last;
    {
        std::lock_guard<std::mutex> guard(lock_);
        last = ++done_ == count_;
    }
    if (last)
        finished_.notify_all();
}

void BandThreads::Run(Job job, void* context, int bands)
{
    Start(job, context, bands);
    Join();
}

void BandThreads::Start(Job job, void* context, int bands)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        job_ = job;
        context_ = context;
        next_ = 0;
        done_ = 0;
        count_ = bands;
        ++round_;
    }
    running_ = true;
    wake_.notify_all();
}

void BandThreads::Join()
{
    if (!running_)
        return;
    unsigned long long round;
    Job job;
    void* context;
    {
        std::lock_guard<std::mutex> guard(lock_);
        round = round_;
        job = job_;
        context = context_;
    }
    int band;
    while (Claim(round, band)) {
        job(context, band);
        Finish();
    }
    std::unique_lock<std::mutex> guard(lock_);
    // All bands are claimed by now, but workers may still be running some, and context has to
    // outlive them.
    finished_.wait(guard, [this] { return done_ >= count_; });
    job_ = nullptr;
    context_ = nullptr;
    running_ = false;
}

void BandThreads::Work()
{
    unsigned long long seen = 0;
    for (;;) {
        Job job;
        void* context;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [&] { return stopping_ || round_ != seen; });
            if (stopping_)
                return;
            seen = round_;
            job = job_;
            context = context_;
        }
        // A worker that wakes late finds its round's bands taken (or a later round begun)
        // and goes back to sleep.
        int band;
        while (Claim(seen, band)) {
            job(context, band);
            Finish();
        }
    }
}

} // namespace gfx::detail
