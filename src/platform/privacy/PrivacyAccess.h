#pragma once
// The privacy permissions the capture services need, as this system can tell them: X has
// no consent prompts, so each permission is a probe of whether the thing can be used.

#include "platform/screen/ShareableContent.h"

namespace tavren {

enum class AuthorizationStatus { notDetermined, restricted, denied, authorized };
enum class CaptureMediaType { audio, video };

class PrivacyAccess {
public:
    virtual ~PrivacyAccess() = default;
    // What the screen offers; throws when it cannot be listed or read.
    virtual ShareableContent probeScreen() = 0;
    virtual AuthorizationStatus authorizationStatus(CaptureMediaType type) = 0;
    // Asks the user where the system can; blocks until answered.
    virtual void requestAccess(CaptureMediaType type) = 0;
    virtual bool isTrustedForAccessibility() = 0;
};

// Screen recording: the X display answers and its root can be read. Microphone: the sound
// server answers and has an input that is not a monitor. Camera: a video capture device
// opens. Accessibility: the X input extension (version 2) can be used. Nothing here ever
// prompts, so a status is never `notDetermined`.
class LinuxPrivacyAccess final : public PrivacyAccess {
public:
    ShareableContent probeScreen() override;
    AuthorizationStatus authorizationStatus(CaptureMediaType type) override;
    void requestAccess(CaptureMediaType type) override;
    bool isTrustedForAccessibility() override;
};

} // namespace tavren
