#pragma once
// The number of video packets in a movie, as ffprobe counts them (0 when it cannot).

#include <cstdio>
#include <filesystem>
#include <string>

inline long countFrames(const std::filesystem::path& movie)
{
    const std::string command = "ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                "stream=nb_read_packets -of csv=p=0 '" + movie.string() + "'";
    long frames = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%ld", &frames) != 1) {
            frames = 0;
        }
        pclose(pipe);
    }
    return frames;
}
