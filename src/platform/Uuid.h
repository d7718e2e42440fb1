#pragma once
// Random (version 4) UUIDs, written as upper-case text with hyphens.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // Reads the 8-4-4-4-12 hexadecimal form in either letter case.
    static std::optional<Uuid> parse(std::string_view text);
    std::string toString() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace tavren

template <>
struct std::hash<tavren::Uuid> {
    std::size_t operator()(const tavren::Uuid& uuid) const noexcept
    {
        std::size_t h = 0;
        for (auto b : uuid.bytes) {
            h = h * 131 + b;
        }
        return h;
    }
};
