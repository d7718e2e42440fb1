#pragma once
// A small generated project folder (a 2 s, 320 x 180 screen recording at 30 frames per
// second, and on request a camera recording), opened in a view model with the real media
// layer, for the editor window's widget tests.

#include "editor/EditorViewModel.h"
#include "editor/FFmpegEditorMedia.h"
#include "models/RecordingMetadata.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavren::test {

// A screen recording as the recorder writes it: H.264 in a QuickTime movie.
inline void writeScreenMovie(const std::filesystem::path& file, int width, int height, int frameRate, int frames)
{
    writeTestMovie(file, recordingMovie(width, height, frameRate, frames));
}

// The least an editor window needs: the state, the preferences and the real media layer.
inline EditorWindowServices plainEditorWindowServices(AppState& appState, PreferencesStore& preferences)
{
    EditorWindowServices services;
    services.appState = &appState;
    services.preferences = &preferences;
    services.editorServices = [] {
        EditorServices editing;
        editing.media = std::make_shared<FFmpegEditorMedia>();
        // Saved before the edit returns, so that a test reads what it did.
        editing.savesInBackground = false;
        return editing;
    };
    return services;
}

struct OpenedProject {
    static constexpr int width = 320;
    static constexpr int height = 180;
    static constexpr int frameRate = 30;
    static constexpr int frames = 60;

    TempDir root;
    std::filesystem::path folder = root / "Recording.tavren";
    std::unique_ptr<EditorViewModel> viewModel;

    explicit OpenedProject(bool withCamera = false)
    {
        std::filesystem::create_directories(folder);
        writeScreenMovie(folder / "screen.mov", width, height, frameRate, frames);
        if (withCamera) {
            writeScreenMovie(folder / "camera.mov", 320, 240, frameRate, frames);
        }
        RecordingMetadata metadata;
        metadata.recordingStartTime = Date{700000000};
        metadata.duration = double(frames) / frameRate;
        metadata.width = width;
        metadata.height = height;
        metadata.frameRate = frameRate;
        metadata.write(folder / "metadata.json");

        EditorServices services;
        services.media = std::make_shared<FFmpegEditorMedia>();
        viewModel = std::make_unique<EditorViewModel>(services);
        bool ended = false;
        viewModel->loadProject(folder, [&] { ended = true; });
        EXPECT_TRUE(spinUntil([&] { return ended; }, std::chrono::seconds(60)));
        EXPECT_TRUE(viewModel->project().isLoaded) << viewModel->project().loadError.value_or("");
    }
};

} // namespace tavren::test
