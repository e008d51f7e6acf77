// What a pause costs the work after it. The same pass over a frame's worth of memory (read
// 4 MB, write 4 MB), timed in the thread's CPU time, back to back and after sleeps as long as
// the rest of a paced frame at 60 Hz (14 ms) and at 40 Hz (22 ms); the memory in small pages
// and offered to huge pages. A pass of arithmetic on registers alone stands beside them: what
// grows with the pause there is the processor's own clock, not the memory.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

constexpr std::size_t kBytes = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Block {
    explicit Block(bool huge) : words(static_cast<uint32_t*>(std::aligned_alloc(kHugePage, kBytes)))
    {
        madvise(words, kBytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
        for (std::size_t i = 0; i < kBytes / 4; ++i)
            words[i] = uint32_t(i) * 2654435761u;
    }
    ~Block() { std::free(words); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint32_t* words;
};

void Pause(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Arguments: the pause in milliseconds, huge pages (0 or 1).
void BM_MemoryPassAfterPause(benchmark::State& state)
{
    const int pause = int(state.range(0));
    Block source(state.range(1) != 0), target(state.range(1) != 0);
    for (auto _ : state) {
        Pause(pause);
        const double start = ThreadSeconds();
        for (std::size_t i = 0; i < kBytes / 4; ++i)
            target.words[i] = (target.words[i] >> 1) + (source.words[i] >> 1);
        benchmark::DoNotOptimize(target.words[0]);
        state.SetIterationTime(ThreadSeconds() - start);
    }
}
BENCHMARK(BM_MemoryPassAfterPause)
    ->ArgsProduct({{0, 14, 22}, {0, 1}})
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

void BM_ArithmeticAfterPause(benchmark::State& state)
{
    const int pause = int(state.range(0));
    uint64_t x = 1;
    for (auto _ : state) {
        Pause(pause);
        const double start = ThreadSeconds();
        for (int i = 0; i < 400000; ++i)
            x = x * 6364136223846793005ull + 1442695040888963407ull;
        benchmark::DoNotOptimize(x);
        state.SetIterationTime(ThreadSeconds() - start);
    }
}
BENCHMARK(BM_ArithmeticAfterPause)->Arg(0)->Arg(14)->Arg(22)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
