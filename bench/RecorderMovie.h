#pragma once
// A 2560x1600 screen recording made the way the recorder makes them (HEVC at 60 frames a
// second, a key frame every second, no reordered frames), with a sound track or without
// one (a recording with system audio off). Made once per machine in the temporary folder;
// empty when FFmpeg cannot make it.

#include <cstdlib>
#include <filesystem>
#include <string>

constexpr int kRecorderMovieSeconds = 10;
constexpr int kRecorderMovieFrameRate = 60;

inline std::filesystem::path recorderMovie(bool withSound)
{
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string("tavren-bench-recording-2560x1600-") + (withSound ? "sound" : "silent") + ".mov");
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::string seconds = std::to_string(kRecorderMovieSeconds);
    const std::string rate = std::to_string(kRecorderMovieFrameRate);
    const std::string sound = withSound ? " -f lavfi -i sine=f=440:d=" + seconds + " -c:a aac" : "";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=2560x1600:r=" + rate + ":d=" + seconds +
                                sound + " -c:v libx265 -preset ultrafast -x265-params log-level=error:keyint=" + rate +
                                ":min-keyint=" + rate + ":scenecut=0:bframes=0 -tag:v hvc1 -pix_fmt yuv420p '" +
                                path.string() + ".part.mov' && mv '" + path.string() + ".part.mov' '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return path;
}
