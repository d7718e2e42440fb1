#pragma once
// The capture backends of this system: the X11 screen, PulseAudio's inputs and the V4L2
// cameras, made once by the wiring. The application and the tests that record for real
// make their recorders here; every recorder must go before the object that made it.

#include "platform/PreferencesStore.h"
#include "platform/audio/PulseAudioInput.h"
#include "platform/camera/LinuxCameraBackend.h"
#include "platform/x11/X11ScreenCapture.h"
#include "recording/CaptureRecorders.h"

namespace tavren {

class SystemCapture {
public:
    CaptureRecorders makeRecorders(PreferencesStore& preferences)
    {
        return makeServiceRecorders({screen_, audio_, camera_}, preferences);
    }

private:
    X11ScreenCapture screen_;
    PulseAudioInput audio_;
    LinuxCameraBackend camera_;
};

} // namespace tavren
