/*
 * Drives the editor's sidebar as a user would and checks three things together: what the widgets
 * show, what the document holds, and how many undo steps and analytics signals came of it. Mouse
 * and key events go straight to the widgets through small helpers, while undo, redo and selections
 * are made on the model, so both directions between view and model are covered. Other tests watch
 * the sidebar from outside: event filters record rows that move and paints that arrive, and a
 * separate thread samples the process's thread count. Widgets may be replaced when a panel
 * changes, so tests look them up again by name after such a step.
 */
#include "SidebarFixtures.h"

#include "ui/editor/PreviewCanvas.h"
#include "ui/editor/sidebar/ColourRowWidget.h"
#include "ui/editor/sidebar/EditorSidebarView.h"
#include "ui/editor/sidebar/PanelView.h"
#include "ui/editor/sidebar/SidebarLook.h"
#include "platform/WorkerPool.h"
#include "rendering/ImageFileCache.h"
#include "support/SpinUntil.h"
#include "support/ThreadCount.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QSlider>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tavren::test {
namespace {

// Input as the widgets receive it from the window system.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    // A release names the left button as the one that changed but reports none as held, while a
    // press or a move reports it as held. Widgets that follow a drag look at the held buttons, so
    // a move without them would not count as dragging.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The event is delivered before the call returns, so the effects can be checked on the next line.
// The click may delete the widget itself, so a caller must not use the pointer afterwards unless
// the panel is known to keep it. A null widget fails the test but only leaves this helper, and the
// test goes on.
void clickWidget(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    sendMouse(widget, QEvent::MouseButtonPress, widget->rect().center());
    sendMouse(widget, QEvent::MouseButtonRelease, widget->rect().center());
    // The widgets of items that went are deleted once the click has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends one key press per character, carrying the text and no key code, so the field sees each
// unfinished entry on the way: "#ff0000" passes through "#", "#f", "#ff" and so on. The events go
// directly to the widget and do not depend on which window is active.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
    }
}

