#pragma once
// The one sink for diagnostic lines ("[Component] message"). Silent unless the
// environment has TAVREN_DEBUG=1, in which case lines go to standard error.
// Tests capture lines with DebugLogCapture whatever the environment says.

#include <string>
#include <string_view>
#include <vector>

namespace tavren {

void debugLog(std::string_view line);

// Shortest decimal text that reads back to the same double, with at least one digit
// after the point for whole values ("2.0", "0.1", "1e-05", "inf", "nan").
std::string formatNumber(double value);

// Collects every line logged while it lives (on any thread). One at a time.
class DebugLogCapture {
public:
    DebugLogCapture();
    ~DebugLogCapture();
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when some line contains `fragment`.
    bool contains(std::string_view fragment) const;
};

} // namespace tavren
