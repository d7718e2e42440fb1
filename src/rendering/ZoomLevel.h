#pragma once
// The magnification that the zoom frames ask for at a moment of kept time. Neighbouring
// enabled frames less than a millisecond apart form a chain: inside a chain the level
// moves from frame to frame, and only the chain's outer ends ease to and from 1.0. The
// easing runs over output time, so a fast slice does not rush it.

#include "models/VideoSegment.h"
#include "models/SharedList.h"
#include "models/ZoomKeyframe.h"
#include "rendering/SliceTimeline.h"

#include <vector>

namespace tavren {

// Cubic ease in and out from 0 to 1 over u in [0, 1]; 0 before, 1 after and for NaN.
double zoomEase(double u);

// 1.0 where no enabled frame covers t (both ends count); `animationDuration` is the
// easing length in output seconds, and 0 or less switches the level without easing.
double zoomLevelAtTime(const SharedList<ZoomKeyframe>& frames, const std::vector<VideoSegment>& slices,
                       double keptTime, double animationDuration);
// The same with the output times read from the slices' timeline.
double zoomLevelAtTime(const SharedList<ZoomKeyframe>& frames, const SliceTimeline& slices, double keptTime,
                       double animationDuration);

} // namespace tavren