void pressReturn(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// A shown sidebar over the fixture's model. The view is built by its member initializer, which
// calls services() after the base with the model and signals exists, but before chosenFile,
// declared last, is constructed.
struct SidebarWidget : SidebarEditor {
    EditorSidebarView view{model, services()};

    SidebarServices services()
    {
        SidebarServices result;
        result.analytics = &analytics;
        // Captures only this and reads chosenFile when the dialog is asked for. Reading it here
        // would be too early, and a test can set another file between two clicks.
        result.chooseImageFile = [this](QWidget*) { return chosenFile; };
        return result;
    }

    SidebarWidget()
    {
        view.resize(380, 1200);
        view.show();
    }

    // Searches the panel shown at this moment and gives null when there is none or it has no such
    // button. Hidden buttons are found as well, so a null result means that the button is gone and
    // not just out of sight.
    QAbstractButton* button(const QString& name) const
    {
        return view.panelView() == nullptr ? nullptr : view.panelView()->findChild<QAbstractButton*>(name);
    }

    // What the file dialog answers next; empty stands for a dialog the user cancelled.
    std::optional<std::string> chosenFile;
};

void clickIcon(SidebarWidget& sidebar, SidebarPanel panel)
{
    clickWidget(sidebar.view.iconButton(panel));
}

TEST(EditorSidebarView, IconsOpenAndClosePanels)
{
    SidebarWidget sidebar;
    // Changed after the view was built, so the camera icon has to follow the project and not just
    // read it once.
    editProject(sidebar.model, [](LoadedProject& project) { project.hasCameraRecording = false; });
    ASSERT_NE(sidebar.view.panelView(), nullptr);
    EXPECT_EQ(sidebar.view.panelView()->panel(), SidebarPanel::background);
    EXPECT_TRUE(sidebar.view.iconButton(SidebarPanel::background)->isSelected());

    // The shown panel's icon closes it and shows the hint, without a signal.
    clickIcon(sidebar, SidebarPanel::background);
    EXPECT_EQ(sidebar.view.panelView(), nullptr);
    EXPECT_NE(sidebar.view.findChild<QWidget*>("Settings hint"), nullptr);
    EXPECT_TRUE(sidebar.analytics.sent.empty());
    clickIcon(sidebar, SidebarPanel::cursor);
    ASSERT_NE(sidebar.view.panelView(), nullptr);
    EXPECT_EQ(sidebar.view.panelView()->panel(), SidebarPanel::cursor);
    // The whole list is compared, so this also shows that opening the cursor panel sent exactly
    // one signal and closing the background panel sent none.
    EXPECT_EQ(sidebar.events(), std::vector<std::string>{"sidebar_panel_opened"});

    // Without a camera recording the icon is dimmed, keeps the arrow and ignores clicks.
    SidebarIconButton* camera = sidebar.view.iconButton(SidebarPanel::camera);
    EXPECT_TRUE(camera->isDisabled());
    EXPECT_EQ(camera->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(sidebar.view.iconButton(SidebarPanel::cursor)->cursor().shape(), Qt::PointingHandCursor);
    // The press and release are still sent to the dimmed icon; the panel must stay on the cursor.
    clickIcon(sidebar, SidebarPanel::camera);
    EXPECT_EQ(sidebar.model.selectedSidebarPanel(), SidebarPanel::cursor);

    // The slice panel has no icon: none is drawn selected while it is shown.
    sidebar.model.selectSegment(sidebar.model.videoSegments()[0].id);
    for (const SidebarPanel panel : {SidebarPanel::background, SidebarPanel::cursor, SidebarPanel::animation}) {
        EXPECT_FALSE(sidebar.view.iconButton(panel)->isSelected());
    }
    ASSERT_NE(sidebar.button("Close Slice editor"), nullptr);
    clickWidget(sidebar.button("Close Slice editor"));
    EXPECT_EQ(sidebar.model.selectedSidebarPanel(), SidebarPanel::cursor);
}

TEST(EditorSidebarView, PanelsFollowUndoWithoutSignals)
{
    SidebarWidget sidebar;
    sidebar.model.setSelectedSidebarPanel(SidebarPanel::camera);
    auto* hide = sidebar.view.panelView()->findChild<QAbstractButton*>("Hide Camera");
    ASSERT_NE(hide, nullptr);
    clickWidget(hide);
    EXPECT_TRUE(sidebar.model.document().value().cameraSettings.isHidden);
    EXPECT_TRUE(hide->isChecked());
    EXPECT_EQ(sidebar.analytics.sent.size(), 1U);
    sidebar.model.undo();
    EXPECT_FALSE(sidebar.model.document().value().cameraSettings.isHidden);
    // Looked up again, as the undo may have replaced the panel's widgets. The same pointer is then
    // used after the redo, which therefore has to update the button in place.
    hide = sidebar.view.panelView()->findChild<QAbstractButton*>("Hide Camera");
    EXPECT_FALSE(hide->isChecked());
    sidebar.model.redo();
    EXPECT_TRUE(hide->isChecked());
    EXPECT_EQ(sidebar.analytics.sent.size(), 1U);

    // A type change undone: the panel shows the earlier kind's section again, silently.
    sidebar.model.setSelectedSidebarPanel(SidebarPanel::background);
    clickWidget(sidebar.button("Gradient"));
    EXPECT_NE(sidebar.view.panelView()->itemWidget("Background Gradient"), nullptr);
    // Drops the signals recorded so far, so that the empty check at the end speaks for the undo
    // alone.
    sidebar.forget();
    sidebar.model.undo();
    EXPECT_EQ(sidebar.view.panelView()->itemWidget("Background Gradient"), nullptr);
    EXPECT_NE(sidebar.view.panelView()->itemWidget("Wallpaper"), nullptr);
    EXPECT_TRUE(sidebar.analytics.sent.empty());
}

TEST(EditorSidebarView, HexTextCommitsWhenTheEntryEnds)
{
    SidebarWidget sidebar;
    sidebar.model.setSelectedSidebarPanel(SidebarPanel::cursor);
    // The picker is found by its name first and then the text field within it, since the panel can
    // hold several fields.
    auto* field = sidebar.view.panelView()->findChild<ColourPickerWidget*>("Effect Color 1")->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    typeText(field, "#ff0000");
    EXPECT_EQ(field->text(), "#FF0000");
    // The document takes the colour while the entry is still open, but the undo history does not:
    // no step exists until the entry ends, so typing seven characters can be undone as one edit.
    EXPECT_EQ(sidebar.model.document().value().cursorSettings.clickEffectColor, "#FF0000");
    EXPECT_EQ(sidebar.undoSteps(), 0U);
    // The focus leaving ends the entry, as Return does.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(sidebar.undoSteps(), 1U);
    // Text that is no colour changes nothing; the entry ends without a step.
    field->setFocus();
    field->selectAll();
    typeText(field, "zz");
    // The entry ends on text that is no colour, so the field goes back to the last valid one and
    // the count stays at the single step made before.
    pressReturn(field);
    EXPECT_EQ(sidebar.model.document().value().cursorSettings.clickEffectColor, "#FF0000");
    EXPECT_EQ(field->text(), "#FF0000");
    EXPECT_EQ(sidebar.undoSteps(), 1U);
}

TEST(EditorSidebarView, ComponentFieldsCommitEachNumber)
{
    SidebarWidget sidebar;
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::color;
    settings.solidColor = "#102030";
    sidebar.model.document().set(&EditorStateSnapshot::backgroundSettings, settings);
    sidebar.model.commitEditorChange();
    // Counted after the setup was committed, so the numbers below concern the picker's edits only.
    const std::size_t before = sidebar.undoSteps();
    auto* picker = sidebar.view.panelView()->findChild<ColourPickerWidget*>("Background Color 1");
    clickWidget(picker->findChild<QAbstractButton*>("Colour swatch"));
    ASSERT_NE(picker->popup(), nullptr);
    auto* green = picker->popup()->findChild<QLineEdit*>("G");
    // The middle pair of #102030 is hexadecimal 20, which is 32.
    EXPECT_EQ(green->text(), "32");
    green->setFocus();
    green->selectAll();
    // One above the highest component of 255: Return must bring back 32 and leave both the colour
    // and the history alone.
    typeText(green, "256");
    pressReturn(green);
    EXPECT_EQ(green->text(), "32");
    EXPECT_EQ(sidebar.undoSteps(), before);
    green->selectAll();
    typeText(green, "255");
    pressReturn(green);
    // 255 is FF, and only the green pair changes: #102030 becomes #10FF30.
    EXPECT_EQ(sidebar.model.document().value().backgroundSettings.solidColor, "#10FF30");
    EXPECT_EQ(sidebar.undoSteps(), before + 1);

    // A drag on the square: live colours, one step at the release.
    const QRect square = picker->popup()->squareRect();
    sendMouse(picker->popup(), QEvent::MouseButtonPress, square.topRight() + QPoint(-1, 0));
    sendMouse(picker->popup(), QEvent::MouseMove, square.center());
    // The pointer ends 40 pixels below the square. The position is held at the bottom edge, where
    // the brightness is 0, so the colour is black whatever the hue.
    sendMouse(picker->popup(), QEvent::MouseMove, square.bottomLeft() + QPoint(0, 40));
    EXPECT_EQ(sidebar.model.document().value().backgroundSettings.solidColor, "#000000");
    EXPECT_EQ(sidebar.undoSteps(), before + 1);
    sendMouse(picker->popup(), QEvent::MouseButtonRelease, square.bottomLeft() + QPoint(0, 40));
    EXPECT_EQ(sidebar.undoSteps(), before + 2);
}

// Opening the background panel reads every wallpaper's thumbnail off the main thread, on the
// worker pool: the process gains no more threads than the pool holds, however many tiles the
// panel shows.
TEST(EditorSidebarView, BackgroundPanelReadsItsThumbnailsWithoutAThreadEach)
{
    // Only the model and the signals, without a view: the test makes the view itself once the
    // thread count is being watched.
    SidebarEditor editor;
    int wallpapers = 0;
    // Counts the tiles from the panel's own items, so the expected number of reads follows the
    // list of wallpapers.
    for (const PanelItem& item : itemsOf(editor.model, SidebarPanel::background)) {
        if (const auto* row = std::get_if<ChoiceRow>(&item.element); row && row->look == ChoiceLook::wallpaper) {
            wallpapers += static_cast<int>(row->choices.size());
        }
    }
    const int poolSize = WorkerPool::shared().size();
    // With no more wallpapers than pool threads, a thread for each tile would stay within the
    // limit too and the test would prove nothing.
    ASSERT_GT(wallpapers, poolSize);
    // A cache of the test's own starts empty, so each wallpaper really has to be read and
    // announced.
    ImageFileCache pictures;
    int read = 0;
    QObject::connect(&pictures, &ImageFileCache::updated, [&read](const std::string&) { ++read; });
    SidebarServices services;
    services.analytics = &editor.analytics;
    services.images = &pictures;

    // Reads of small pictures end within moments: the count is watched all along, from a
    // thread of the test's own, made before the first count.
    std::atomic<bool> watching = true;
    std::atomic<int> most = 0;
    std::thread watcher([&] {
        while (watching) {
            // A separate load and store is enough here, because no other thread writes this value.
            most = std::max(most.load(), processThreadCount());
            std::this_thread::yield();
        }
    });
    // The watcher is already running and so is part of this count as well as of the highest one,
    // and drops out of the difference. With a pool of 4 and 10 threads here, a peak of 14 passes
    // and 15 fails.
    const int before = processThreadCount();
    {
        EditorSidebarView view(editor.model, services);
        view.resize(sidebarlook::sidebarWidth, 1200);
        view.show();
        const PanelView* panel = view.panelView();
        // An EXPECT and not an ASSERT: leaving the test here would destroy the watcher while it is
        // still joinable, which ends the whole process.
        EXPECT_TRUE(panel != nullptr && panel->panel() == SidebarPanel::background);
        EXPECT_TRUE(spinUntil([&] { return read == wallpapers; }));
    }
    // The flag has to fall before the join, or the watcher would loop on and the join would not
    // return.
    watching = false;
    watcher.join();
    EXPECT_LE(most - before, poolSize) << "threads before: " << before << ", at most: " << most;
}

// Each background kind shows its own tiles, also where the panel keeps other widgets.
TEST(EditorSidebarView, BackgroundKindsShowTheirOwnTiles)
{
    SidebarWidget sidebar;
    ASSERT_NE(sidebar.button("macos-5"), nullptr);
    clickWidget(sidebar.button("Gradient"));
    // The lookup finds hidden widgets too, so the wallpaper's tile must really have gone from the
    // panel.
    EXPECT_EQ(sidebar.button("macos-5"), nullptr);
    ASSERT_NE(sidebar.button("Ocean"), nullptr);
    clickWidget(sidebar.button("Ocean"));
    EXPECT_EQ(sidebar.model.document().value().backgroundSettings.customGradientColors, (std::vector<std::string>{"#0077B6", "#90E0EF"}));
    clickWidget(sidebar.button("Wallpaper"));
    EXPECT_EQ(sidebar.button("Ocean"), nullptr);
    ASSERT_NE(sidebar.button("macos-5"), nullptr);
    EXPECT_TRUE(sidebar.button("macos-1")->isChecked());
}

// Watches a panel's rows from the panel's first paint on: a row that moves after it was
// shown is a jump the user sees.
class RowJumps final : public QObject {
public:
    // Watches the rows that are direct children of the panel at this moment; rows added later are
    // not seen. It must therefore be made after the panel has its rows and before any events run,
    // while the first paint is still to come.
    explicit RowJumps(PanelView* panel) : panel_(panel)
    {
        panel_->installEventFilter(this);
        for (QWidget* row : panel_->findChildren<ItemWidget*>(Qt::FindDirectChildrenOnly)) {
            row->installEventFilter(this);
        }
    }
    // One line for each move after the first paint, with the old and new y, used as the failure
    // message.
    std::vector<std::string> jumped;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel_ && event->type() == QEvent::Paint) {
            // Moves before this are the layout at work, which nobody sees. From the first paint
            // on, each move of a row is recorded.
            painted_ = true;
        } else if (watched != panel_ && painted_ && event->type() == QEvent::Move) {
            const auto* move = static_cast<QMoveEvent*>(event);
            jumped.push_back(watched->metaObject()->className() + (" from y " + std::to_string(move->oldPos().y())) +
                             " to " + std::to_string(move->pos().y()));
        }
        // Only looks on: the event still reaches the widget.
        return false;
    }

private:
    PanelView* panel_;
    bool painted_ = false;
};

