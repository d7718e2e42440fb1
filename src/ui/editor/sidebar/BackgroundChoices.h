#pragma once
// Rules of the background sources that are not a single field write: the ring on a gradient
// preset, the random wallpaper draw, and storing a chosen picture.

#include "models/BackgroundOptions.h"

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavren {

class SidebarEditing;

// True when the first two colour texts equal the preset's, compared in upper case and
// otherwise as written (a missing number sign or a space makes them differ).
bool isPresetRinged(const std::vector<std::string>& colours, GradientPreset preset);

// An index from 0 to count - 1, each equally likely; count is at least 1.
std::size_t randomIndex(std::size_t count, std::mt19937& random);

// Stores the picture path (none removes it) as one edit.
void chooseImage(SidebarEditing& editing, std::optional<std::string> path);

} // namespace tavren
