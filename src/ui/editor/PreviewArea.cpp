/*
 * Shows a black area that holds either a painted loading or error face or, once the project is
 * loaded, a child canvas centred in it. The face is worked out from the project's load state
 * whenever it is needed, not stored. Project announcements go through loadStateChanged, which
 * makes the canvas and runs the spinner, and then through placeCanvas, which fits the canvas to
 * the area. A change of the document's aspect needs only the second step.
 */
#include "ui/editor/PreviewArea.h"

#include "editor/EditorViewModel.h"
#include "rendering/CanvasFit.h"
#include "ui/editor/PreviewCanvas.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavren {
namespace {

constexpr int faceSpacing = 12;
constexpr int spinnerSide = 30; // the 20-point indicator at 1.5 times
constexpr int warningSide = 48;
constexpr int spinnerSteps = 12;
constexpr int canvasEaseMs = 300;

QColor faceText() { return QColor(255, 255, 255, 153); }

} // namespace

// Being loaded wins over an error, so a load error shows only while there is no loaded project.
PreviewAreaFace previewAreaFace(bool isLoaded, bool hasLoadError)
{
    if (isLoaded) {
        return PreviewAreaFace::canvas;
    }
    return hasLoadError ? PreviewAreaFace::error : PreviewAreaFace::loading;
}

PreviewArea::PreviewArea(EditorViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel)
{
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Twelve steps of 80 ms make one turn in 0.96 s.
    spinner_.setInterval(80);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        spinnerStep_ = (spinnerStep_ + 1) % spinnerSteps;
        update();
    });
    move_.setDuration(canvasEaseMs);
    move_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (canvas_) {
            canvas_->setGeometry(value.toRect());
        }
    });
    connect(&viewModel_, &EditorViewModel::projectChanged, this, [this](EditorViewModel::Field field) {
        if (field == EditorViewModel::Field::project) {
            // This comes first because it may make the canvas. A canvas made here already sits at
            // its fitted place, so placeCanvas then finds nothing to move.
            loadStateChanged();
            placeCanvas(true); // the recording's size may have changed the frame's shape
        }
    });
    connect(&viewModel_.document(), &ProjectDocument::changed, this, [this](DocumentParts parts) {
        if (parts.has(DocumentPart::aspect)) {
            placeCanvas(true);
        }
    });
    // The project may already be loaded or have failed by now, with no announcement to follow, so
    // the first state is taken here.
    loadStateChanged();
}

PreviewAreaFace PreviewArea::face() const
{
    return previewAreaFace(viewModel_.project().isLoaded, viewModel_.project().loadError.has_value());
}

QRect PreviewArea::fittedCanvasRect() const
{
    const Size aspect = viewModel_.aspectDimensions();
    const QSizeF fitted = fittedFrameSize(QSizeF(size()), QSizeF(aspect.width, aspect.height));
    // Rounded down so that the canvas never exceeds the fitted size: 1000 by 562.5 becomes 1000 by
    // 562, and in an area 600 high it starts at y = 19.
    const QSize whole(static_cast<int>(std::floor(fitted.width())), static_cast<int>(std::floor(fitted.height())));
    return {QPoint((width() - whole.width()) / 2, (height() - whole.height()) / 2), whole};
}

void PreviewArea::loadStateChanged()
{
    const PreviewAreaFace shown = face();
    // Made once and then kept, owned by this widget as its parent. It needs its own show(), since
    // a child added to a visible parent stays hidden.
    if (shown == PreviewAreaFace::canvas && !canvas_) {
        canvas_ = new PreviewCanvas(viewModel_, this);
        canvas_->setGeometry(fittedCanvasRect());
        canvas_->show();
    }
    if (shown == PreviewAreaFace::loading) {
        spinner_.start();
    } else {
        spinner_.stop();
    }
    update();
}

void PreviewArea::placeCanvas(bool animated)
{
    if (!canvas_) {
        return;
    }
    const QRect target = fittedCanvasRect();
    // A move still running would overwrite the geometry set below. Stopping it leaves the canvas
    // where it had got to, and a new ease sets off from there.
    move_.stop();
    if (!animated || !isVisible() || canvas_->geometry() == target) {
        canvas_->setGeometry(target);
        return;
    }
    move_.setStartValue(canvas_->geometry());
    move_.setEndValue(target);
    move_.start();
}

void PreviewArea::resizeEvent(QResizeEvent*)
{
    placeCanvas(true);
}

void PreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const PreviewAreaFace shown = face();
    // The canvas paints itself on top; only the black around it is needed from here.
    if (shown == PreviewAreaFace::canvas) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = theme::font(14);
    const QFontMetrics metrics(font);
    // The error can be dereferenced because face() gives the error face only when loadError has a
    // value.
    const QString text = shown == PreviewAreaFace::error ? QString::fromStdString(*viewModel_.project().loadError)
                                                         : QStringLiteral("Loading project...");
    const int textWidth = std::max(0, width() - 2 * 16);
    // The height of 10000 is only room for wrapping; the height the text really takes is used
    // below. The flags match those of drawText, so both break the lines alike.
    const QRect textBounds = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const int iconSide = shown == PreviewAreaFace::error ? warningSide : spinnerSide;
    const int total = iconSide + faceSpacing + textBounds.height();
    // Icon, gap and text are centred as one block: a 30 icon, the 12 gap and text 18 high make 60,
    // which starts at 170 in an area 400 high.
    const int top = (height() - total) / 2;
    const QRectF iconRect((width() - iconSide) / 2.0, top, iconSide, iconSide);
    if (shown == PreviewAreaFace::error) {
        icons::paint(painter, iconRect, "exclamationmark.triangle.fill", QColor(255, 149, 0));
    } else {
        // Twelve spokes, the brightest one walking round.
        const QPointF centre = iconRect.center();
        for (int i = 0; i < spinnerSteps; ++i) {
            // How many steps ago spoke i was the brightest; adding spinnerSteps keeps the
            // remainder from going negative. At step 2, spoke 11 has age 3 and an alpha of 0.8125,
            // and the oldest, age 11, still has 0.3125.
            const int age = (spinnerStep_ - i + spinnerSteps) % spinnerSteps;
            QColor spoke = Qt::white;
            spoke.setAlphaF(1.0 - 0.75 * age / spinnerSteps);
            // Restored after each spoke, or the shifts and rotations would add up.
            painter.save();
            painter.translate(centre);
            painter.rotate(360.0 * i / spinnerSteps);
            painter.setPen(QPen(spoke, 3, Qt::SolidLine, Qt::RoundCap));
            // Runs from 7.5 to 13.5 out from the centre; with the round cap's 1.5 it just reaches
            // the edge of the 30-wide square.
            painter.drawLine(QPointF(0, -iconSide * 0.25), QPointF(0, -iconSide * 0.45));
            painter.restore();
        }
    }
    painter.setFont(font);
    painter.setPen(faceText());
    painter.drawText(QRect(16, top + iconSide + faceSpacing, textWidth, textBounds.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, text);
}

} // namespace tavren
