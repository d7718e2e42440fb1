#pragma once
// The permission probes as a test gives them: under test hooks with a permissions.json,
// its answers stand in for the real probes (consent prompts cannot run under test);
// every permission it does not name is probed as usual.

#include "platform/privacy/PrivacyAccess.h"

#include <memory>
#include <optional>

namespace tavren {

class TestHooks;

class HookedPrivacyAccess final : public PrivacyAccess {
public:
    HookedPrivacyAccess(std::shared_ptr<PrivacyAccess> real, const TestHooks& hooks);

    ShareableContent probeScreen() override;
    AuthorizationStatus authorizationStatus(CaptureMediaType type) override;
    void requestAccess(CaptureMediaType type) override;
    bool isTrustedForAccessibility() override;

private:
    std::optional<bool> given(const char* name) const;

    std::shared_ptr<PrivacyAccess> real_;
    const TestHooks& hooks_;
};

// The real probes, or the hooked ones when test hooks give permissions.
std::shared_ptr<PrivacyAccess> makePrivacyAccess();

} // namespace tavren
