/*
 * Runs trayer as a child process for the object's lifetime, waiting a bounded time for its start
 * and end.
 */
#include "support/TrayHost.h"

namespace tavren::test {

TrayHost::TrayHost()
{
    process_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                              "--height", "24"});
    process_.waitForStarted(20000);
}

TrayHost::~TrayHost()
{
    process_.terminate();
    process_.waitForFinished(10000);
}

} // namespace tavren::test
