#pragma once
// What the timeline paints again after a change. While playing, only the playhead moves:
// the lanes are kept in a picture drawn once, and a playhead step repaints just the strips
// the playheads leave and enter, copying the lanes back under them. Every other change
// (an edit, a selection, hover, scrolling, zooming, a new size or pixel ratio, the look)
// draws the lanes anew and repaints the whole view.
//
// Widget coordinates throughout. Main thread only.

#include "editor/EditorViewModel.h"

#include <QRegion>
#include <QSize>

namespace tavren {

class TimelineRepaint {
public:
    enum class Scope { nothing, playheads, everything };

    static Scope scopeFor(EditorViewModel::Field field);
    // An edit of the document's parts: the slices, the zoom frames and the microphone switch
    // are drawn in the lanes; the look and the output's shape are not.
    static Scope scopeFor(DocumentParts parts);

    // A change of `scope` after which the playheads cover `playheads`: the area of a view
    // of `size` to paint again.
    QRegion change(Scope scope, const QRegion& playheads, QSize size);
    // Whether the lanes' picture must be drawn before painting at this size and ratio.
    bool needsLanes(QSize size, double pixelRatio) const;
    void lanesDrawn(QSize size, double pixelRatio);
    // A paint showed the playheads over `playheads`.
    void playheadsPainted(const QRegion& playheads) { shownPlayheads_ = playheads; }

private:
    bool lanesStale_ = true;
    QSize lanesSize_;
    double lanesPixelRatio_ = 0;
    // Where the playheads are on screen, to be covered by the lanes when they move.
    QRegion shownPlayheads_;
};

} // namespace tavren
