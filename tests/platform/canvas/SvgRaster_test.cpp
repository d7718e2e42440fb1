/*
 * Rasterizes small in-memory SVG documents, at a requested size and at their own, and checks the
 * resulting pixels or that no image comes back.
 */
#include "platform/canvas/Canvas.h"
#include "platform/canvas/SvgRaster.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

const QByteArray halfRed = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
  <rect x="0" y="0" width="10" height="10" fill="#FF0000"/></svg>)";

} // namespace

TEST(SvgRaster, StretchesTheDocumentIntoTheRequestedSize)
{
    const auto image = rasterizeSvg(halfRed, QSize(40, 40));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 40));
    EXPECT_EQ(image->format(), canvasFormat);
    // The sides scale by 2 and 4, so red fills x 0 to 19 at full height; keeping the 2:1 shape
    // would leave row 35 empty.
    EXPECT_EQ(image->pixel(5, 35), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image->pixel(35, 5)), 0);

    const auto own = rasterizeSvgAtOwnSize(halfRed);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size(), QSize(20, 10));
}

TEST(SvgRaster, RefusesUnreadableTextAndUndrawableSizes)
{
    EXPECT_FALSE(rasterizeSvg("not an svg", QSize(10, 10)));
    EXPECT_FALSE(rasterizeSvg(QByteArray(), QSize(10, 10)));
    EXPECT_FALSE(rasterizeSvgAtOwnSize("<svg"));
    EXPECT_FALSE(rasterizeSvg(halfRed, QSize(0, 10)));
    EXPECT_FALSE(rasterizeSvg(halfRed, QSize(maxCanvasEdge + 1, 10)));
    // This text is well formed, so only its declared size can cause the refusal.
    const QByteArray huge = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000000" height="1000000"/>)";
    EXPECT_FALSE(rasterizeSvgAtOwnSize(huge));
}
