// The sidebar on the X server, driven with real pointer and key input: each control's edit
// reaches the view model, editor-state.json follows every commit, undo walks back one
// control at a time, and the eyedropper reads a pixel of the screen.
#include "editor/ProjectFixtures.h"
#include "models/EditorProjectData.h"
#include "support/TestWindow.h"
#include "support/XdoTool.h"
#include "ui/editor/sidebar/ColourRowWidget.h"
#include "ui/editor/sidebar/EditorSidebarView.h"
#include "ui/editor/sidebar/PanelView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

namespace tavren::test {
namespace {

bool clickAt(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())}) &&
           xdotool({"click", "1"});
}

bool click(QWidget* widget)
{
    return clickAt(widget->mapToGlobal(widget->rect().center()));
}

// Presses the slider's handle and drags it in small steps to `share` of its length.
bool drag(QSlider* slider, double share)
{
    const double from = static_cast<double>(slider->value() - slider->minimum()) / (slider->maximum() - slider->minimum());
    const int handle = 7; // half the handle's width
    const int span = slider->width() - 2 * handle;
    const int y = slider->height() / 2;
    const QPoint start = slider->mapToGlobal(QPoint(handle + static_cast<int>(from * span), y));
    const QPoint end = slider->mapToGlobal(QPoint(handle + static_cast<int>(share * span), y));
    if (!xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())}) ||
        !xdotool({"mousedown", "1"})) {
        return false;
    }
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const int x = start.x() + (end.x() - start.x()) * i / steps;
        if (!xdotool({"mousemove", QString::number(x), QString::number(end.y())})) {
            return false;
        }
    }
    return xdotool({"mouseup", "1"});
}

template <typename T>
T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

struct SidebarWindow {
    ProjectEditor editor;
    FixtureProject project;
    QWidget window;
    EditorSidebarView* sidebar = nullptr;
    std::function<std::unique_ptr<ScreenColorSampler>()> makeSampler = [] { return ScreenColorSampler::make(); };

    void open()
    {
        project.writeScreen(6);
        project.writeMicrophone(6);
        project.writeMetadata(6);
        editor.load(project.path());
        ASSERT_TRUE(editor.model.isLoaded());
        editor.model.setVideoSegments({slice(0, 3), slice(3, 6)});
        editor.model.setZoomKeyframes({frame(0.5, 2), frame(3.5, 5)});
        editor.model.commitEditorChange();
        editor.forget();

        SidebarServices services;
        services.analytics = &editor.analytics;
        services.makeSampler = [this] { return makeSampler(); };
        sidebar = new EditorSidebarView(editor.model, services, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sidebar);
        window.setWindowTitle("Sidebar test");
        window.resize(380, 1000);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.windowHandle()->isExposed(); }, 20000));
        window.activateWindow();
    }

    EditorProjectData saved() const { return EditorProjectData::load(project / "editor-state.json"); }
    std::size_t undoSteps() { return editor.model.undoRedoManager().undoStack().size(); }
    PanelView* panel() const { return sidebar->panelView(); }
    QSlider* slider(const std::string& title) const
    {
        ItemWidget* item = panel()->itemWidget(title);
        return item == nullptr ? nullptr : item->findChild<QSlider*>();
    }
    QAbstractButton* button(const QString& name) const { return panel()->findChild<QAbstractButton*>(name); }
};

