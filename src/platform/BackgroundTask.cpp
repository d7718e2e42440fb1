#include "platform/BackgroundTask.h"

#include "platform/Logger.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace tavren {

namespace {
constexpr Logger logger("BackgroundTask");
} // namespace

void setCurrentThreadPriority(TaskPriority priority)
{
    int niceness = 0;
    switch (priority) {
    case TaskPriority::utility:
        niceness = 10;
        break;
    }
    // On Linux every thread has a nice value of its own: the process identifier slot takes
    // the thread's identifier. A process started nicer than that stays as nice as it is.
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current >= niceness) {
        return;
    }
    if (setpriority(PRIO_PROCESS, thread, niceness) != 0) {
        logger.warning(std::string("Couldn't lower the thread's priority: ") + std::strerror(errno));
    }
}

} // namespace tavren