// A panel is laid out once when it opens: rows whose height follows their width (tiles
// that share a line or wrap) know it before the first paint, so nothing below them jumps.
TEST(EditorSidebarView, APanelOpensWithItsRowsInPlace)
{
    struct Case {
        const char* name;
        SidebarPanel panel;
        std::optional<BackgroundType> background;
    };
    const Case cases[] = {
        {"colour background", SidebarPanel::background, BackgroundType::color},
        {"gradient background", SidebarPanel::background, BackgroundType::gradient},
        {"wallpaper background", SidebarPanel::background, BackgroundType::wallpaper},
        {"cursor", SidebarPanel::cursor, std::nullopt},
        {"camera", SidebarPanel::camera, std::nullopt},
        {"animation", SidebarPanel::animation, std::nullopt},
        {"slice speeds", SidebarPanel::segment, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarWidget sidebar;
        sidebar.view.resize(sidebarlook::sidebarWidth, 900);
        if (c.background) {
            BackgroundSettings settings;
            settings.backgroundType = *c.background;
            sidebar.model.document().set(&EditorStateSnapshot::backgroundSettings, settings);
        }
        // Goes to a different panel first and lets it settle. The sidebar starts on the background
        // panel, so selecting that one directly would open nothing.
        sidebar.model.setSelectedSidebarPanel(SidebarPanel::keyboard);
        QCoreApplication::processEvents();
        if (c.panel == SidebarPanel::segment) {
            sidebar.model.selectSegment(sidebar.model.videoSegments()[0].id);
        } else {
            sidebar.model.setSelectedSidebarPanel(c.panel);
        }
        PanelView* panel = sidebar.view.panelView();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->panel(), c.panel);
        // No events run between the change of panel and this line, so the filters are in place
        // before the first paint.
        RowJumps jumps(panel);
        // Handling one layout request can post another, so a single round might stop before a late
        // move happens.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(jumps.jumped.empty()) << jumps.jumped.front();
    }
}

