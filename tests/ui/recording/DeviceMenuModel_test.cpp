/*
 * Compares whole menus and status labels with the ones expected for given device choices. A
 * DeviceChoices value lists the devices, the default's id, the chosen id, whether recording is on
 * and whether access is permitted, in that order. The small builders make the entries that recur
 * in the expected menus, and each table row is then compared in one go, so order, marks and
 * separators all count. The same choices feed the camera and the microphone functions, which
 * differ in wording, actions and the resolution submenu.
 */
#include "ui/recording/DeviceMenuModel.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

using A = DeviceMenuAction;

// Sets nothing but the flag; title, action and mark keep their defaults.
DeviceMenuItem separator()
{
    DeviceMenuItem item;
    item.separator = true;
    return item;
}

DeviceMenuItem disabled(std::string title)
{
    DeviceMenuItem item{std::move(title)};
    item.enabled = false;
    return item;
}

// A resolution that is not among the three, such as "2K" below, leaves every choice unmarked
// rather than adding one or falling back.
DeviceMenuItem resolutions(const std::string& marked)
{
    DeviceMenuItem item{"Max Resolution"};
    for (const char* choice : {"720p", "1080p", "4K"}) {
        item.submenu.push_back({choice, A::selectResolution, std::string(choice), marked == choice});
    }
    return item;
}

// Listed in this order while the default is often the second, so a test can see the default being
// moved to the front.
const DeviceEntry cameraA{"usb-a", "Desk Camera"};
const DeviceEntry cameraB{"usb-b", "Laptop Camera"};

} // namespace

