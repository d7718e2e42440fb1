#pragma once
// Modal messages to the user: a warning or a plain notice with a title, a message and one
// button, or a question with several. Stands in for the platform's alert; the window layer shows a
// message box, tests record the texts. Main thread only.

#include <string>
#include <vector>

namespace tavren {

class Alerts {
public:
    virtual ~Alerts() = default;
    // Returns once the user has dismissed the warning.
    virtual void showWarning(const std::string& title, const std::string& message) = 0;
    // A notice that warns of nothing (an answer to the user's question, a thing this
    // desktop does not have): the information look. Returns once dismissed.
    virtual void showInformation(const std::string& title, const std::string& message) = 0;
    // A warning with `buttons`, the first being the default; Escape and closing the alert
    // choose the last. Returns the index of the chosen button. Alerts that cannot ask
    // answer with the last one, which leaves everything as it was.
    virtual int ask(const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
    {
        (void)title;
        (void)message;
        return static_cast<int>(buttons.size()) - 1;
    }
};

} // namespace tavren
