#pragma once
// Where the face in the camera recording is over time: a centre every 0.125 s of recording
// time, held over short gaps, steadied against small jitter and averaged over ±0.75 s.
// Positions are normalized to the camera picture with the origin at its top-left corner.
// A track never changes once made and may be read from any thread.

#include <QPointF>

#include <optional>
#include <vector>

namespace tavren {

struct FaceTrack {
    std::vector<double> times;   // ascending recording times in seconds
    std::vector<QPointF> points; // the face centre at each time; same length, never empty

    // Builds the track from the sample times and what the detector found at each (none
    // where it found no face). None when the lists differ in length or no sample has a face.
    static std::optional<FaceTrack> smoothed(const std::vector<double>& times,
                                             const std::vector<std::optional<QPointF>>& raw);

    // The face centre at recording time `t`, interpolated linearly between samples and
    // held at the first and last sample beyond them.
    QPointF point(double t) const;

    // Element by element and exact (QPointF's own comparison is fuzzy).
    friend bool operator==(const FaceTrack& a, const FaceTrack& b);
};

} // namespace tavren