TEST(SidebarRoad, EachControlIsOneSavedStepAndUndoWalksBack)
{
    SidebarWindow road;
    ASSERT_NO_FATAL_FAILURE(road.open());
    EditorViewModel& model = road.editor.model;
    std::vector<EditorStateSnapshot> states{model.makeSnapshot()};
    auto committed = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(road.undoSteps(), states.size());
        states.push_back(model.makeSnapshot());
        EXPECT_NE(states.back(), states[states.size() - 2]);
    };

    // The background kind.
    ASSERT_TRUE(click(road.button("Gradient")));
    ASSERT_TRUE(waitUntil([&] { return model.backgroundSettings().backgroundType == BackgroundType::gradient; }, 10000));
    EXPECT_EQ(road.saved().backgroundSettings.backgroundType, BackgroundType::gradient);
    committed("kind");

    // Padding: one drag writes many values and commits once, at its end.
    int paddingWrites = 0;
    const auto counter = QObject::connect(&model, &EditorViewModel::changed, [&](EditorViewModel::Field field) {
        paddingWrites += field == EditorViewModel::Field::backgroundSettings ? 1 : 0;
    });
    ASSERT_NE(road.slider("Padding"), nullptr);
    ASSERT_TRUE(drag(road.slider("Padding"), 0.6));
    ASSERT_TRUE(waitUntil([&] { return road.undoSteps() == 2; }, 10000));
    QObject::disconnect(counter);
    EXPECT_GT(paddingWrites, 2);
    EXPECT_NEAR(model.backgroundSettings().padding, 0.6 * 35, 2.0);
    EXPECT_EQ(road.saved().backgroundSettings.padding, model.backgroundSettings().padding);
    committed("padding");

    // The first gradient colour, typed into its field and confirmed with Return.
    QLineEdit* field = road.panel()->findChild<QWidget*>("Background Gradient 1")->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(click(field));
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 10000));
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(xdotool({"type", "#1a2b3c"}));
    ASSERT_TRUE(waitUntil([&] { return model.backgroundSettings().customGradientColors[0] == "#1A2B3C"; }, 10000));
    EXPECT_EQ(field->text(), "#1A2B3C");
    EXPECT_EQ(road.undoSteps(), 2U); // typing alone is no step yet
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return road.undoSteps() == 3; }, 10000));
    EXPECT_EQ(road.saved().backgroundSettings.customGradientColors[0], "#1A2B3C");
    committed("gradient colour");

    // A slice, selected as the timeline does: speed it up, then lower its microphone.
    model.selectSegment(model.videoSegments()[0].id);
    ASSERT_TRUE(waitUntil([&] { return road.panel() != nullptr && road.panel()->panel() == SidebarPanel::segment; }));
    QAbstractButton* twice = road.button("2x");
    ASSERT_NE(twice, nullptr);
    auto* strip = qobject_cast<QScrollArea*>(twice->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(strip, nullptr);
    // The strip scrolls sideways under the wheel until the tile is in view.
    for (int i = 0; i < 20 && !strip->viewport()->rect().contains(
                                  QRect(twice->mapTo(strip->viewport(), QPoint(0, 0)), twice->size()));
         ++i) {
        const QPoint centre = strip->mapToGlobal(strip->rect().center());
        const int scrolled = strip->horizontalScrollBar()->value();
        ASSERT_TRUE(xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())}));
        ASSERT_TRUE(xdotool({"click", "5"}));
        ASSERT_TRUE(waitUntil([&] { return strip->horizontalScrollBar()->value() != scrolled; }, 10000));
    }
    ASSERT_TRUE(click(twice));
    ASSERT_TRUE(waitUntil([&] { return model.videoSegments()[0].speed == SegmentSpeed::x2; }, 10000));
    EXPECT_EQ(road.saved().videoSegments[0].speed, SegmentSpeed::x2);
    committed("speed");
    EXPECT_EQ(road.editor.analytics.sent.back().event, "segment_speed_changed");

    QSlider* volume = road.slider("Microphone Volume");
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(drag(volume, 0.4));
    ASSERT_TRUE(waitUntil([&] { return road.undoSteps() == 5; }, 10000));
    EXPECT_NEAR(model.videoSegments()[0].microphoneVolume, 0.4, 0.05);
    EXPECT_EQ(road.saved().videoSegments[0].microphoneVolume, model.videoSegments()[0].microphoneVolume);
    // The playhead is inside the slice: the microphone plays at the new level.
    auto microphone = std::dynamic_pointer_cast<FakePlayer>(model.microphonePlayer());
    ASSERT_NE(microphone, nullptr);
    EXPECT_FLOAT_EQ(microphone->volume, model.videoSegments()[0].microphoneVolume);
    committed("volume");

    // A zoom frame's level.
    model.selectZoomKeyframe(model.zoomKeyframes()[1].id);
    ASSERT_TRUE(waitUntil([&] { return road.panel() != nullptr && road.panel()->panel() == SidebarPanel::zoom; }));
    ASSERT_TRUE(drag(road.slider(""), 2.0 / 3));
    ASSERT_TRUE(waitUntil([&] { return road.undoSteps() == 6; }, 10000));
    EXPECT_NEAR(model.zoomKeyframes()[1].zoomLevel, 3.0, 0.15);
    EXPECT_EQ(road.saved().zoomKeyframes[1].zoomLevel, model.zoomKeyframes()[1].zoomLevel);
    committed("zoom level");

    // Undo walks back one control at a time, saving each state, and sends no signal.
    const std::size_t signalsBefore = road.editor.analytics.sent.size();
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        model.undo();
        EXPECT_EQ(model.makeSnapshot(), states[i - 1]) << "undo to state " << i - 1;
        const EditorProjectData saved = road.saved();
        EXPECT_EQ(saved.backgroundSettings, states[i - 1].backgroundSettings);
        EXPECT_EQ(saved.videoSegments, states[i - 1].videoSegments);
        EXPECT_EQ(saved.zoomKeyframes, states[i - 1].zoomKeyframes);
    }
    EXPECT_EQ(road.editor.analytics.sent.size(), signalsBefore);
}

