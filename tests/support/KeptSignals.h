#pragma once
// A usage client that keeps every signal sent to it, in order, for tests to read back.
// Main thread only.

#include "platform/AnalyticsClient.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavren::test {

class KeptSignals final : public AnalyticsClient {
public:
    void configure(std::string) override {}
    void signal(std::string_view name, SignalParameters parameters) override
    {
        sent.emplace_back(std::string(name), std::move(parameters));
    }
    std::vector<std::pair<std::string, SignalParameters>> sent;
};

} // namespace tavren::test
