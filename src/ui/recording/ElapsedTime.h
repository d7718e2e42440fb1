#pragma once
// The recording panel's clock text.

#include <string>

namespace tavren {

// Whole seconds as m:ss below an hour and h:mm:ss from an hour on (hours unbounded). A
// negative or non-finite duration, which the recording never reports, reads 0:00.
std::string formatElapsedTime(double seconds);

} // namespace tavren
