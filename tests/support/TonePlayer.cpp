#include "support/TonePlayer.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tavren::test {

TonePlayer::TonePlayer(double frequency, double amplitude, int latencyMilliseconds)
{
    // One minute of stereo float samples at 48 kHz; longer than any test records.
    constexpr int rate = 48000;
    std::vector<float> samples(static_cast<std::size_t>(rate) * 60 * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const auto value = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    const auto path = folder_ / "tone.raw";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    std::string file = path.string();
    const std::string latency = "--latency-msec=" + std::to_string(latencyMilliseconds);
    std::vector<const char*> argv{"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2"};
    if (latencyMilliseconds > 0) {
        argv.push_back(latency.c_str());
    }
    argv.push_back(file.c_str());
    argv.push_back(nullptr);
    if (posix_spawnp(&child_, "pacat", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
        throw std::runtime_error("TonePlayer: pacat could not be started");
    }
}

TonePlayer::~TonePlayer()
{
    if (child_ > 0) {
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
    }
}

} // namespace tavren::test
