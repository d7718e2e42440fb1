#pragma once
// The texts the sidebar shows beside its sliders and for its items. Values may come from a
// hand-edited document: every whole number goes through wholeNumber, and a value it cannot
// convert (NaN, infinite, beyond 64 bits) shows a dash instead of a number.

#include "models/VideoSegment.h"

#include <string>
#include <string_view>

namespace tavren {

// The value cut toward zero, then `unit`: 12.7 with "%" gives "12%".
std::string wholeText(double value, std::string_view unit);
// The hundredfold value cut toward zero, then "%": 0.29 gives "28%" (0.29 × 100 lies below 29).
std::string percentText(double fraction);
// How far `value` lies along minimum..maximum, in percent cut toward zero: the padding's
// 10 of 0 to 35 gives "28%", where its slider's handle stands. A dash for an empty range.
std::string shareText(double value, double minimum, double maximum);
// One decimal, then `unit`: 1.0 with "x" gives "1.0x".
std::string oneDecimalText(double value, std::string_view unit);
// "Circle" from 50 on, else whole pixels.
std::string roundnessText(double roundness);
// The slice's microphone level: "Muted", or its single-precision hundredfold cut to a whole percent.
std::string sliceVolumeText(const VideoSegment& segment);

// The camera size slider shows 10 to 100 for overlay sizes 218.75 to 500.
double cameraSizeToSlider(double size);
double sliderToCameraSize(double shown);

} // namespace tavren
