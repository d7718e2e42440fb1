/*
 * Matches key-downs from an input tap against one combination per action and calls the handler for
 * the first match. The combinations are loaded from the preferences at construction and kept in a
 * map, which later changes update together with the stored copy. Listening depends on the
 * accessibility permission and on a tap that was really created. The tap's callback captures
 * nothing and finds its manager through a file-wide pointer, so one manager at a time receives
 * events.
 */
#include "capture/GlobalShortcutManager.h"

#include "platform/Logger.h"

namespace tavren {
namespace {

constexpr Logger logger("GlobalShortcutManager");

// Not owned. It is set before the tap is created, and the callback tests it before each use.
GlobalShortcutManager* active = nullptr;

} // namespace

GlobalShortcutManager* GlobalShortcutManager::activeInstance()
{
    return active;
}

std::string GlobalShortcutManager::preferenceKey(ShortcutAction action)
{
    return "shortcut_" + std::string(enumToText(action));
}

GlobalShortcutManager::GlobalShortcutManager(InputEventSource& input, PreferencesStore& preferences,
                                             AppState& appState)
    : input_(input)
    , preferences_(preferences)
    , appState_(appState)
{
    loadShortcuts();
}

GlobalShortcutManager::~GlobalShortcutManager()
{
    // The tap goes first, so it is gone before the pointer its callback uses is cleared. A manager
    // that is not the active one leaves the pointer alone.
    eventTap_.reset();
    if (active == this) {
        active = nullptr;
    }
}

void GlobalShortcutManager::loadShortcuts()
{
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        KeyboardShortcut shortcut = KeyboardShortcut::defaultShortcut(action);
        if (const auto data = preferences_.data(preferenceKey(action))) {
            try {
                shortcut = KeyboardShortcut::fromJson(json::parse(std::string(data->begin(), data->end())));
            } catch (const FormatError&) {
                // An unreadable entry stands for the default until a new combination is stored.
            }
        }
        shortcuts_[action] = shortcut;
    }
}

void GlobalShortcutManager::setShortcut(std::optional<KeyboardShortcut> shortcut, ShortcutAction action)
{
    // Clearing a shortcut stores the empty combination instead of removing the entry; with no
    // entry, the next load would bring the default back.
    const KeyboardShortcut value = shortcut.value_or(KeyboardShortcut{});
    const std::string text = json::dumpCompact(value.toJson());
    preferences_.set(preferenceKey(action), PreferenceData(text.begin(), text.end()));
    shortcuts_[action] = value;
    // The restart also repeats the permission check, so listening ends here if the permission has
    // been withdrawn.
    if (isListening_) {
        stopListening();
        startListening();
    }
}

void GlobalShortcutManager::startListening()
{
    // This check comes before the one for already listening, so a call without permission also
    // takes down a running tap.
    if (!appState_.hasAccessibilityPermission()) {
        logger.info("Cannot start - no accessibility permission");
        stopListening();
        return;
    }
    if (isListening_) {
        return;
    }
    active = this;
    eventTap_ = input_.createTap(inputEventBit(InputEventType::keyDown), [](const InputEvent& event) {
        if (active) {
            active->handleKeyDown(event);
        }
    });
    if (!eventTap_) {
        logger.info("Failed to create event tap");
        return;
    }
    isListening_ = true;
    logger.info("Started listening for shortcuts");
}

void GlobalShortcutManager::stopListening()
{
    if (!isListening_) {
        return;
    }
    eventTap_.reset();
    isListening_ = false;
    active = nullptr;
    logger.info("Stopped listening for shortcuts");
}

void GlobalShortcutManager::handleKeyDown(const InputEvent& event)
{
    // A held combination fires once: its repeats are ignored.
    if (isCapturingShortcut || event.type != InputEventType::keyDown || event.isAutorepeat) {
        return;
    }
    // Actions are tried in their declared order and the search ends at the first match: if two
    // share a combination, only the earlier one fires.
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        const auto found = shortcuts_.find(action);
        const KeyboardShortcut shortcut =
            found != shortcuts_.end() ? found->second : KeyboardShortcut::defaultShortcut(action);
        if (shortcut.matches(event.keyCode, event.flags)) {
            logger.info("Shortcut triggered: " + std::string(displayName(action)));
            if (onShortcutTriggered) {
                onShortcutTriggered(action);
            }
            return;
        }
    }
}

} // namespace tavren
