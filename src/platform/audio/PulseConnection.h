#pragma once
// One connection to the PulseAudio server on its own threaded main loop, and the server
// queries the recorders need. Record streams (PulseRecordStream) run on a connection's
// loop; the connection must outlive them.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pa_context;
struct timeval;
struct pa_operation;
struct pa_threaded_mainloop;

namespace tavren {

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PulseSourceInfo {
    std::string name;         // the server's unique name of the source
    std::string description;  // the name people read
    int sampleRate = 0;
    int channelCount = 0;
    bool isMonitor = false;   // the monitor of an output (what it plays), not an input

    bool operator==(const PulseSourceInfo&) const = default;
};

// Seconds since `reportTime`, the system-clock moment a server timing report was current.
double secondsSinceReport(const timeval& reportTime);

class PulseConnection {
public:
    // Connects; throws AudioError when the server cannot be reached. `threadName` names
    // the loop's thread.
    explicit PulseConnection(const std::string& threadName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Every source, monitors included, in the server's order.
    std::vector<PulseSourceInfo> sources();
    std::optional<PulseSourceInfo> source(const std::string& name);
    // Names of the server's default input and of the default output's monitor; none when
    // there is no such device.
    std::optional<std::string> defaultSourceName();
    std::optional<std::string> defaultSinkMonitorName();

    // Told on the loop's thread when the connection breaks (the server went away).
    void setOnDisconnect(std::function<void()> handler);

    // For streams on this connection.
    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    std::string lastError() const;
    // Waits (the loop locked by the caller) until `operation` is done, then drops it.
    void await(pa_operation* operation);

    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

private:
    void close();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::function<void()> onDisconnect_;
};

} // namespace tavren
