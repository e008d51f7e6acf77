// The copy of a finished frame into the window's shared buffer, which another process (the
// display server) reads after each copy: plain row copies against streaming stores. A
// thread on another core stands in for the server; each frame's pixels are drawn anew first.
#include "platform/gfx/AreaScale.h"
#include "platform/gfx/PixelKernels.h"

#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

void PresentCopy(benchmark::State& state, bool streaming)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const size_t rowBytes = size_t(width) * 4, bytes = rowBytes * size_t(height);
    std::vector<uint8_t> frame(bytes, 1);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        state.SkipWithError("no shared memory");
        return;
    }
    auto* window = static_cast<uint8_t*>(shmat(id, nullptr, 0));
    shmctl(id, IPC_RMID, nullptr);
    if (window == reinterpret_cast<uint8_t*>(-1)) {
        state.SkipWithError("no shared memory");
        return;
    }
    std::memset(window, 0, bytes);
    std::atomic<uint64_t> copied{0}, read{0};
    std::atomic<bool> stop{false};
    std::thread server([&] {
        uint64_t sum = 0;
        for (uint64_t done = 0; !stop.load();) {
            if (copied.load() == done) {
                std::this_thread::yield();
                continue;
            }
            for (size_t i = 0; i < bytes; i += 64)
                sum += window[i];
            read.store(++done);
        }
        benchmark::DoNotOptimize(sum);
    });
    uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (read.load() != frames)
            std::this_thread::yield();
        for (size_t i = 0; i < bytes; i += 4)
            std::memcpy(&frame[i], &i, 4); // the next frame drawn
        state.ResumeTiming();
        for (int y = 0; y < height; ++y) {
            uint8_t* to = window + size_t(y) * rowBytes;
            const uint8_t* from = frame.data() + size_t(y) * rowBytes;
            if (streaming)
                gfx::detail::StreamRow(to, from, rowBytes);
            else
                std::memcpy(to, from, rowBytes);
        }
        if (streaming)
            gfx::detail::FinishStreamedRows();
        copied.store(++frames);
    }
    while (read.load() != frames)
        std::this_thread::yield();
    stop.store(true);
    server.join();
    shmdt(window);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_PresentCopyRows(benchmark::State& state) { PresentCopy(state, false); }
void BM_PresentCopyStreamed(benchmark::State& state) { PresentCopy(state, true); }

BENCHMARK(BM_PresentCopyRows)->Args({1280, 720})->Args({1920, 1080});
BENCHMARK(BM_PresentCopyStreamed)->Args({1280, 720})->Args({1920, 1080});

// A frame shown in a window its frame made smaller (the window shrunk to the work area):
// scaled by area on each present.
void BM_PresentScaledByArea(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const int toWidth = int(state.range(2)), toHeight = int(state.range(3));
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 7 + i / 4093);
    std::vector<uint8_t> window(size_t(toWidth) * size_t(toHeight) * 4);
    for (auto _ : state) {
        gfx::detail::ScaleByArea(frame.data(), width, height, width * 4, window.data(), toWidth, toHeight,
                                 toWidth * 4);
        benchmark::DoNotOptimize(window.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_PresentScaledByArea)->Args({1280, 720, 1235, 695})->Args({1920, 1080, 1875, 1055});

} // namespace
