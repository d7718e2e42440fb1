#pragma once
// Export settings as the sheet's tables name them: a format with one size (and quality).

#include "export/ExportSettings.h"

namespace tavren::test {

inline ExportSettings mp4(MP4OutputSize size, MP4Quality quality = MP4Quality::socialMedia)
{
    ExportSettings settings;
    settings.mp4OutputSize = size;
    settings.mp4Quality = quality;
    return settings;
}

inline ExportSettings gif(GIFOutputSize size)
{
    ExportSettings settings;
    settings.format = ExportFormat::gif;
    settings.gifOutputSize = size;
    return settings;
}

} // namespace tavren::test
