/*
 * Keeps the slice and zoom frame selections exclusive and the sidebar in step with them, and turns
 * the timeline's visible span into a 0 to 1 zoom level and back. Everything is written through the
 * header's setters, so one selection can announce several parts in turn, and a listener may run
 * while only some of them have changed.
 */
#include "editor/EditorSelection.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double fullyZoomedSeconds = 2;

} // namespace

EditorSelection::EditorSelection(QObject* parent) : QObject(parent) {}

void EditorSelection::rememberPanelBeforeSelection()
{
    // Switching between a slice and a zoom frame keeps the panel open before either.
    if (sidebarPanel_ && sidebarPanel_ != SidebarPanel::zoom && sidebarPanel_ != SidebarPanel::segment) {
        setPreviousSidebarPanel(sidebarPanel_);
    }
}

void EditorSelection::selectSegment(const Uuid& id)
{
    // Has to run before the panel is switched below, while sidebarPanel_ still holds the panel to
    // go back to.
    rememberPanelBeforeSelection();
    setSegmentId(id);
    setZoomKeyframeId(std::nullopt);
    setSidebarPanel(SidebarPanel::segment);
}

void EditorSelection::selectZoomKeyframe(const Uuid& id)
{
    rememberPanelBeforeSelection();
    setZoomKeyframeId(id);
    setSegmentId(std::nullopt);
    setSidebarPanel(SidebarPanel::zoom);
}

void EditorSelection::showPreviousPanel()
{
    setSidebarPanel(previousSidebarPanel_.value_or(SidebarPanel::background));
}

void EditorSelection::leavePanel(SidebarPanel closing)
{
    if (sidebarPanel_ == closing) {
        showPreviousPanel();
    }
}

double EditorSelection::timelineZoomLevel(double outputDuration) const
{
    // The negated comparisons also send a NaN duration or span to level 0.
    if (!timelineVisibleSeconds_ || !(outputDuration > fullyZoomedSeconds) || !(outputDuration > *timelineVisibleSeconds_)) {
        return 0;
    }
    // Logarithmic, so equal steps of the level scale the span by equal factors: with 32 s of
    // output and 8 s visible, log 4 / log 16 = 0.5. The factor 0.5 is 1 / fullyZoomedSeconds and
    // has to change with it. Spans under two seconds are capped at 1.
    return std::min(std::log(outputDuration / *timelineVisibleSeconds_) / std::log(outputDuration * 0.5), 1.0);
}

void EditorSelection::setTimelineZoomLevel(double level, double outputDuration)
{
    if (outputDuration > fullyZoomedSeconds && level > 0) {
        // Inverse of the formula above: level 0.5 of 32 s gives 32 * (2 / 32)^0.5 = 8 s.
        setTimelineVisibleSeconds(outputDuration * std::pow(fullyZoomedSeconds / outputDuration, std::min(level, 1.0)));
    } else {
        setTimelineVisibleSeconds(std::nullopt);
    }
}

} // namespace tavren
