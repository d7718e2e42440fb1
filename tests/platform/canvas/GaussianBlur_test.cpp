#include "platform/canvas/Canvas.h"
#include "platform/canvas/GaussianBlur.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavren;

namespace {

// Sum of alpha and the horizontal variance of alpha about column `centre` along row `row`.
struct Spread {
    double total = 0;
    double variance = 0;
};

Spread rowSpread(const QImage& image, int row, int centre)
{
    Spread spread;
    for (int x = 0; x < image.width(); ++x) {
        spread.total += qAlpha(image.pixel(x, row));
    }
    for (int x = 0; x < image.width(); ++x) {
        spread.variance += qAlpha(image.pixel(x, row)) * double(x - centre) * (x - centre) / spread.total;
    }
    return spread;
}

} // namespace

TEST(GaussianBlur, VerticalLineSpreadsWithTheRequestedDeviationAndKeepsItsWeight)
{
    for (const double sigma : {1.5, 4.0, 12.0}) {
        QImage image = makeCanvas(QSize(201, 201));
        for (int y = 0; y < image.height(); ++y) {
            image.setPixel(100, y, qRgba(255, 255, 255, 255));
        }
        gaussianBlur(image, sigma);
        const Spread spread = rowSpread(image, 100, 100);
        EXPECT_NEAR(spread.total, 255.0, 255.0 * 0.03) << sigma;
        EXPECT_NEAR(std::sqrt(spread.variance), sigma, sigma * 0.08) << sigma;
    }
}

TEST(GaussianBlur, WideDeviationsBlurredOnAShrunkCopyKeepWeightAndSpread)
{
    // Wide deviations take the shortcut through a smaller copy; a band must come out just as
    // a direct blur would leave it, wherever it lies against the shrunk copy's boxes. (A band
    // rather than a line, so that 8-bit steps do not swamp the measurement.)
    constexpr int band = 16;
    for (const double sigma : {16.0, 30.0, 55.0}) {
        for (const int left : {392, 393, 395}) {
            QImage image = makeCanvas(QSize(801, 401));
            QPainter(&image).fillRect(QRect(left, 0, band, 401), Qt::white);
            gaussianBlur(image, sigma);
            double total = 0;
            double moment = 0;
            for (int x = 0; x < image.width(); ++x) {
                total += qAlpha(image.pixel(x, 200));
                moment += qAlpha(image.pixel(x, 200)) * (x - (left + (band - 1) / 2.0)) * (x - (left + (band - 1) / 2.0));
            }
            const double expectedDeviation = std::sqrt(sigma * sigma + (band * band - 1) / 12.0);
            EXPECT_NEAR(total, 255.0 * band, 255.0 * band * 0.02) << sigma << " at " << left;
            EXPECT_NEAR(std::sqrt(moment / total), expectedDeviation, expectedDeviation * 0.05) << sigma << " at " << left;
        }
    }
}

TEST(GaussianBlur, KeepsPremultipliedPixelsValidAndFadesAtTransparentEdges)
{
    QImage image = makeCanvas(QSize(64, 64));
    image.fill(qPremultiply(qRgba(200, 40, 90, 180)));
    gaussianBlur(image, 6.0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_LE(qRed(pixel), qAlpha(pixel));
            ASSERT_LE(qBlue(pixel), qAlpha(pixel));
        }
    }
    // The outside counts as transparent: the middle keeps its alpha, an edge about half,
    // a corner about a quarter.
    EXPECT_NEAR(qAlpha(image.pixel(32, 32)), 180, 3);
    EXPECT_NEAR(qAlpha(image.pixel(0, 32)), 90, 12);
    EXPECT_NEAR(qAlpha(image.pixel(0, 0)), 45, 10);
}

TEST(GaussianBlur, TinyOrInvalidDeviationsLeaveTheImageAlone)
{
    QImage original = makeCanvas(QSize(8, 8));
    original.setPixel(3, 3, qRgba(255, 0, 0, 255));
    for (const double sigma : {0.0, -2.0, 0.3, std::nan(""), double(INFINITY)}) {
        QImage image = original.copy();
        gaussianBlur(image, sigma);
        EXPECT_EQ(image, original) << sigma;
    }
    // A deviation far beyond the picture costs no more than one of the picture's size.
    QImage image = original.copy();
    gaussianBlur(image, 1e12);
    EXPECT_EQ(image.size(), original.size());
}

TEST(GaussianBlur, OpaqueBlurKeepsEdgesAtThePicturesOwnColours)
{
    // A uniform picture stays uniform up to its corners, and a two-coloured one keeps each
    // colour at its far edge while the seam turns into a blend.
    QImage uniform = makeCanvas(QSize(80, 50));
    uniform.fill(qRgb(200, 100, 50));
    gaussianBlurOpaque(uniform, 10.0);
    // The corners keep about a quarter of their weight inside, so their colours come back
    // from a quarter of the 8-bit steps: within a few units.
    for (const QPoint point : {QPoint(0, 0), QPoint(79, 49), QPoint(40, 25), QPoint(0, 25)}) {
        const QRgb pixel = uniform.pixel(point);
        EXPECT_EQ(qAlpha(pixel), 255);
        EXPECT_NEAR(qRed(pixel), 200, 3);
        EXPECT_NEAR(qGreen(pixel), 100, 3);
        EXPECT_NEAR(qBlue(pixel), 50, 3);
    }
    QImage halves = makeCanvas(QSize(200, 20));
    halves.fill(qRgb(255, 0, 0));
    QPainter(&halves).fillRect(QRect(100, 0, 100, 20), QColor(0, 0, 255));
    gaussianBlurOpaque(halves, 8.0);
    EXPECT_NEAR(qRed(halves.pixel(0, 10)), 255, 1);
    EXPECT_NEAR(qBlue(halves.pixel(199, 10)), 255, 1);
    EXPECT_NEAR(qRed(halves.pixel(100, 10)), 128, 20);
    EXPECT_NEAR(qBlue(halves.pixel(100, 10)), 128, 20);
}