// The default device comes first with a suffix, and the mark follows the chosen id alone. The last
// item is marked when recording is off.
TEST(DeviceMenuModel, CameraMenus)
{
    struct Case {
        const char* name;
        DeviceChoices cameras;
        std::string resolution;
        std::vector<DeviceMenuItem> expected;
    };
    // Without permission the access item appears after any listed cameras, and it takes the place
    // of the "No cameras found" line. In the last case the default "usb-z" matches no device, so
    // the list keeps its order and no title gets the suffix; the chosen camera stays marked
    // although recording is off.
    const Case cases[] = {
        {"default second in the list and selected",
         {{cameraA, cameraB}, "usb-b", "usb-b", true, true},
         "1080p",
         {{"Laptop Camera (default)", A::selectCamera, "usb-b", true},
          {"Desk Camera", A::selectCamera, "usb-a", false},
          separator(),
          resolutions("1080p"),
          separator(),
          {"Don't record camera", A::toggleCameraRecording, {}, false}}},
        {"no camera, camera off",
         {{}, {}, {}, false, true},
         "720p",
         {disabled("No cameras found"), separator(), resolutions("720p"), separator(),
          {"Don't record camera", A::toggleCameraRecording, {}, true}}},
        {"no permission: listed cameras still offered",
         {{cameraA}, {}, "usb-a", true, false},
         "4K",
         {{"Desk Camera", A::selectCamera, "usb-a", true},
          {"Allow Camera Access...", A::allowCameraAccess},
          separator(),
          resolutions("4K"),
          separator(),
          {"Don't record camera", A::toggleCameraRecording, {}, false}}},
        {"no permission and no camera never says none found",
         {{}, {}, {}, true, false},
         "2K",
         {{"Allow Camera Access...", A::allowCameraAccess}, separator(), resolutions("2K"), separator(),
          {"Don't record camera", A::toggleCameraRecording, {}, false}}},
        {"camera off keeps its choice marked, no default in the list",
         {{cameraA, cameraB}, "usb-z", "usb-a", false, true},
         "720p",
         {{"Desk Camera", A::selectCamera, "usb-a", true},
          {"Laptop Camera", A::selectCamera, "usb-b", false},
          separator(),
          resolutions("720p"),
          separator(),
          {"Don't record camera", A::toggleCameraRecording, {}, true}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cameraMenu(c.cameras, c.resolution), c.expected) << c.name;
    }
}

TEST(DeviceMenuModel, MicrophoneAndSystemAudioMenus)
{
    // No microphone is chosen, so neither is marked: being the default moves "Built-in" to the
    // front but does not select it.
    const DeviceChoices microphones{{{"mic-1", "Headset"}, {"mic-2", "Built-in"}}, "mic-2", std::nullopt, true, true};
    EXPECT_EQ(microphoneMenu(microphones),
              (std::vector<DeviceMenuItem>{{"Built-in (default)", A::selectMicrophone, "mic-2", false},
                                           {"Headset", A::selectMicrophone, "mic-1", false},
                                           separator(),
                                           {"Don't record microphone", A::toggleMicrophoneRecording, {}, false}}));
    EXPECT_EQ(microphoneMenu({{}, {}, {}, true, true}),
              (std::vector<DeviceMenuItem>{disabled("No microphones found"), separator(),
                                           {"Don't record microphone", A::toggleMicrophoneRecording, {}, false}}));
    EXPECT_EQ(microphoneMenu({{}, {}, {}, false, false}),
              (std::vector<DeviceMenuItem>{{"Allow Microphone Access...", A::allowMicrophoneAccess}, separator(),
                                           {"Don't record microphone", A::toggleMicrophoneRecording, {}, true}}));

    for (bool all : {true, false}) {
        const auto items = systemAudioMenu(all);
        // Asserted, not just expected, because the lines below index both items.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0], (DeviceMenuItem{"Record system audio", A::selectSystemAudioMode, "all", all}));
        EXPECT_EQ(items[1], (DeviceMenuItem{"Don't record system audio", A::selectSystemAudioMode, "none", !all}));
    }
}

// Icon and flag depend on recording being on and permitted; the name also needs the chosen id to
// be in the list.
TEST(DeviceMenuModel, StatusLabelsAndLevel)
{
    struct Case {
        const char* name;
        DeviceChoices choices;
        DeviceStatusLabel camera;
        DeviceStatusLabel microphone;
    };
    const std::vector<DeviceEntry> devices{cameraA, cameraB};
    // An unplugged device therefore shows the lit icon beside "No camera". With nothing chosen,
    // the default "usb-a" does not step in. The microphone column shows a camera's name because
    // both functions get the same list.
    const Case cases[] = {
        {"on and listed", {devices, {}, "usb-b", true, true}, {"video.fill", "Laptop Camera", true},
         {"mic.fill", "Laptop Camera", true}},
        {"switched off", {devices, {}, "usb-b", false, true}, {"video.slash.fill", "No camera", false},
         {"mic.slash.fill", "No microphone", false}},
        {"not permitted", {devices, {}, "usb-b", true, false}, {"video.slash.fill", "No camera", false},
         {"mic.slash.fill", "No microphone", false}},
        {"unplugged", {devices, {}, "usb-gone", true, true}, {"video.fill", "No camera", true},
         {"mic.fill", "No microphone", true}},
        {"nothing chosen", {devices, "usb-a", {}, true, true}, {"video.fill", "No camera", true},
         {"mic.fill", "No microphone", true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cameraStatus(c.choices), c.camera) << c.name;
        EXPECT_EQ(microphoneStatus(c.choices), c.microphone) << c.name;
    }
    EXPECT_EQ(systemAudioStatus(true), (DeviceStatusLabel{"speaker.wave.2.fill", "System audio", true}));
    EXPECT_EQ(systemAudioStatus(false), (DeviceStatusLabel{"speaker.slash.fill", "No system audio", false}));

    // The fill is the level's share of the width, 0.5 * 90 = 45; a negative level gives 0, and so
    // does any level when the last argument is false.
    EXPECT_DOUBLE_EQ(levelFillWidth(0.5f, 90, true), 45);
    EXPECT_DOUBLE_EQ(levelFillWidth(0, 90, true), 0);
    EXPECT_DOUBLE_EQ(levelFillWidth(-0.2f, 90, true), 0);
    EXPECT_DOUBLE_EQ(levelFillWidth(0.8f, 90, false), 0);
}
