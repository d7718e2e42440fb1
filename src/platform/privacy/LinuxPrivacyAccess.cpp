/*
 * Answers permission questions by trying the thing itself, afresh on every call and with nothing
 * cached. The screen probe lists displays and windows and reads one pixel, the microphone probe
 * asks PulseAudio for its sources, the camera probe queries the video nodes in /dev, and the
 * accessibility probe asks for the X input extension. A failed screen probe throws, while the
 * other checks turn failure into denied or false.
 */
#include "platform/Logger.h"
#include "platform/HostClock.h"
#include "platform/privacy/PrivacyAccess.h"
#include "platform/x11/X11ShareableContent.h"

#include <pulse/pulseaudio.h>
#include <xcb/xinput.h>

#include <filesystem>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavren {

namespace {

constexpr Logger logger("PermissionsManager");

// A sound server that does not answer within this long counts as absent.
constexpr int soundServerTimeoutMs = 3000;

// Runs a private PulseAudio loop on the calling thread until the sources are listed, the
// connection fails or the deadline passes. Callbacks run inside the dispatch call below, so the
// probe needs no lock.
bool soundServerHasInput()
{
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tavren permission check");
    struct Probe {
        bool listed = false;
        bool hasInput = false;
    } probe;
    pa_operation* listing = nullptr;
    // PA_CONTEXT_NOAUTOSPAWN keeps the check from starting a sound server just to ask it.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // Host time is in nanoseconds, so 3000 ms becomes 3,000,000,000.
        const HostTime deadline = hostTimeNow() + static_cast<HostTime>(soundServerTimeoutMs) * 1'000'000;
        while (!probe.listed && hostTimeNow() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                break;
            }
            // The request can be made only once the context is ready, and the null test keeps
            // later rounds from sending it again.
            if (state == PA_CONTEXT_READY && !listing) {
                listing = pa_context_get_source_info_list(
                    context,
                    [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
                        auto* p = static_cast<Probe*>(userdata);
                        // A nonzero eol means the end of the list or an error; either way no more
                        // entries come, so the wait ends.
                        if (eol != 0) {
                            p->listed = true;
                        } else if (info && info->monitor_of_sink == PA_INVALID_INDEX) {
                            // A monitor source plays back what a sink outputs; only a source tied
                            // to no sink counts as an input.
                            p->hasInput = true;
                        }
                    },
                    &probe);
            }
            // Wake at least every 50 ms to look at the deadline.
            pa_mainloop_prepare(loop, 50'000);
            pa_mainloop_poll(loop);
            pa_mainloop_dispatch(loop);
        }
    }
    if (listing) {
        // The callback holds the address of the local probe, so a listing still under way is
        // cancelled before that goes out of scope.
        pa_operation_cancel(listing);
        pa_operation_unref(listing);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return probe.hasInput;
}

bool videoCaptureDeviceOpens()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        if (!entry.path().filename().string().starts_with("video")) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        v4l2_capability capability{};
        // One camera can own several nodes, and `capabilities` covers them all. Where the driver
        // fills in device_caps, that tells whether this node itself captures, which rules out a
        // metadata node.
        const bool captures = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0
                              && ((capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                      ? capability.device_caps & V4L2_CAP_VIDEO_CAPTURE
                                      : capability.capabilities & V4L2_CAP_VIDEO_CAPTURE);
        ::close(fd);
        if (captures) {
            return true;
        }
    }
    return false;
}

} // namespace

ShareableContent LinuxPrivacyAccess::probeScreen()
{
    XConnection x;
    ShareableContent content{listDisplays(x), listWindows(x, true)};
    // Listing works without reading pixels; a one-pixel read of the root shows that grabs do.
    xcb_connection_t* c = x.get();
    XReply image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), 0, 0, 1, 1, ~0u), nullptr));
    if (!image) {
        throw XError("The screen cannot be read");
    }
    return content;
}

AuthorizationStatus LinuxPrivacyAccess::authorizationStatus(CaptureMediaType type)
{
    const bool usable = type == CaptureMediaType::audio ? soundServerHasInput() : videoCaptureDeviceOpens();
    // A missing device and one that may not be opened look the same here: both are denied.
    return usable ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

void LinuxPrivacyAccess::requestAccess(CaptureMediaType type)
{
    // There is no prompt to show; the next check probes afresh.
    logger.info(std::string("No access prompt on this system for the ")
             + (type == CaptureMediaType::audio ? "microphone" : "camera"));
}

bool LinuxPrivacyAccess::isTrustedForAccessibility()
{
    try {
        XConnection x;
        xcb_connection_t* c = x.get();
        // Checked first because xcb shuts down the connection when a request uses an extension the
        // server lacks.
        if (!x.hasExtension("XInputExtension")) {
            return false;
        }
        // Offers version 2.2 and accepts any answer from 2.0 up; no reply counts as no.
        XReply version(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        return version && version->major_version >= 2;
    } catch (const XError&) {
        return false;
    }
}

} // namespace tavren
