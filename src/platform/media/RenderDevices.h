#pragma once
// Where a machine's video encoder chips are reached: the kernel's render nodes, one per
// graphics device, which VA-API opens without the rights of a display server.

#include <filesystem>
#include <vector>

namespace tavren {

// The render nodes (renderD128, renderD129, ...) in `folder`, in the kernel's order; empty
// when the folder is missing or unreadable.
std::vector<std::filesystem::path> renderDevices(const std::filesystem::path& folder = "/dev/dri");

} // namespace tavren
