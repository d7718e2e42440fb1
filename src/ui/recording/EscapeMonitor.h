#pragma once
// Hears the Escape key while a picker or the countdown is open, whichever window has the
// keyboard: an application-wide event filter takes Escape typed into our own windows (and
// keeps it from them), and a listen-only tap on the session's raw key events hears Escape
// typed into any other application (which still receives it). Both may report the same
// key press, so the handler must be harmless when called twice.

#include <QObject>

#include <functional>
#include <memory>

namespace tavren {

class InputEventSource;
class InputTap;

// The virtual key code the input layer gives Escape.
inline constexpr int escapeKeyCode = 53;

class EscapeMonitor final : public QObject {
    Q_OBJECT

public:
    // `source` may be null (no session input): then only our own windows' Escape is heard.
    EscapeMonitor(InputEventSource* source, std::function<void()> onEscape, QObject* parent = nullptr);
    ~EscapeMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onEscape_;
    std::unique_ptr<InputTap> tap_;
};

} // namespace tavren
