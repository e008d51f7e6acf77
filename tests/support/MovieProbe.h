#pragma once
// Reads recorded movies back with the system's ffprobe and ffmpeg: the streams' facts, a
// decoded frame and the sound's samples.
#include "tests/support/GameDesktop.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace movieprobe {

// Both tools on the PATH; under the test command (FLIMBS_REQUIRE_TOOLS) a missing one fails
// the test that asked, by name (game_desktop::OnPath).
inline bool HaveTools()
{
    const bool probe = game_desktop::OnPath("ffprobe");
    return game_desktop::OnPath("ffmpeg") && probe;
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command's standard output (its errors are dropped).
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// key=value lines of one stream ("v:0", "a:0"), frames counted by decoding.
inline std::map<std::string, std::string> Stream(const std::string& path, const std::string& which)
{
    const std::string text = Output("ffprobe -v error -count_frames -count_packets -select_streams " + which +
                                    " -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames,"
                                    "nb_read_packets,nb_frames,sample_rate,channels,duration -of default=noprint_wrappers=1 " +
                                    Quote(path));
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const size_t eq = line.find('='); eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    return fields;
}

// The length of a PCM stream in seconds as ffprobe reports it (its sample count over its
// rate: ffprobe gives AVI sound streams no duration of their own); -1 when unknown.
inline double SoundSeconds(std::map<std::string, std::string> audio)
{
    const double frames = std::atof(audio["nb_frames"].c_str()), rate = std::atof(audio["sample_rate"].c_str());
    return frames > 0 && rate > 0 ? frames / rate : -1.0;
}

// Frame `index` (0 first, in decoding order) as RGB bytes.
inline std::vector<uint8_t> FrameRgb(const std::string& path, int index)
{
    const std::string text = Output("ffmpeg -v error -i " + Quote(path) + " -vf " +
                                    Quote("select=eq(n\\," + std::to_string(index) + ")") +
                                    " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The sound as 16-bit stereo samples.
inline std::vector<int16_t> Sound(const std::string& path)
{
    const std::string text = Output("ffmpeg -v error -i " + Quote(path) + " -map 0:a:0 -f s16le -");
    std::vector<int16_t> samples(text.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(text[2 * i])) | uint16_t(uint8_t(text[2 * i + 1])) << 8);
    return samples;
}

// Peak signal-to-noise ratio in dB between RGB bytes and ARGB pixels of the same size.
inline double Psnr(const std::vector<uint8_t>& rgb, const std::vector<uint32_t>& argb)
{
    if (rgb.size() != argb.size() * 3 || argb.empty())
        return 0.0;
    double squares = 0.0;
    for (size_t i = 0; i < argb.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const int want = int((argb[i] >> (16 - 8 * c)) & 0xFF);
            const double d = double(rgb[3 * i + size_t(c)]) - want;
            squares += d * d;
        }
    const double mse = squares / double(rgb.size());
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace movieprobe