// Every panel keeps its controls inside the card's padding, also when the card scrolls: no
// switch or slider end runs under the scroll bar, and every choice of a row (the thirteen
// speeds too) shows without scrolling sideways.
TEST(EditorSidebarView, EveryControlStaysInsideTheCardAndEveryChoiceShows)
{
    SidebarWidget sidebar;
    sidebar.view.resize(sidebarlook::sidebarWidth, 560); // short: the long panels scroll
    CursorSettings cursor;
    cursor.hideWhenNotMoving = true;
    sidebar.model.document().set(&EditorStateSnapshot::cursorSettings, cursor);
    KeyboardSettings keyboard;
    keyboard.showShortcuts = true;
    sidebar.model.document().set(&EditorStateSnapshot::keyboardSettings, keyboard);
    for (const SidebarPanel panel : {SidebarPanel::background, SidebarPanel::cursor, SidebarPanel::camera,
                                     SidebarPanel::animation, SidebarPanel::keyboard, SidebarPanel::segment,
                                     SidebarPanel::zoom}) {
        SCOPED_TRACE(std::string(enumToText(panel)));
        // The slice and zoom panels are opened by selecting a segment or a keyframe, the others by
        // name.
        if (panel == SidebarPanel::segment) {
            sidebar.model.selectSegment(sidebar.model.videoSegments()[0].id);
        } else if (panel == SidebarPanel::zoom) {
            sidebar.model.selectZoomKeyframe(sidebar.model.zoomKeyframes()[0].id);
        } else {
            sidebar.model.setSelectedSidebarPanel(panel);
        }
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const QWidget* content = sidebar.view.findChild<QWidget*>("Card content");
        ASSERT_NE(content, nullptr);
        // The part of the scroll area the content shows through. It is narrower when a scroll bar
        // takes its place beside it, so the limits are measured here and not on the card.
        const QWidget* viewport = content->parentWidget();
        EXPECT_LE(content->width(), viewport->width()) << "the card's content is cut by the scroll bar";
        const int left = sidebarlook::cardPadding;
        const int right = viewport->width() - sidebarlook::cardPadding;
        std::vector<const QWidget*> controls;
        for (const QAbstractButton* button : content->findChildren<QAbstractButton*>()) {
            controls.push_back(button);
        }
        for (const QSlider* slider : content->findChildren<QSlider*>()) {
            controls.push_back(slider);
        }
        for (const QWidget* control : controls) {
            // Controls hidden by the panel itself have no place to check. Those merely scrolled
            // out of view still count as visible and are checked, as only the horizontal position
            // matters.
            if (!control->isVisibleTo(content)) {
                continue;
            }
            const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
            const std::string name = control->metaObject()->className() + std::string(" ") +
                                     control->accessibleName().toStdString();
            EXPECT_GE(shown.left(), left) << name;
            // QRect::right() is the last pixel inside, one less than the edge: a control at x 20
            // that is 100 wide has right() 119 and its edge at 120.
            EXPECT_LE(shown.right() + 1, right) << name << " in a row " << control->parentWidget()->width()
                                                << " wide";
        }
    }
}

