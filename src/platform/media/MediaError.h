#pragma once
// The one failure type of the media layer: a file that cannot be opened, read, decoded,
// encoded or written. Its text names the file and what went wrong, ready to be shown.

#include <stdexcept>

namespace tavren {

class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavren
