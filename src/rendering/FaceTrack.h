#pragma once
// Where the face in the camera recording is over time, positions normalized to the
// camera picture with the origin at its top-left corner. A track never changes once made
// and may be read from any thread.

#include <QPointF>

#include <vector>

namespace tavren {

struct FaceTrack {
    std::vector<double> times;   // ascending recording times in seconds
    std::vector<QPointF> points; // the face centre at each time; same length, never empty

    // The face centre at recording time `t`, interpolated linearly between samples and
    // held at the first and last sample beyond them.
    QPointF point(double t) const;

    // Element by element and exact (QPointF's own comparison is fuzzy).
    friend bool operator==(const FaceTrack& a, const FaceTrack& b);
};

} // namespace tavren
