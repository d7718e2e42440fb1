/*
 * Carries a signal from handler context to the Qt event loop through a pipe. The constructor makes
 * the pipe, attaches a notifier to its read end and only then installs the handlers, so a handler
 * never runs without a pipe to write to. The destructor undoes this in reverse.
 */
#include "platform/TerminationSignals.h"

#include "platform/Logger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace tavren {

namespace {

constexpr Logger logger("TerminationSignals");

// Read end, then write end. Global because a signal handler receives no object pointer.
int pipeEnds[2] = {-1, -1};

extern "C" void onTerminationSignal(int number)
{
    // write may change errno, which the interrupted code might be about to read.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request; dropping this one loses nothing.
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("Cannot create the termination pipe: " + std::to_string(errno));
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Drains all waiting bytes, one announcement each; the non-blocking read ends the loop
        // once the pipe is empty.
        while (::read(pipeEnds[0], &byte, 1) == 1) {
            logger.info("Signal " + std::to_string(int(byte)) + " asks to quit");
            emit terminationRequested(int(byte));
        }
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Default handling returns before the pipe closes, so no later signal writes to a closed
    // descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace tavren