// Notes when the pick has taken the pointer, so the test clicks only then.
struct ObservedSampler final : ScreenColorSampler {
    std::unique_ptr<ScreenColorSampler> inner = ScreenColorSampler::make();
    bool* started;
    explicit ObservedSampler(bool* flag) : started(flag) {}
    void sample(Completion done) override
    {
        inner->sample(std::move(done));
        *started = true;
    }
};

TEST(SidebarRoad, EyedropperPicksAPixelOfTheScreen)
{
    TestWindow known({.x = 900, .y = 400, .width = 120, .height = 120, .rgb = 0x3366cc, .title = "Known colour"});
    known.sync();
    SidebarWindow road;
    bool started = false;
    road.makeSampler = [&started] { return std::make_unique<ObservedSampler>(&started); };
    ASSERT_NO_FATAL_FAILURE(road.open());
    EditorViewModel& model = road.editor.model;
    ASSERT_TRUE(click(road.button("Color")));
    ASSERT_TRUE(waitUntil([&] { return model.backgroundSettings().backgroundType == BackgroundType::color; }, 10000));
    const std::size_t before = road.undoSteps();

    auto* picker = road.panel()->findChild<ColourPickerWidget*>("Background Color 1");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(click(picker->findChild<QAbstractButton*>("Colour swatch")));
    ASSERT_TRUE(waitUntil([&] { return picker->popup() != nullptr && picker->popup()->isVisible(); }, 10000));
    ASSERT_TRUE(click(picker->popup()->findChild<QAbstractButton*>("Eyedropper")));
    ASSERT_TRUE(waitUntil([&] { return started; }, 10000));
    ASSERT_TRUE(clickAt(QPoint(960, 460)));
    ASSERT_TRUE(waitUntil([&] { return model.backgroundSettings().solidColor == "#3366CC"; }, 10000));
    EXPECT_EQ(road.undoSteps(), before + 1);
    EXPECT_EQ(road.saved().backgroundSettings.solidColor, "#3366CC");
    // The popup comes back showing the picked colour.
    ASSERT_TRUE(waitUntil([&] { return picker->popup() != nullptr && picker->popup()->isVisible(); }, 10000));
    EXPECT_EQ(picker->popup()->findChild<QLineEdit*>("R")->text(), "51");
    EXPECT_EQ(picker->popup()->findChild<QLineEdit*>("B")->text(), "204");
}

} // namespace
} // namespace tavren::test