TEST(EditorSidebarView, PictureChosenAndRemoved)
{
    SidebarWidget sidebar;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::filesystem::path file = sidebar.project / "picture.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    clickWidget(sidebar.button("Image"));
    // A cancelled dialog changes nothing.
    clickWidget(sidebar.button("Browse..."));
    EXPECT_EQ(sidebar.model.document().value().backgroundSettings.customImagePath, std::nullopt);
    EXPECT_EQ(sidebar.button("Remove image"), nullptr);
    // Taken after the change of kind and the cancelled dialog, so that choosing the picture and
    // removing it must each add exactly one step.
    const std::size_t before = sidebar.undoSteps();
    sidebar.chosenFile = file.string();
    clickWidget(sidebar.button("Browse..."));
    EXPECT_EQ(sidebar.model.document().value().backgroundSettings.customImagePath, file.string());
    EXPECT_EQ(sidebar.undoSteps(), before + 1);
    ASSERT_NE(sidebar.button("Remove image"), nullptr);
    clickWidget(sidebar.button("Remove image"));
    EXPECT_EQ(sidebar.model.document().value().backgroundSettings.customImagePath, std::nullopt);
    EXPECT_EQ(sidebar.undoSteps(), before + 2);
    // Choosing and removing the picture send no signal of their own.
    EXPECT_TRUE(sidebar.analytics.sent.size() == 1U); // the kind change only
}

