/*
 * Turns numbers into the short texts shown beside sliders, and converts the camera size to and
 * from its slider scale. Most of the formatters end in wholeText, so they share its truncation and
 * its dash for values that cannot be converted.
 */
#include "ui/editor/sidebar/ValueText.h"

#include "models/WholeNumber.h"

#include <cmath>
#include <cstdio>

namespace tavren {

namespace {

constexpr std::string_view noNumber = "–";
constexpr double cameraSizeBase = 218.75;
constexpr double cameraSizeStep = 3.125;

} // namespace

std::string wholeText(double value, std::string_view unit)
{
    const auto whole = wholeNumber(value);
    std::string text = whole ? std::to_string(*whole) : std::string(noNumber);
    text += unit;
    return text;
}

std::string percentText(double fraction)
{
    return wholeText(fraction * 100.0, "%");
}

std::string shareText(double value, double minimum, double maximum)
{
    const double span = maximum - minimum;
    // Written as a negation so that a NaN span is caught along with zero and negative ones.
    if (!(span > 0) || !std::isfinite(span)) {
        return std::string(noNumber) + "%";
    }
    // Rounded to a millionth first, so that a value set from a whole percent reads back as it.
    return wholeText(std::round((value - minimum) / span * 100.0 * 1e6) / 1e6, "%");
}

std::string oneDecimalText(double value, std::string_view unit)
{
    if (!std::isfinite(value)) {
        return std::string(noNumber) + std::string(unit);
    }
    char text[64];
    // Finite doubles beyond this print hundreds of digits; none of the sliders reaches it.
    if (std::fabs(value) >= 1e15) {
        return std::string(noNumber) + std::string(unit);
    }
    // Below 1e15 the text has at most 16 digits before the point, so it fits the buffer with its
    // sign and decimal.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text + std::string(unit);
}

std::string roundnessText(double roundness)
{
    return roundness >= 50 ? std::string("Circle") : wholeText(roundness, "px");
}

std::string sliceVolumeText(const VideoSegment& segment)
{
    if (segment.microphoneMuted) {
        return "Muted";
    }
    // Staying in float matters: 0.29F times 100 rounds to 29, while the same product in double
    // stays just below and would be cut to 28.
    const float hundredfold = segment.microphoneVolume * 100.0F;
    return wholeText(static_cast<double>(hundredfold), "%");
}

double cameraSizeToSlider(double size)
{
    // The two conversions are inverses and neither clamps: 375 gives 156.25 / 3.125 + 10 = 60, and
    // 60 gives 375 back.
    return (size - cameraSizeBase) / cameraSizeStep + 10.0;
}

double sliderToCameraSize(double shown)
{
    return (shown - 10.0) * cameraSizeStep + cameraSizeBase;
}

} // namespace tavren
