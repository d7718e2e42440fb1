/*
 * Turns usage signals into JSON lines and appends them to a log file from a single worker thread.
 * Callers build and queue a line under the mutex, then wake the worker, which takes lines from the
 * front and so keeps their order. Destruction lets the worker drain the queue before joining it.
 */
#include "platform/AnalyticsClient.h"

#include "platform/Date.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"
#include "platform/StrictJson.h"

#include <cstdlib>

namespace tavren {

namespace {
constexpr Logger logger("Analytics");
} // namespace

AnalyticsClient& AnalyticsClient::shared()
{
    // The environment is read once, on the first call; an unset variable becomes an empty path.
    static LocalAnalyticsClient client([] {
        const char* path = std::getenv("TAVREN_ANALYTICS_LOG");
        return std::filesystem::path(path ? path : "");
    }());
    return client;
}

std::string_view analyticsApplicationID() { return TAVREN_ANALYTICS_APP_ID; }

LocalAnalyticsClient::LocalAnalyticsClient(std::filesystem::path logPath)
    : logPath_(std::move(logPath)), worker_([this] { run(); })
{
}

LocalAnalyticsClient::~LocalAnalyticsClient()
{
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and falling asleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void LocalAnalyticsClient::configure(std::string applicationID)
{
    std::lock_guard lock(mutex_);
    applicationID_ = std::move(applicationID);
}

void LocalAnalyticsClient::signal(std::string_view eventName, SignalParameters parameters)
{
    if (logPath_.empty()) {
        return;
    }
    std::unique_lock lock(mutex_);
    if (!applicationID_) {
        lock.unlock();
        logger.warning("\"" + std::string(eventName) + "\" dropped: the client is not configured");
        return;
    }
    const Json line{{"applicationID", *applicationID_},
                    {"date", formatIso8601(Date::now())},
                    {"event", eventName},
                    {"parameters", parameters}};
    lines_.push_back(json::dumpCompact(line) + "\n");
    lock.unlock();
    wake_.notify_one();
}

void LocalAnalyticsClient::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
        if (lines_.empty()) {
            return; // stopping, and everything is written
        }
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        // Writing without the lock spares callers of signal() the wait for the disk.
        lock.unlock();
        try {
            appendToFile(logPath_, line);
        } catch (const FileError& error) {
            // The failed line is lost, but the worker goes on with the next.
            logger.error(error.what());
        }
        lock.lock();
    }
}

} // namespace tavren
