/*
 * Keeps a copy of the shortcuts by action and tracks at most one action being recorded. Clicks
 * arrive through toggleRecording and pressRowButton, key presses through handleShortcutKeyDown; a
 * change goes into the copy and to the manager together, so rows() can build the page's faces from
 * the copy alone. Recording ties together three pieces of state: the recorded action, the
 * manager's isCapturingShortcut flag and the installed key monitor. Starting sets them and
 * stopping undoes them, so code that ends a recording should go through stopRecordingShortcut.
 */
#include "ui/shell/ShortcutsSettings.h"

#include "capture/GlobalShortcutManager.h"
#include "platform/input/InputEvent.h"
#include "ui/shell/SettingsTabs.h"

namespace tavren {

ShortcutsSettingsModel::ShortcutsSettingsModel(GlobalShortcutManager& manager)
    : manager_(manager)
{
}

// Releases the manager's hold but does not call setKeyMonitor, because the callback captures the
// page, which may already be partly destroyed. The page stops the recording in its own destructor.
ShortcutsSettingsModel::~ShortcutsSettingsModel()
{
    // A page that goes away while recording must not leave the global shortcuts held.
    if (recordingAction_) {
        manager_.isCapturingShortcut = false;
    }
}

void ShortcutsSettingsModel::loadCurrentShortcuts()
{
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        const auto found = manager_.shortcuts().find(action);
        // An action the manager has no entry for gets its default.
        shortcuts_[action] = found != manager_.shortcuts().end() ? found->second : KeyboardShortcut::defaultShortcut(action);
    }
}

void ShortcutsSettingsModel::startRecordingShortcut(ShortcutAction action)
{
    // Ends a recording of another row first, so the monitor is removed before it is installed
    // again.
    stopRecordingShortcut();
    recordingAction_ = action;
    manager_.isCapturingShortcut = true;
    if (setKeyMonitor) {
        setKeyMonitor(true);
        // Set only after the callback was called, so a model without a callback never tries to
        // remove a monitor.
        monitorInstalled_ = true;
    }
}

void ShortcutsSettingsModel::stopRecordingShortcut()
{
    if (monitorInstalled_) {
        setKeyMonitor(false);
        monitorInstalled_ = false;
    }
    if (recordingAction_) {
        recordingAction_.reset();
        manager_.isCapturingShortcut = false;
    }
}

bool ShortcutsSettingsModel::handleShortcutKeyDown(std::optional<std::uint16_t> keyCode, std::uint64_t flags,
                                                   ShortcutAction action)
{
    // An empty optional differs from any action, so this also turns away presses when nothing
    // records.
    if (recordingAction_ != action) {
        return false;
    }
    // Bits outside the mask are dropped, so they neither count as a modifier nor end up in the
    // stored shortcut.
    const auto modifiers = static_cast<std::uint32_t>(flags & keptModifiers);
    // No key ends the recording by itself, Escape and Delete included.
    if (modifiers == 0 || !keyCode) {
        return true;
    }
    const KeyboardShortcut recorded{*keyCode, modifiers};
    shortcuts_[action] = recorded;
    manager_.setShortcut(recorded, action);
    // Comes after setShortcut, so the hold is still on while the manager receives the new
    // combination.
    stopRecordingShortcut();
    return true;
}

void ShortcutsSettingsModel::clearShortcut(ShortcutAction action)
{
    stopRecordingShortcut();
    // The empty shortcut stays in the map as an entry; erasing it would make shortcut() fall back
    // to the default.
    shortcuts_[action] = KeyboardShortcut{};
    manager_.setShortcut(std::nullopt, action);
}

// Leaves a running recording alone, which is why pressRowButton stops it before calling this.
void ShortcutsSettingsModel::resetShortcut(ShortcutAction action)
{
    const KeyboardShortcut standard = KeyboardShortcut::defaultShortcut(action);
    shortcuts_[action] = standard;
    manager_.setShortcut(standard, action);
}

void ShortcutsSettingsModel::toggleRecording(ShortcutAction action)
{
    if (recordingAction_ == action) {
        stopRecordingShortcut();
    } else {
        startRecordingShortcut(action);
    }
}

void ShortcutsSettingsModel::pressRowButton(ShortcutAction action)
{
    if (shortcut(action).isEmpty()) {
        stopRecordingShortcut();
        resetShortcut(action);
    } else {
        clearShortcut(action);
    }
}

// Modifiers outside the table, such as Qt's keypad modifier, are ignored: Ctrl+Shift on the keypad
// gives control | shift.
std::uint64_t ShortcutsSettingsModel::flagsForModifiers(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    const std::pair<Qt::KeyboardModifier, std::uint64_t> kept[] = {
        {Qt::ShiftModifier, ModifierFlag::shift},
        {Qt::ControlModifier, ModifierFlag::control},
        {Qt::AltModifier, ModifierFlag::option},
        {Qt::MetaModifier, ModifierFlag::command},
    };
    for (const auto& [modifier, flag] : kept) {
        if (modifiers.testFlag(modifier)) {
            flags |= flag;
        }
    }
    return flags;
}

KeyboardShortcut ShortcutsSettingsModel::shortcut(ShortcutAction action) const
{
    const auto found = shortcuts_.find(action);
    return found != shortcuts_.end() ? found->second : KeyboardShortcut::defaultShortcut(action);
}

std::vector<ShortcutRowFace> ShortcutsSettingsModel::rows() const
{
    std::vector<ShortcutRowFace> rows;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        ShortcutRowFace row;
        row.action = action;
        row.icon = icon(action);
        row.title = displayName(action);
        row.shortcut = shortcut(action);
        row.isRecording = recordingAction_ == action;
        // Recording is tested first, so a row without a shortcut shows the recording text while it
        // records.
        if (row.isRecording) {
            row.look = ShortcutKeyBoxLook::recording;
            row.keyBoxText = recordingText;
            row.keyBoxIsMonospaced = true;
        } else if (row.shortcut.isEmpty()) {
            row.look = ShortcutKeyBoxLook::empty;
            row.keyBoxText = emptyText;
            row.keyBoxShowsPlus = true;
        } else {
            row.look = ShortcutKeyBoxLook::set;
            row.keyBoxText = row.shortcut.displayString();
            row.keyBoxIsMonospaced = true;
        }
        // The button goes by the stored shortcut even during recording: an empty row being
        // recorded still offers reset.
        const bool empty = row.shortcut.isEmpty();
        row.button = empty ? ShortcutRowButton::reset : ShortcutRowButton::clear;
        row.buttonIcon = empty ? "arrow.counterclockwise" : "trash";
        row.buttonToolTip = empty ? "Reset to default" : "Clear shortcut";
        rows.push_back(std::move(row));
    }
    return rows;
}

QRect ShortcutsSettingsModel::keyBoxFrame(ShortcutAction action, int pageWidth)
{
    using namespace settings_geometry;
    const int index = static_cast<int>(action);
    // Rows lie one divider apart, so the enum value must equal the row's position. With rowHeight
    // 32 + 2 * 8 = 48, the row of index 2 starts 96 pixels plus two dividers below the first.
    const int top = pageVerticalPadding + index * (rowHeight + dividerHeight) + rowVerticalPadding;
    return QRect(pageWidth - pageHorizontalPadding - keyBoxMinimumWidth, top, keyBoxMinimumWidth, keyBoxHeight);
}

} // namespace tavren
