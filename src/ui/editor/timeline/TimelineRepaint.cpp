#include "ui/editor/timeline/TimelineRepaint.h"

namespace tavren {

TimelineRepaint::Scope TimelineRepaint::scopeFor(EditorViewModel::Field field)
{
    using Field = EditorViewModel::Field;
    switch (field) {
    // The playhead's place, and whether the hover playhead and the label show.
    case Field::currentTime:
    case Field::isPlaying:
        return Scope::playheads;
    case Field::videoSegments:
    case Field::zoomKeyframes:
    case Field::selectedSegmentId:
    case Field::selectedZoomKeyframeId:
    case Field::isSliceModeEnabled:
    case Field::audioWaveformSamples:
    case Field::timelineVisibleSeconds:
    case Field::project:
        return Scope::everything;
    default:
        return Scope::nothing;
    }
}

TimelineRepaint::Scope TimelineRepaint::scopeFor(DocumentParts parts)
{
    return parts.meets(DocumentPart::slices | DocumentPart::zoom | DocumentPart::audio) ? Scope::everything
                                                                                      : Scope::nothing;
}

QRegion TimelineRepaint::change(Scope scope, const QRegion& playheads, QSize size)
{
    switch (scope) {
    case Scope::nothing:
        return {};
    case Scope::playheads:
        // Several steps before one paint add up in the paint system's pending area; what
        // is on screen stays where the last paint put it.
        return (shownPlayheads_ | playheads) & QRect(QPoint(), size);
    case Scope::everything:
        lanesStale_ = true;
        return QRect(QPoint(), size);
    }
    return {};
}

bool TimelineRepaint::needsLanes(QSize size, double pixelRatio) const
{
    return lanesStale_ || size != lanesSize_ || pixelRatio != lanesPixelRatio_;
}

void TimelineRepaint::lanesDrawn(QSize size, double pixelRatio)
{
    lanesStale_ = false;
    lanesSize_ = size;
    lanesPixelRatio_ = pixelRatio;
}

} // namespace tavren
