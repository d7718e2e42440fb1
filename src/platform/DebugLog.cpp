/*
 * Passes each logged line to two independent outputs, an in-memory capture and standard error. One
 * function-local Sink holds the capture state for the whole process, and its mutex is held while a
 * line is stored and printed, so lines logged from several threads don't interleave.
 */
#include "platform/DebugLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tavren {
namespace {

struct Sink {
    std::mutex mutex;
    bool capturing = false;
    std::vector<std::string> captured;
};

Sink& sink()
{
    static Sink instance;
    return instance;
}

bool printingEnabled()
{
    // Read once, on the first logged line; later changes to the environment have no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("TAVREN_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

} // namespace

void debugLog(std::string_view line)
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.capturing) {
        s.captured.emplace_back(line);
    }
    if (printingEnabled()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

std::string formatNumber(double value)
{
    // Handled first, since "inf" and "nan" have neither a point nor an "e" and would gain ".0"
    // below.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

DebugLogCapture::DebugLogCapture()
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.capturing = true;
    s.captured.clear();
}

DebugLogCapture::~DebugLogCapture()
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.capturing = false;
    s.captured.clear();
}

std::vector<std::string> DebugLogCapture::lines() const
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

bool DebugLogCapture::contains(std::string_view fragment) const
{
    // lines() locks and returns a copy, so this must not hold the mutex itself: it isn't
    // recursive.
    for (const auto& line : lines()) {
        if (line.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace tavren
