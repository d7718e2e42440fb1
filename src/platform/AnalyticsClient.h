#pragma once
// The usage-analytics client: takes named signals with text parameters and delivers
// them away from the caller's thread. Nothing leaves the machine: the local client only
// appends one JSON line per signal to the file named by the environment variable
// TAVREN_ANALYTICS_LOG, and drops signals when it is unset.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tavren {

using SignalParameters = std::map<std::string, std::string>;

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    // Once at launch, before the first signal.
    virtual void configure(std::string applicationID) = 0;
    // Hands one signal over from any thread; reports no outcome.
    virtual void signal(std::string_view eventName, SignalParameters parameters) = 0;

    // The process-wide client, a LocalAnalyticsClient on TAVREN_ANALYTICS_LOG.
    static AnalyticsClient& shared();
};

// The application identifier this build was configured with (the CMake setting
// TAVREN_ANALYTICS_APP_ID); empty when none was given.
std::string_view analyticsApplicationID();

class LocalAnalyticsClient final : public AnalyticsClient {
public:
    // An empty `logPath` drops every signal.
    explicit LocalAnalyticsClient(std::filesystem::path logPath);
    // Writes what is still queued, then stops its thread.
    ~LocalAnalyticsClient() override;
    LocalAnalyticsClient(const LocalAnalyticsClient&) = delete;
    LocalAnalyticsClient& operator=(const LocalAnalyticsClient&) = delete;

    // Each line: {"applicationID":..., "date": ISO 8601 UTC, "event":..., "parameters":{...}}.
    // Signals that arrive before configure() are dropped with a log line.
    void configure(std::string applicationID) override;
    void signal(std::string_view eventName, SignalParameters parameters) override;

private:
    void run();

    const std::filesystem::path logPath_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> lines_;
    std::optional<std::string> applicationID_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tavren
