#pragma once
// A component's way into the debug log: the call picks the level, and the line gets the
// component and, for warnings and errors, the level in front of the message
// ("[Component] WARNING: message"), so that no message types either by hand.

#include <string_view>

namespace tavren {

enum class LogLevel { info, warning, error };

class Logger {
public:
    explicit constexpr Logger(std::string_view component) : component_(component) {}

    void info(std::string_view message) const { write(LogLevel::info, message); }
    void warning(std::string_view message) const { write(LogLevel::warning, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void write(LogLevel level, std::string_view message) const;

    std::string_view component() const { return component_; }

private:
    std::string_view component_;
};

} // namespace tavren
