/*
 * Announces capture devices that come or go, merging two sources into one signal. Video devices
 * are found by listing a watched folder and comparing names with the last listing; microphones
 * come from sound server events, which arrive on another thread and are posted to this object's
 * own.
 */
#include "platform/CaptureDeviceWatcher.h"

#include "platform/Logger.h"
#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

namespace tavren {

namespace {
constexpr Logger logger("CaptureDeviceWatcher");
} // namespace

CaptureDeviceWatcher::CaptureDeviceWatcher(std::filesystem::path deviceFolder, QObject* parent)
    : QObject(parent), deviceFolder_(std::move(deviceFolder))
{
    videoNodes_ = videoDeviceNodes();
    folderWatcher_.addPath(QString::fromStdString(deviceFolder_.string()));
    connect(&folderWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { checkVideoDevices(); });
    watchSoundServer();
}

CaptureDeviceWatcher::~CaptureDeviceWatcher()
{
    // Stops the sound server's thread before anything it posts to could go away.
    connection_.reset();
}

void CaptureDeviceWatcher::watchSoundServer()
{
    try {
        connection_ = std::make_unique<PulseConnection>("Tavren.DeviceWatch");
    } catch (const AudioError& error) {
        // Without a sound server the connection stays null and video devices are still followed.
        logger.info(std::string("Microphones are not followed: ") + error.what());
        return;
    }
    PulseConnection::Lock lock(*connection_);
    pa_context_set_subscribe_callback(
        connection_->context(),
        [](pa_context*, pa_subscription_event_type_t event, std::uint32_t, void* userdata) {
            const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            // The event packs a facility and a type. Only sources added or removed pass; a mere
            // change to a source, such as its volume, does not.
            if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE ||
                (type != PA_SUBSCRIPTION_EVENT_NEW && type != PA_SUBSCRIPTION_EVENT_REMOVE)) {
                return;
            }
            auto* self = static_cast<CaptureDeviceWatcher*>(userdata);
            // Queued, so listeners run on this object's thread and not inside the sound server's
            // callback.
            QMetaObject::invokeMethod(self, [self] { emit self->devicesChanged(); }, Qt::QueuedConnection);
        },
        this);
    if (pa_operation* operation =
            pa_context_subscribe(connection_->context(), PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
        // Gives up only this reference to the operation; the subscription itself stays in force.
        pa_operation_unref(operation);
    }
}

void CaptureDeviceWatcher::checkVideoDevices()
{
    std::set<std::string> nodes = videoDeviceNodes();
    // The folder also reports entries of other kinds, so only a different set of video names is
    // announced.
    if (nodes != videoNodes_) {
        videoNodes_ = std::move(nodes);
        emit devicesChanged();
    }
}

std::set<std::string> CaptureDeviceWatcher::videoDeviceNodes() const
{
    std::set<std::string> nodes;
    std::error_code error;
    // A folder that cannot be opened yields an empty set through the error code.
    for (const auto& entry : std::filesystem::directory_iterator(deviceFolder_, error)) {
        const std::string name = entry.path().filename().string();
        // Matches the prefix only: "video0" passes, "myvideo0" does not.
        if (name.rfind("video", 0) == 0) {
            nodes.insert(name);
        }
    }
    return nodes;
}

} // namespace tavren
