/*
 * Converts a pause to and from JSON; its duration is derived from the two times and never stored.
 */
#include "models/PausePeriod.h"

namespace tavren {

PausePeriod PausePeriod::fromJson(const Json& object)
{
    json::toObject(object, "pause period");
    return {json::requireDouble(object, "pauseTime"), json::requireDouble(object, "resumeTime")};
}

Json PausePeriod::toJson() const { return {{"pauseTime", pauseTime}, {"resumeTime", resumeTime}}; }

} // namespace tavren
