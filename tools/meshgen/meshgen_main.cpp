// meshgen OUT: writes the globe and marker models with their maps under OUT/Graphics/Models/.
#include "platform/image/ImageCodec.h"
#include "tools/meshgen/GlobeMaps.h"
#include "tools/meshgen/XWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Success is read once, from the stream's state at the end: a failed open leaves the stream
// failed, the insertion then writes nothing, and the result is false.
bool WriteText(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps the line ends exactly as the text has them on every platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

bool WriteMap(const std::filesystem::path& path, const meshgen::GlobeMap& map)
{
    std::vector<uint8_t> png;
    // The stride is in bytes, four per pixel, so a map 512 wide passes 2048. The file is written
    // only once encoding has succeeded.
    return platform::image::EncodePng(map.argb.data(), map.width, map.height, map.width * 4, false, png)
           && platform::image::WriteFileBytes(path.string(), png);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshgen OUT\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Graphics" / "Models";
    std::error_code ec;
    // A folder that already exists is no error. The error code overload does not throw when
    // creation fails; the writes below then fail and lead to exit code 1.
    std::filesystem::create_directories(folder, ec);
    // Radii a little inside the scenes' pick radii: planet 0.75, moon 0.4 / 0.75 scale,
    // Earth 0.75 / 0.004 scale.
    const bool ok = WriteText(folder / "planet.x", meshgen::SphereFile("Planet", 0.7f, 48, 24, "planet.png"))
                    && WriteText(folder / "moon.x", meshgen::SphereFile("Moon", 0.5f, 32, 16, "moon.png"))
                    && WriteText(folder / "earth.x", meshgen::SphereFile("Earth", 175.0f, 48, 24, "earth.png"))
                    && WriteText(folder / "marker_completed.x", meshgen::MarkerFile())
                    && WriteMap(folder / "planet.png", meshgen::PlanetMap())
                    && WriteMap(folder / "moon.png", meshgen::MoonMap())
                    && WriteMap(folder / "earth.png", meshgen::EarthMap());
    // The chain stops at the first failed write, so the files before it stay on disk and the later
    // ones are not attempted.
    if (!ok) {
        std::fprintf(stderr, "meshgen: cannot write under %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
