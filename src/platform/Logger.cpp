/*
 * Builds one line from the component, a level prefix and the message, and passes it to debugLog().
 */
#include "platform/Logger.h"

#include "platform/DebugLog.h"

#include <string>

namespace tavren {

void Logger::write(LogLevel level, std::string_view message) const
{
    std::string line;
    // The brackets, the space and the longest prefix add 12 characters, so the appends need no
    // reallocation.
    line.reserve(component_.size() + message.size() + 13);
    line.append("[").append(component_).append("] ");
    switch (level) {
    case LogLevel::info:
        break;
    case LogLevel::warning:
        line.append("WARNING: ");
        break;
    case LogLevel::error:
        line.append("ERROR: ");
        break;
    }
    line.append(message);
    debugLog(line);
}

} // namespace tavren
