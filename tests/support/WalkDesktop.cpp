/*
 * Prepares the user folder and the display for a walk through the game, and turns what the game or
 * the screen shows into decoded images. UseWalker writes the configuration and the profile, which
 * the WalkDesktop destructor removes again. Shot presses the key and passes a running number to
 * ReadScreenshot, which retries until the file is whole and decodes, or time runs out. GrabScreen
 * and KeepPicture need no WalkDesktop and write below FLIMBS_GAME_DIR.
 */
#include "tests/support/WalkDesktop.h"

#include "app/UserFolders.h"
#include "tests/support/PointerWalk.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace game_desktop {

void UseWalker(int width, int height, const std::string& more)
{
    WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>walker</last-profile><res-x>" + std::to_string(width) + "</res-x><res-y>" +
                  std::to_string(height) + "</res-y></flimbs-config>");
    // `more` is inserted as it stands, so it must be well-formed XML.
    WriteText(GetUserPath("Profiles\\walker.xml"),
              "<flimbs-profile><settings><fullscreen>0</fullscreen></settings>" + more + "</flimbs-profile>");
}

bool AllOnPath(std::initializer_list<const char*> programs)
{
    for (const char* program : programs)
        if (!OnPath(program))
            return false;
    return true;
}

std::string NamesInProse(std::initializer_list<const char*> programs)
{
    std::string prose;
    size_t index = 0;
    for (const char* program : programs) {
        // For three names: nothing before the first, ", " before the second (2 is not 3), " and "
        // before the third.
        if (index > 0)
            prose += index + 1 == programs.size() ? " and " : ", ";
        prose += program;
        ++index;
    }
    return prose;
}

WalkDesktop::WalkDesktop(const char* screen, bool windowManager)
    : display_(screen, windowManager), windowManager_(windowManager), layout_(pointer_walk::FreshLayoutFile())
{
    std::error_code ignored;
    // Shot counts from 0, so a picture left by an earlier run would pass for a new one.
    std::filesystem::remove_all(GetUserPath("Cache\\Screenshots"), ignored);
}

WalkDesktop::~WalkDesktop()
{
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    for (const char* file : {"Cache\\Settings\\global_config.xml", "Profiles\\walker.xml", "Profiles\\player.xml"})
        std::filesystem::remove(GetUserPath(file), ignored);
}

bool WalkDesktop::Ready() const
{
    return !display_.Name().empty() && (!windowManager_ || display_.HasWindowManager());
}

std::vector<std::string> WalkDesktop::Environment() const
{
    // Naming the X11 driver keeps SDL from choosing another backend and missing the private
    // display.
    return {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display_.Name(), "FLIMBS_LAYOUT_OUT=" + layout_};
}

std::optional<platform::image::Image> WalkDesktop::Shot(std::chrono::milliseconds limit)
{
    if (!OnWindow(display_.Name(), Keys("F12")))
        return std::nullopt;
    // The number advances even when the picture comes too late, so the next call waits for the
    // next file.
    return ReadScreenshot(shots_++, "jpg", limit);
}

namespace {

// Whether the file's bytes end as a whole picture of its kind ends (the game may still be
// writing it: a cut JPEG decodes, its missing rows grey).
bool WholePicture(const std::vector<uint8_t>& bytes, const std::string& extension)
{
    const size_t n = bytes.size();
    if (extension == "jpg")
        return n >= 4 && bytes[n - 2] == 0xFF && bytes[n - 1] == 0xD9;
    // A PNG closes with the 12-byte IEND chunk: length, type and checksum, 4 bytes each, so the
    // type starts 8 before the end.
    if (extension == "png")
        return n >= 12 && std::memcmp(bytes.data() + n - 8, "IEND", 4) == 0;
    return true;
}

} // namespace

std::optional<platform::image::Image> ReadScreenshot(int number, const char* extension,
                                                     std::chrono::milliseconds limit)
{
    char name[64];
    std::snprintf(name, sizeof name, "Cache\\Screenshots\\flimbs_screenshot_%04d.%s", number, extension);
    const std::string path = GetUserPath(name);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        std::vector<uint8_t> bytes;
        platform::image::Image image;
        if (platform::image::ReadFileBytes(path, bytes) && WholePicture(bytes, extension) &&
            platform::image::DecodeImage(bytes.data(), bytes.size(), image))
            return image;
        // Checked after the attempt, so a limit of 0 still reads once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

platform::image::Image GrabScreen(const std::string& display, const std::string& file, const std::string& size)
{
    platform::image::Image image;
    if (!OnPath("ffmpeg"))
        return image;
    const std::string path = std::string(FLIMBS_GAME_DIR) + "/" + file;
    const std::string command = "ffmpeg -loglevel error -y -f x11grab -video_size " + size + " -i " + display +
                                " -frames:v 1 '" + path + "' >/dev/null 2>&1";
    std::vector<uint8_t> bytes;
    // A failed grab or an unreadable file leaves the image empty.
    if (std::system(command.c_str()) == 0 && platform::image::ReadFileBytes(path, bytes))
        platform::image::DecodeImage(bytes.data(), bytes.size(), image);
    return image;
}

bool KeepPicture(const platform::image::Image& image, const std::string& file)
{
    const std::filesystem::path path = std::filesystem::path(FLIMBS_GAME_DIR) / file;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::vector<uint8_t> png;
    // The width is tested first, so an empty image writes no file; the row stride is 4 bytes per
    // pixel, 4096 for a width of 1024.
    return image.width &&
           platform::image::EncodePng(image.argb.data(), image.width, image.height, image.width * 4, false, png) &&
           platform::image::WriteFileBytes(path.string(), png);
}

} // namespace game_desktop
