#pragma once
// The Shortcuts page of the settings: one row per global recording shortcut, and the
// recorder that takes a new combination for a row. While a row records, the global
// shortcuts are held (none fires) and every key press of the application goes to the
// recorder: presses without Command, Option, Control or Shift are swallowed, the first one
// with any of them becomes the row's shortcut and is handed to the shortcut manager, which
// stores it and listens for it at once. The page paints what the rows say.

#include "capture/KeyboardShortcut.h"

#include <QRect>
#include <Qt>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class GlobalShortcutManager;

enum class ShortcutKeyBoxLook { recording, set, empty };
enum class ShortcutRowButton { clear, reset };

struct ShortcutRowFace {
    ShortcutAction action;
    std::string icon;
    std::string title;
    KeyboardShortcut shortcut;
    bool isRecording = false;
    ShortcutKeyBoxLook look = ShortcutKeyBoxLook::set;
    std::string keyBoxText;
    bool keyBoxShowsPlus = false;
    bool keyBoxIsMonospaced = false;
    // The small button left of the key box, by whether the shortcut is empty.
    ShortcutRowButton button = ShortcutRowButton::clear;
    std::string buttonIcon;
    std::string buttonToolTip;
    bool operator==(const ShortcutRowFace&) const = default;
};

class ShortcutsSettingsModel {
public:
    static constexpr const char* recordingText = "Press shortcut...";
    static constexpr const char* emptyText = "Add shortcut";

    // The four modifier flags a shortcut keeps.
    static constexpr std::uint32_t keptModifiers = KeyboardShortcut::comparedModifiers;

    // Geometry of a row (logical pixels), so that the page and its tests agree.
    static constexpr int keyBoxMinimumWidth = 130;
    static constexpr int keyBoxHeight = 32;
    static constexpr int rowHeight = keyBoxHeight + 2 * 8;

    explicit ShortcutsSettingsModel(GlobalShortcutManager& manager);
    ~ShortcutsSettingsModel();
    ShortcutsSettingsModel(const ShortcutsSettingsModel&) = delete;
    ShortcutsSettingsModel& operator=(const ShortcutsSettingsModel&) = delete;

    // Installs (true) or removes (false) the page's key monitor; set by the page.
    std::function<void(bool)> setKeyMonitor;

    // The page came on screen: its copy of the shortcuts becomes the manager's.
    void loadCurrentShortcuts();
    void startRecordingShortcut(ShortcutAction action);
    // Ends any recording, storing nothing; harmless when none runs.
    void stopRecordingShortcut();
    // A key press while `action` records. `keyCode` is none for a key that names no key of
    // its own (a modifier pressed alone). Returns whether the press is consumed.
    bool handleShortcutKeyDown(std::optional<std::uint16_t> keyCode, std::uint64_t flags, ShortcutAction action);
    void clearShortcut(ShortcutAction action);
    void resetShortcut(ShortcutAction action);

    // The row's key box was clicked.
    void toggleRecording(ShortcutAction action);
    // The row's small button was clicked (clear for a set shortcut, reset for an empty one).
    void pressRowButton(ShortcutAction action);

    // The modifier flags of a key press that arrives with `modifiers` (Super is Command, Alt
    // is Option).
    static std::uint64_t flagsForModifiers(Qt::KeyboardModifiers modifiers);

    std::optional<ShortcutAction> recordingAction() const { return recordingAction_; }
    std::vector<ShortcutRowFace> rows() const;

    // The key box of the row of `action` on the page, from the page's top-left corner, at
    // its narrowest (it grows to the left for longer texts).
    static QRect keyBoxFrame(ShortcutAction action, int pageWidth);

private:
    KeyboardShortcut shortcut(ShortcutAction action) const;

    GlobalShortcutManager& manager_;
    std::optional<ShortcutAction> recordingAction_;
    std::map<ShortcutAction, KeyboardShortcut> shortcuts_;
    bool monitorInstalled_ = false;
};

} // namespace tavren
