/*
 * Builds paths below the resources folder fixed at build time, checking existence only for single
 * files.
 */
#include "platform/AppResources.h"

#include <string>
#include <system_error>

namespace tavren {

std::filesystem::path applicationResourceFolder(std::string_view name)
{
    return std::filesystem::path(TAVREN_RESOURCES_DIR) / name;
}

std::optional<std::filesystem::path> applicationResource(std::string_view name, std::string_view type)
{
    const std::filesystem::path file = applicationResourceFolder("") / (std::string(name) + "." + std::string(type));
    std::error_code error;
    // With the error code, a missing file or failed lookup gives false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

} // namespace tavren
