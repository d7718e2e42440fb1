#pragma once
// Enumerations stored as text. Each enumeration declares its cases once:
//
//   template <> struct EnumCases<CaptureMode> {
//       static constexpr std::array cases{EnumCase{CaptureMode::display, "display"}, ...};
//   };
//
// and gets, in declaration order, allCases<E>(), enumToText and the exact (case-sensitive)
// enumFromText; the JSON readers and writers use the same table.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tavren {

template <typename E>
struct EnumCase {
    E value;
    std::string_view text;
};

template <typename E>
struct EnumCases; // specialised next to each enumeration

template <typename E>
std::vector<E> allCases()
{
    std::vector<E> result;
    for (const auto& entry : EnumCases<E>::cases) {
        result.push_back(entry.value);
    }
    return result;
}

template <typename E>
std::string_view enumToText(E value)
{
    for (const auto& entry : EnumCases<E>::cases) {
        if (entry.value == value) {
            return entry.text;
        }
    }
    return {};
}

template <typename E>
std::optional<E> enumFromText(std::string_view text)
{
    for (const auto& entry : EnumCases<E>::cases) {
        if (entry.text == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

} // namespace tavren
