#include "rendering/KeyboardRenderer.h"

#include "platform/canvas/Canvas.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace tavren;

namespace {

KeyboardEvent press(ModifierKeys modifiers)
{
    KeyboardEvent event;
    event.keyCode = 8; // C
    event.charactersIgnoringModifiers = "c";
    event.modifiers = modifiers;
    return event;
}

// The bounding box of pixels that are not transparent.
QRect drawnBounds(const QImage& canvas)
{
    QRect bounds;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) > 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace

TEST(ShortcutLabel, TheFontDrawsTheArrowKeysAtFractionalSizes)
{
    const QFontMetricsF metrics(shortcutLabelFont(40, 96));
    for (const char32_t symbol : {U'←', U'→', U'↑', U'↓'}) {
        EXPECT_TRUE(metrics.inFontUcs4(symbol)) << static_cast<unsigned>(symbol);
    }
    EXPECT_NEAR(QFontInfo(shortcutLabelFont(68, 96)).pixelSize(), 68, 1);
    EXPECT_GT(QFontMetricsF(shortcutLabelFont(45.5, 96)).height(), QFontMetricsF(shortcutLabelFont(45, 96)).height());
}

TEST(KeyboardRenderer, ThePillIsCentredFivePercentAboveTheBottom)
{
    QImage canvas = makeCanvas(QSize(1920, 1080));
    KeyboardRenderer::drawLabel(canvas, press(ModifierKeys{.command = true, .shift = true}), 1.0);
    const QRect pill = drawnBounds(canvas);
    ASSERT_FALSE(pill.isEmpty());
    EXPECT_NEAR(pill.left() + pill.right(), 1919, 2);         // centred
    EXPECT_NEAR(pill.bottom() + 1, 1080 - 54, 1.5);           // bottom edge 5 % of 1080 above the bottom
    const QFontMetricsF metrics(shortcutLabelFont(68, canvas.logicalDpiY()), &canvas);
    // The outline (1.5 px, centred on the pill's edge) adds half its width on every side.
    const double pillHeight = metrics.ascent() + metrics.descent() + metrics.leading() + 2 * 18 + 1.5;
    EXPECT_NEAR(pill.height(), pillHeight, 1.5);
    double rowWidth = 4 * 12;   // five texts: "Shift", "+", "Super", "+", "C"
    for (const char* text : {"Shift", "+", "Super", "+", "C"}) {
        rowWidth += metrics.horizontalAdvance(QString::fromUtf8(text));
    }
    EXPECT_NEAR(pill.width(), rowWidth + 2 * 42 + 1.5, 1.5);
    // Opaque black inside the padding, white text in the middle row.
    const QRgb padding = canvas.pixel(pill.left() + 20, pill.center().y());
    EXPECT_EQ(padding, qRgb(0, 0, 0));
    int white = 0;
    for (int x = pill.left(); x <= pill.right(); ++x) {
        white += canvas.pixel(x, pill.center().y()) == qRgb(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 5);
    // More modifiers make a wider pill; a larger label scale a taller one.
    QImage wider = makeCanvas(QSize(1920, 1080));
    KeyboardRenderer::drawLabel(wider, press(ModifierKeys{.command = true, .shift = true, .option = true}), 1.0);
    EXPECT_GT(drawnBounds(wider).width(), pill.width());
    QImage taller = makeCanvas(QSize(1920, 1080));
    KeyboardRenderer::drawLabel(taller, press(ModifierKeys{.command = true, .shift = true}), 2.0);
    EXPECT_GT(drawnBounds(taller).height(), pill.height());
}
