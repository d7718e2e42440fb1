#pragma once
// The rules of the small number fields beside a drawn area: what a typed text gives, how
// a value is shown, and what the arrow keys step to.

#include <optional>
#include <string>

namespace tavren {

// The number a typed text stands for: one finite number in the C locale's notation
// (sign, digits, point, exponent), nothing before or after it. Empty texts, white space at
// either end, infinities and not-a-number are refused.
std::optional<double> parseNumberText(const std::string& text);

// The value as a whole number, truncated towards zero ("-80", "300"); values beyond the
// 64-bit range show their nearest end, not-a-number shows "0".
std::string numberDisplayText(double value);

// Up adds 1 (10 with Shift) without limit; Down subtracts as much but stops at 0.
double steppedNumber(double current, bool up, bool shift);

} // namespace tavren
