#pragma once
// A 2560x1600 screen recording made the way the recorder makes them (H.264 with x264's
// settings for a live screen at 60 frames a second, a key frame every second, no reordered
// frames, under the "Standard" quality's rate), with a sound track or without one (a
// recording with system audio off). Made once per machine in the temporary folder;
// empty when FFmpeg cannot make it.

#include <cstdlib>
#include <filesystem>
#include <string>

constexpr int kRecorderMovieSeconds = 10;
constexpr int kRecorderMovieFrameRate = 60;

inline std::filesystem::path recorderMovie(bool withSound)
{
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string("tavren-bench-h264-recording-2560x1600-") + (withSound ? "sound" : "silent") + ".mov");
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::string seconds = std::to_string(kRecorderMovieSeconds);
    const std::string rate = std::to_string(kRecorderMovieFrameRate);
    const std::string sound = withSound ? " -f lavfi -i sine=f=440:d=" + seconds + " -c:a aac" : "";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=2560x1600:r=" + rate + ":d=" + seconds +
                                sound + " -c:v libx264 -preset superfast -profile:v high -crf 20 -maxrate 16384000" +
                                " -bufsize 32768000 -g " + rate + " -bf 0" +
                                " -x264-params scenecut=0:aq-mode=0:ipratio=2:subme=0:weightp=0 -pix_fmt yuv420p '" +
                                path.string() + ".part.mov' && mv '" + path.string() + ".part.mov' '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return path;
}
