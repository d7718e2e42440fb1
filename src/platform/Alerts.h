#pragma once
// Modal messages to the user: a warning with a title, a message and one button. Stands in
// for the platform's alert; the window layer shows a message box, tests record the texts.
// Main thread only.

#include <string>

namespace tavren {

class Alerts {
public:
    virtual ~Alerts() = default;
    // Returns once the user has dismissed the warning.
    virtual void showWarning(const std::string& title, const std::string& message) = 0;
};

} // namespace tavren
