#pragma once
// Usage signals: the names of every event the application sends, the helper that builds
// parameter maps, and the three signals whose parameters need working out. Other events
// go to AnalyticsClient::signal directly, with the parameters their senders give.
//
// Parameter values are texts: Booleans "true" or "false" (signalValue), whole numbers
// in decimal without grouping, choices as their stored texts.

#include "platform/AnalyticsClient.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavren {

namespace AnalyticsEvent {
inline constexpr std::string_view appLaunched = "app_launched";
inline constexpr std::string_view settingsOpened = "settings_opened";
inline constexpr std::string_view projectOpened = "project_opened";
inline constexpr std::string_view recordingStarted = "recording_started";
inline constexpr std::string_view recordingStopped = "recording_stopped";
inline constexpr std::string_view sidebarPanelOpened = "sidebar_panel_opened";
inline constexpr std::string_view cursorStyleChanged = "cursor_style_changed";
inline constexpr std::string_view clickEffectChanged = "click_effect_changed";
inline constexpr std::string_view clickSoundChanged = "click_sound_changed";
inline constexpr std::string_view cameraVisibilityToggled = "camera_visibility_toggled";
inline constexpr std::string_view cameraPositionChanged = "camera_position_changed";
inline constexpr std::string_view cameraShapeChanged = "camera_shape_changed";
inline constexpr std::string_view keyboardShortcutsToggled = "keyboard_shortcuts_toggled";
inline constexpr std::string_view backgroundTypeChanged = "background_type_changed";
inline constexpr std::string_view screenAnimationChanged = "screen_animation_changed";
inline constexpr std::string_view cursorAnimationChanged = "cursor_animation_changed";
inline constexpr std::string_view wallpaperSelected = "wallpaper_selected";
inline constexpr std::string_view gradientSelected = "gradient_selected";
inline constexpr std::string_view aspectRatioChanged = "aspect_ratio_changed";
inline constexpr std::string_view segmentSpeedChanged = "segment_speed_changed";
inline constexpr std::string_view segmentCreated = "segment_created";
inline constexpr std::string_view segmentDeleted = "segment_deleted";
inline constexpr std::string_view zoomKeyframeAdded = "zoom_keyframe_added";
inline constexpr std::string_view zoomKeyframeDeleted = "zoom_keyframe_deleted";
inline constexpr std::string_view exportStarted = "export_started";
inline constexpr std::string_view exportCompleted = "export_completed";
inline constexpr std::string_view exportFailed = "export_failed";
inline constexpr std::string_view exportCancelled = "export_cancelled";
} // namespace AnalyticsEvent

// The parameter map of a list of pairs; of two pairs with the same key the later one wins.
SignalParameters makeSignalParameters(const std::vector<std::pair<std::string, std::string>>& pairs);

// "true" or "false".
std::string signalValue(bool value);

class AnalyticsService {
public:
    // Sends through AnalyticsClient::shared().
    static AnalyticsService& shared();

    explicit AnalyticsService(AnalyticsClient& client) : client_(client) {}

    // "duration_seconds" is the duration truncated toward zero (0 when it is not finite).
    void trackRecordingStopped(std::int64_t pauseCount, double durationSeconds);
    void trackExportStarted(const std::string& format, const std::string& resolution, std::int64_t frameRate);
    // "file_size_mb" counts whole megabytes of 10^6 bytes.
    void trackExportCompleted(const std::string& format, std::int64_t fileSizeBytes);

private:
    AnalyticsClient& client_;
};

} // namespace tavren
