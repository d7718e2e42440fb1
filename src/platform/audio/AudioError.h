#pragma once
// The failure type of the sound layer: the sound server cannot be reached, or a stream
// on it fails. Its text says what went wrong, ready to be shown.

#include <stdexcept>

namespace tavren {

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavren
