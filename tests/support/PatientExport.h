#pragma once

#include "export/ExportService.h"

#include <chrono>

namespace tavren::test {

// For tests of what an export draws, which also run under a memory checker on a busy
// machine: there one frame may take longer than the writer's usual half-minute wait, which
// would fail the export for a reason the test is not about. Only the waits grow.
inline ExportServiceOptions patientExportOptions()
{
    using namespace std::chrono_literals;
    ExportServiceOptions options;
    options.writerLimits.frameTimeout = 20min;
    options.writerLimits.readinessPolls = 600'000; // 20 minutes of 2 ms polls
    return options;
}

} // namespace tavren::test
