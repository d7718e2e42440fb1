#pragma once
// The text of a failure caught as an exception_ptr, whatever layer threw it.

#include <exception>
#include <string>

namespace tavren {

// The user-facing text of any failure ("nil" for none), for log lines and alerts: what()
// of a standard exception, "Unknown error" for anything else.
std::string describeError(const std::exception_ptr& error);

} // namespace tavren
