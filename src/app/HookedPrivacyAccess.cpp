/*
 * Lets a test answer permission probes from its hooks' "permissions" JSON. The screen, status and
 * accessibility probes ask given() first and go to the wrapped real probe when it returns nothing.
 * makePrivacyAccess() decides at the time of its call whether this layer exists at all, so hooks
 * must be active before then.
 */
#include "HookedPrivacyAccess.h"

#include "ui/kit/TestHooks.h"

#include <stdexcept>

namespace tavren {

HookedPrivacyAccess::HookedPrivacyAccess(std::shared_ptr<PrivacyAccess> real, const TestHooks& hooks)
    : real_(std::move(real))
    , hooks_(hooks)
{
}

std::optional<bool> HookedPrivacyAccess::given(const char* name) const
{
    // Read at each probe, so a test can grant a permission while the application runs.
    const auto permissions = hooks_.readJson("permissions");
    // A missing name or a value that isn't a boolean, such as 1 or "yes", counts as unanswered.
    // Checking contains() first matters because at() throws on an absent key.
    if (!permissions || !permissions->is_object() || !permissions->contains(name) || !permissions->at(name).is_boolean()) {
        return std::nullopt;
    }
    return permissions->at(name).get<bool>();
}

ShareableContent HookedPrivacyAccess::probeScreen()
{
    if (const auto granted = given("screen")) {
        if (!*granted) {
            throw std::runtime_error("screen recording is not allowed (test hooks)");
        }
        // Success here means not throwing; the content itself comes back empty.
        return {};
    }
    return real_->probeScreen();
}

AuthorizationStatus HookedPrivacyAccess::authorizationStatus(CaptureMediaType type)
{
    if (const auto granted = given(type == CaptureMediaType::audio ? "microphone" : "camera")) {
        return *granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
    }
    return real_->authorizationStatus(type);
}

void HookedPrivacyAccess::requestAccess(CaptureMediaType type)
{
    real_->requestAccess(type);
}

bool HookedPrivacyAccess::isTrustedForAccessibility()
{
    if (const auto granted = given("accessibility")) {
        return *granted;
    }
    return real_->isTrustedForAccessibility();
}

std::shared_ptr<PrivacyAccess> makePrivacyAccess()
{
    auto real = std::make_shared<LinuxPrivacyAccess>();
    if (const TestHooks* hooks = TestHooks::active()) {
        return std::make_shared<HookedPrivacyAccess>(real, *hooks);
    }
    return real;
}

} // namespace tavren
