// Movie recording at 1280 x 720: what a frame costs the main thread (the copy of the back
// buffer and 1/60 s of sound handed to the writer), and how many frames a second the
// writer's work (JPEG encoding and the AVI write) manages on one core. The picture is the
// game's menu backdrop tiled over the screen.
#include "app/UserFolders.h"
#include "platform/image/ImageCodec.h"
#include "platform/movie/MovieWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace movie = platform::movie;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

const std::vector<uint32_t>& Screen()
{
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> screen(size_t(kWidth) * kHeight, 0xFF204060u);
        std::vector<uint8_t> bytes;
        platform::image::Image image;
        if (platform::image::ReadFileBytes(
                ProgramFolderFromExecutable() + "/Graphics/Menu/TemplateWindow/main_menu_stars.jpg", bytes) &&
            platform::image::DecodeImage(bytes.data(), bytes.size(), image) && image.width > 0)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    screen[size_t(y) * kWidth + x] =
                        image.argb[size_t(y % image.height) * image.width + size_t(x % image.width)];
        return screen;
    }();
    return pixels;
}

std::string MoviePath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".avi"))
        .string();
}

movie::MovieSettings Settings()
{
    movie::MovieSettings settings;
    settings.format.width = kWidth;
    settings.format.height = kHeight;
    return settings;
}

// The main thread's share: one picture and its sound handed over (timed only when the
// writer has room, as when it keeps up).
void BM_MainThreadHandOver(benchmark::State& state)
{
    movie::MovieWriter writer;
    std::string error;
    const std::string path = MoviePath("bench_movie_handover");
    if (!writer.Open(path, Settings(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<int16_t> sound(735 * 2, 0);
    for (auto _ : state) {
        state.PauseTiming();
        while (!writer.HasRoom())
            std::this_thread::yield();
        state.ResumeTiming();
        writer.AddPicture(Screen().data(), kWidth * 4, 1);
        writer.AddSound(sound.data(), 735);
    }
    writer.Finish();
    state.counters["dropped"] = writer.PicturesDropped();
    std::filesystem::remove(path);
}
BENCHMARK(BM_MainThreadHandOver)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The writer thread's share on the calling thread: encode a frame, write it and its sound.
void BM_WriterFrame(benchmark::State& state)
{
    movie::AviFile file;
    movie::AviFormat format = Settings().format;
    const std::string path = MoviePath("bench_movie_writer");
    if (!file.Open(path, format)) {
        state.SkipWithError(file.Error().c_str());
        return;
    }
    const std::vector<int16_t> sound(735 * 2, 0);
    std::vector<uint8_t> jpeg;
    size_t bytes = 0;
    for (auto _ : state) {
        jpeg.clear();
        platform::image::EncodeJpeg(Screen().data(), kWidth, kHeight, kWidth * 4, Settings().jpegQuality, jpeg);
        file.WriteVideo(jpeg.data(), jpeg.size());
        file.WriteAudio(sound.data(), 735);
        bytes += jpeg.size();
    }
    file.Close();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["jpeg_kB"] = state.iterations() ? double(bytes) / double(state.iterations()) / 1024.0 : 0.0;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriterFrame)->Unit(benchmark::kMillisecond);

} // namespace
