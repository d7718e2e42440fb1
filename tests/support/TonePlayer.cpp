/*
 * Makes test tones in two ways. One writes a minute of sine to a raw file and leaves playback to a
 * pacat child process, which lives until the destructor ends it. The other runs a worker thread
 * that feeds a PulseAudio stream in 2 ms chunks, silent until the playing flag is set. The owner
 * and the worker share just the three atomic flags, and the stream is touched only from the
 * worker, under the connection's lock.
 */
#include "support/TonePlayer.h"

#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <chrono>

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

TonePlayer::TonePlayer(double frequency, double amplitude)
{
    // One minute of stereo float samples at 48 kHz; longer than any test records.
    constexpr int rate = 48000;
    // 48000 frames times 60 seconds times 2 channels is 5,760,000 floats, about 23 MB on disk.
    std::vector<float> samples(static_cast<std::size_t>(rate) * 60 * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const auto value = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    const auto path = folder_ / "tone.raw";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before pacat opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    std::string file = path.string();
    const char* argv[] = {"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                          file.c_str(), nullptr};
    // posix_spawnp returns an error number instead of setting errno. When this throws, the
    // destructor does not run, but folder_ is already built and is still destroyed.
    if (posix_spawnp(&child_, "pacat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        throw std::runtime_error("TonePlayer: pacat could not be started");
    }
}

TonePlayer::~TonePlayer()
{
    // The guard matters because kill with -1 would signal every process the user may signal.
    // waitpid reaps the child, and folder_ is destroyed only after this body, so the file outlives
    // its reader.
    if (child_ > 0) {
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
    }
}

// worker_ is the last member declared, so the three flags are initialised before the thread can
// read them.
SwitchedTonePlayer::SwitchedTonePlayer(double frequency, double amplitude, int latencyMilliseconds)
    : worker_([=, this] { run(frequency, amplitude, latencyMilliseconds); })
{
}

SwitchedTonePlayer::~SwitchedTonePlayer()
{
    // The flag must be set before the join, or the worker's loop would never end. Joining here
    // also keeps the flags alive for as long as the worker reads them.
    stopping_ = true;
    worker_.join();
}

void SwitchedTonePlayer::run(double frequency, double amplitude, int latencyMilliseconds)
{
    constexpr int rate = 48000;
    constexpr std::size_t frameBytes = 2 * sizeof(float);
    // One frame is 8 bytes, so 10 ms is 48 * 10 * 8 = 3840 bytes.
    const auto bytes = [](int milliseconds) { return static_cast<std::uint32_t>(rate / 1000 * milliseconds * frameBytes); };
    PulseConnection connection("Tavren.TestTone");
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 2};
    pa_stream* stream = nullptr;
    {
        PulseConnection::Lock lock(connection);
        stream = pa_stream_new(connection.context(), "Test tone", &spec, nullptr);
        pa_stream_set_state_callback(
            stream, [](pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
            connection.loop());
        // The fields are maxlength, tlength, prebuf, minreq and fragsize; -1 leaves one to the
        // server. The target length sets the latency, and the 2 ms minimum request matches the
        // chunk size below.
        const pa_buffer_attr attributes{static_cast<std::uint32_t>(-1), bytes(latencyMilliseconds),
                                        static_cast<std::uint32_t>(-1), bytes(2), static_cast<std::uint32_t>(-1)};
        pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
        // The wait releases the loop's lock while it sleeps, which lets the state callback run and
        // signal. The state is read again after each wake-up, as a signal alone does not say that
        // the stream has left the creating state.
        while (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
            pa_threaded_mainloop_wait(connection.loop());
        }
    }
    std::vector<float> chunk(static_cast<std::size_t>(rate / 1000) * 2 * 2); // 2 ms
    std::int64_t frame = 0;
    streaming_ = true;
    while (!stopping_) {
        std::size_t writable = 0;
        {
            PulseConnection::Lock lock(connection);
            writable = pa_stream_get_state(stream) == PA_STREAM_READY ? pa_stream_writable_size(stream) : 0;
        }
        if (writable < chunk.size() * sizeof(float)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Read once per chunk, so the switch to the tone falls on a 2 ms boundary. The frame
        // counter also advances through silence, so the tone can begin in the middle of a cycle.
        const bool tone = playing_;
        for (std::size_t i = 0; i < chunk.size() / 2; ++i, ++frame) {
            const auto value =
                tone ? static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * double(frame) / rate)) : 0.0f;
            chunk[2 * i] = value;
            chunk[2 * i + 1] = value;
        }
        PulseConnection::Lock lock(connection);
        // Without a free callback PulseAudio copies the data, so the chunk can be filled again at
        // once.
        pa_stream_write(stream, chunk.data(), chunk.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }
    PulseConnection::Lock lock(connection);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

} // namespace tavren::test
