#pragma once
// Watches every key-down of the session for the three recording shortcuts and reports a
// match to its handler. It only listens: the key-down still reaches the window in front.
// The combinations live in the preferences under "shortcut_" + the action's raw value, as
// their stored JSON form. Main thread only.

#include "capture/KeyboardShortcut.h"
#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "platform/input/InputEventSource.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tavren {

class GlobalShortcutManager {
public:
    // The manager whose tap is installed; its callback reaches the manager through this.
    static GlobalShortcutManager* activeInstance();

    static std::string preferenceKey(ShortcutAction action);

    GlobalShortcutManager(InputEventSource& input, PreferencesStore& preferences, AppState& appState);
    ~GlobalShortcutManager();
    GlobalShortcutManager(const GlobalShortcutManager&) = delete;
    GlobalShortcutManager& operator=(const GlobalShortcutManager&) = delete;

    // Fills the combinations from the preferences; the default where absent or unreadable.
    void loadShortcuts();
    // Stores a combination (none stores the empty one) and restarts listening when listening.
    void setShortcut(std::optional<KeyboardShortcut> shortcut, ShortcutAction action);
    void startListening();
    void stopListening();
    void handleKeyDown(const InputEvent& event);

    bool isListening() const { return isListening_; }
    const std::map<ShortcutAction, KeyboardShortcut>& shortcuts() const { return shortcuts_; }

    std::function<void(ShortcutAction)> onShortcutTriggered;
    // While true, no shortcut fires (the settings window is waiting for a new combination).
    bool isCapturingShortcut = false;

private:
    InputEventSource& input_;
    PreferencesStore& preferences_;
    AppState& appState_;

    std::unique_ptr<InputTap> eventTap_;
    bool isListening_ = false;
    std::map<ShortcutAction, KeyboardShortcut> shortcuts_;
};

} // namespace tavren
