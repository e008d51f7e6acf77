#include "platform/gfx/BandThreads.h"

namespace gfx::detail {

BandThreads::BandThreads(int workers)
{
    threads_.reserve(size_t(workers > 0 ? workers : 0));
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this, i] { Work(i + 1); });
}

BandThreads::~BandThreads()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void BandThreads::Run(Job job, void* context)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        job_ = job;
        context_ = context;
        running_ = int(threads_.size());
        ++round_;
    }
    wake_.notify_all();
    job(context, 0);
    std::unique_lock<std::mutex> guard(lock_);
    finished_.wait(guard, [this] { return running_ == 0; });
    job_ = nullptr;
    context_ = nullptr;
}

void BandThreads::Work(int band)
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
        job(context, band);
        bool last;
        {
            std::lock_guard<std::mutex> guard(lock_);
            last = --running_ == 0;
        }
        if (last)
            finished_.notify_one();
    }
}

} // namespace gfx::detail
