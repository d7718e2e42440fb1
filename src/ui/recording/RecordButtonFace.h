#pragma once
// The violet record button of the pickers ("Start recording", "Record"): a gradient body,
// the ringed record symbol and a white title, swelling slightly under the pointer.

#include "ui/recording/PaintedButton.h"

#include <QFont>
#include <QSizeF>
#include <QString>

namespace tavren {

struct RecordButtonLook {
    QString title;
    QFont font;
    double horizontalPadding = 24;
    double verticalPadding = 14;
    double symbolGap = 10;        // between the symbol and the title
    double cornerRadius = 10;
};

// The body's size for the look; the button needs 2 more on every side for the swell.
QSizeF recordButtonBodySize(const RecordButtonLook& look);

// A painted button with this face.
PaintedButton* makeRecordButton(const RecordButtonLook& look, QWidget* parent);

} // namespace tavren
