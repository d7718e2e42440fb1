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

void EditorSelection::leavePanel(SidebarPanel closing)
{
    if (sidebarPanel_ == closing) {
        setSidebarPanel(previousSidebarPanel_.value_or(SidebarPanel::background));
    }
}

double EditorSelection::timelineZoomLevel(double outputDuration) const
{
    const double total = outputDuration;
    if (!timelineVisibleSeconds_ || !(total > fullyZoomedSeconds) || !(total > *timelineVisibleSeconds_)) {
        return 0;
    }
    return std::min(std::log(total / *timelineVisibleSeconds_) / std::log(total * 0.5), 1.0);
}

void EditorSelection::setTimelineZoomLevel(double level, double outputDuration)
{
    const double total = outputDuration;
    if (total > fullyZoomedSeconds && level > 0) {
        setTimelineVisibleSeconds(total * std::pow(fullyZoomedSeconds / total, std::min(level, 1.0)));
    } else {
        setTimelineVisibleSeconds(std::nullopt);
    }
}

} // namespace tavren