// Counts the paints a widget receives.
class PaintCount final : public QObject {
public:
    // Counts from here on; a test sets count back to 0 to measure a single action. The event is
    // passed on, so the widget still draws.
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A step of the padding slider, as its arrow key makes it, is one edit of the document,
// announced once and drawn once by the preview. The slider keeps the place the user gave
// it, and a value that comes back from the history moves it without being written again.
TEST(EditorSidebarView, APaddingStepIsOneEditOneAnnouncementOnePreviewPaint)
{
    SidebarWidget sidebar;
    ProjectDocument& document = sidebar.model.document();
    // A plain colour behind the video: no picture arrives later to draw the preview again.
    BackgroundSettings plain;
    plain.backgroundType = BackgroundType::color;
    document.set(&EditorStateSnapshot::backgroundSettings, plain);
    // Closes the setup as an edit of its own, so the undo at the end takes back the padding step
    // and leaves the plain colour.
    sidebar.model.commitEditorChange();
    PreviewCanvas preview(sidebar.model);
    PaintCount paints(preview);
    preview.resize(320, 180);
    preview.show();
    // Waits for the first paint and for outstanding pictures, then runs the remaining events. A
    // late paint from opening the preview would otherwise be counted as one caused by the slider.
    ASSERT_TRUE(spinUntil([&] { return paints.count > 0 && !preview.renderer().awaitsPictures(); }));
    QCoreApplication::processEvents();

    auto* padding = sidebar.view.panelView()->findChild<QSlider*>("Padding");
    ASSERT_NE(padding, nullptr);
    std::vector<DocumentParts> announced;
    QObject::connect(&document, &ProjectDocument::changed, [&](DocumentParts parts) { announced.push_back(parts); });
    // Keeps the document's value from before the step, to compare the new padding with it now and
    // the undone one later.
    const ProjectDocument::Value before = document.shared();
    const std::size_t steps = sidebar.undoSteps();
    const int position = padding->value();
    paints.count = 0;

    padding->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One entry means the document announced the change once, and its content means that only the
    // look was touched.
    EXPECT_EQ(announced, std::vector<DocumentParts>{DocumentPart::look});
    EXPECT_GT(document.value().backgroundSettings.padding, before->backgroundSettings.padding);
    EXPECT_EQ(sidebar.undoSteps(), steps + 1) << "a step that is no drag is a finished edit";
    EXPECT_EQ(padding->value(), position + 1);
    ASSERT_TRUE(spinUntil([&] { return paints.count > 0; }));
    // The wait above ends at the first paint. These extra rounds give a second one the chance to
    // arrive, without which a count of 1 would prove little.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paints.count, 1);

    announced.clear();
    sidebar.model.undo();
    EXPECT_EQ(announced, std::vector<DocumentParts>{DocumentPart::look}) << "the undo only";
    EXPECT_EQ(padding->value(), position);
    EXPECT_EQ(document.value().backgroundSettings.padding, before->backgroundSettings.padding);
    // Had the slider written its value back while moving to the undone place, that would be a new
    // edit and the step to redo would be lost.
    EXPECT_TRUE(document.canRedo()) << "showing the undone value wrote nothing";
}

} // namespace
} // namespace tavren::test
