#pragma once
// What the user has picked out in the editor and how the timeline is shown: the selected
// slice or zoom frame, the sidebar's panel and the one before it, slice mode, the
// timeline's visible span, and the slices as they were before an edge drag began. None of
// it is part of the edit document: it is neither saved nor undone.
//
// Announcements: every setter stores its value and announces a real change (a NaN always
// is one) by `changed`, with the part that changed. Main thread only.

#include "models/SharedList.h"
#include "models/SidebarPanel.h"
#include "models/VideoSegment.h"
#include "platform/ChangeValue.h"
#include "platform/Uuid.h"

#include <QObject>

#include <optional>

namespace tavren {

class EditorSelection final : public QObject {
    Q_OBJECT

public:
    enum class Part {
        segment, zoomKeyframe, sidebarPanel, previousSidebarPanel, sliceMode, timelineVisibleSeconds,
        segmentsBeforeResize,
    };
    Q_ENUM(Part)

    explicit EditorSelection(QObject* parent = nullptr);

    std::optional<Uuid> segmentId() const { return segmentId_; }
    void setSegmentId(std::optional<Uuid> value) { assign(segmentId_, value, Part::segment); }
    std::optional<Uuid> zoomKeyframeId() const { return zoomKeyframeId_; }
    void setZoomKeyframeId(std::optional<Uuid> value) { assign(zoomKeyframeId_, value, Part::zoomKeyframe); }
    std::optional<SidebarPanel> sidebarPanel() const { return sidebarPanel_; }
    void setSidebarPanel(std::optional<SidebarPanel> value) { assign(sidebarPanel_, value, Part::sidebarPanel); }
    // The panel open before a slice or zoom frame was selected, to go back to.
    std::optional<SidebarPanel> previousSidebarPanel() const { return previousSidebarPanel_; }
    void setPreviousSidebarPanel(std::optional<SidebarPanel> value)
    {
        assign(previousSidebarPanel_, value, Part::previousSidebarPanel);
    }
    // A click on the timeline splits instead of selecting.
    bool isSliceModeEnabled() const { return isSliceModeEnabled_; }
    void setIsSliceModeEnabled(bool value) { assign(isSliceModeEnabled_, value, Part::sliceMode); }
    // Output seconds the timeline shows across its width; none shows the whole output.
    std::optional<double> timelineVisibleSeconds() const { return timelineVisibleSeconds_; }
    void setTimelineVisibleSeconds(std::optional<double> value)
    {
        assign(timelineVisibleSeconds_, value, Part::timelineVisibleSeconds);
    }
    // The slices when an edge drag began, for cancelling it; none outside a drag.
    const std::optional<SharedList<VideoSegment>>& segmentsBeforeResize() const { return segmentsBeforeResize_; }
    void setSegmentsBeforeResize(std::optional<SharedList<VideoSegment>> value)
    {
        assign(segmentsBeforeResize_, std::move(value), Part::segmentsBeforeResize);
    }

    // Selects the one and shows its panel; the other kind's selection goes. The panel open
    // before either is remembered.
    void selectSegment(const Uuid& id);
    void selectZoomKeyframe(const Uuid& id);
    // Shows the panel open before the selection; the background panel when there was none.
    void showPreviousPanel();
    // Goes back to the panel before, when `closing` is the one shown.
    void leavePanel(SidebarPanel closing);

    // The timeline's zoom for an output of `outputDuration` seconds: 0 shows the whole
    // timeline, 1 shows two seconds.
    double timelineZoomLevel(double outputDuration) const;
    void setTimelineZoomLevel(double level, double outputDuration);

signals:
    void changed(tavren::EditorSelection::Part part);

private:
    template <typename T, typename U>
    void assign(T& field, U&& value, Part part)
    {
        if (changeValue(field, std::forward<U>(value))) {
            emit changed(part);
        }
    }
    void rememberPanelBeforeSelection();

    std::optional<Uuid> segmentId_;
    std::optional<Uuid> zoomKeyframeId_;
    std::optional<SidebarPanel> sidebarPanel_ = SidebarPanel::background;
    std::optional<SidebarPanel> previousSidebarPanel_ = SidebarPanel::background;
    bool isSliceModeEnabled_ = false;
    std::optional<double> timelineVisibleSeconds_;
    std::optional<SharedList<VideoSegment>> segmentsBeforeResize_;
};

} // namespace tavren
