#pragma once
// Draws the shortcut label into exported frames: a black pill with a faint white outline
// holding the modifier symbols and the key's name, centred near the bottom of the frame.

#include "models/KeyboardData.h"
#include "rendering/ShortcutLabel.h"

#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <vector>

namespace tavren {

class KeyboardRenderer {
public:
    double displayDuration = shortcutLabelDuration; // seconds a press stays on screen

    // The presses shown at recording time t, in log order (the label shows the last).
    std::vector<KeyboardEvent> activeEvents(const KeyboardData* log, bool singleKeysAllowed, double t) const;

    // Draws the label of `event` onto `canvas` (the whole output frame).
    static void drawLabel(QImage& canvas, const KeyboardEvent& event, double labelScale);
    // The same through `painter`, onto a frame of `canvas` size in its coordinates, measured
    // at its device's resolution.
    static void drawLabel(QPainter& painter, QSizeF canvas, const KeyboardEvent& event, double labelScale);
};

} // namespace tavren
