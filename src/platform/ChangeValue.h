#pragma once
// The one way state objects store a new field value: it reports whether the value really
// changed, so the caller announces only real changes. Comparison is the type's own ==,
// so floating-point values compare numerically and a NaN always differs; records compare
// field by field and lists element by element through their defaulted operators.

#include <utility>

namespace tavren {

template <typename T, typename U>
bool changeValue(T& stored, U&& value)
{
    if (stored == value) {
        return false;
    }
    stored = std::forward<U>(value);
    return true;
}

} // namespace tavren
