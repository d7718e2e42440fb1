// Decoded pictures turned into BGRA at the sizes the player and the export ask for: a whole
// frame at its own size, a part of a frame at its own size (a zoom whose part matches the
// output, as in the 1080p export that crashed) and resized ones. libswscale's converters
// store whole vectors past a row's last pixel: into a picture without room for them, such a
// store lands on the next row's first pixels, which a slice converted on another thread has
// already written, and past the picture's last row, which the memory checker reports as an
// invalid write. Every row of the frames here has a grey of its own, so a stray store shows
// as a row whose ends differ from its middle.
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MovieFrameReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

using namespace tavren;

namespace {

struct ConversionCase {
    const char* name;
    QSize frame;
    QRect area; // the whole frame when empty
    QSize size;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

int lumaOfRow(int y)
{
    return 16 + (y * 53) % 220;
}

// A limited-range 4:2:0 frame without colour, each row's luma its own, out to the end of
// the row's buffer: what a converter reads past the last pixel is that row's grey too.
std::shared_ptr<const AVFrame> greyRowsFrame(QSize size)
{
    media::FramePtr frame = media::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    for (int y = 0; y < size.height(); ++y) {
        std::memset(frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0], lumaOfRow(y),
                    static_cast<std::size_t>(frame->linesize[0]));
    }
    for (int plane = 1; plane < 3; ++plane) {
        std::memset(frame->data[plane], 128,
                    static_cast<std::size_t>(frame->linesize[plane]) * static_cast<std::size_t>((size.height() + 1) / 2));
    }
    return std::shared_ptr<const AVFrame>(std::move(frame));
}

// The first row whose first or last pixel differs from its middle one, or (at the frame's own
// scale) whose grey is not its source row's; empty when there is none.
std::string strayRow(const QImage& image, const ConversionCase& c)
{
    const bool unscaled = (c.area.isEmpty() ? c.frame : c.area.size()) == c.size;
    const auto channelsNear = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2 && qAlpha(a) == qAlpha(b);
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb middle = row[image.width() / 2];
        const int sourceRow = y + (c.area.isEmpty() ? 0 : c.area.y());
        const int grey = static_cast<int>(std::lround((lumaOfRow(sourceRow) - 16) * 255.0 / 219.0));
        std::ostringstream out;
        if (!channelsNear(row[0], middle) || !channelsNear(row[image.width() - 1], middle)) {
            out << "row " << y << ": ends #" << std::hex << row[0] << " and #" << row[image.width() - 1]
                << ", middle #" << middle;
            return out.str();
        }
        if (unscaled && !channelsNear(middle, qRgb(grey, grey, grey))) {
            out << "row " << y << " is #" << std::hex << middle << " where its source row is grey " << std::dec << grey;
            return out.str();
        }
    }
    return {};
}

class FrameConverterSizes : public ::testing::TestWithParam<ConversionCase> {};

// Converted twice into the same picture: the first time on one thread, the second (a size
// asked for again) in slices on every core, over a picture painted magenta in between, which
// a converter that leaves the last pixels of a row unwritten would show.
TEST_P(FrameConverterSizes, EveryRowComesOutWholeAndNothingLandsPastIt)
{
    const ConversionCase& c = GetParam();
    const RawFrame frame{MediaTime::zero(), greyRowsFrame(c.frame)};
    ASSERT_TRUE(frame.frame);
    FrameConverter converter;
    QImage image;
    converter.convert(frame, c.area, c.size, image);
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(strayRow(image, c), "") << "on one thread";
    const uchar* pixels = image.constBits();
    image.fill(qRgb(255, 0, 255));
    converter.convert(frame, c.area, c.size, image);
    EXPECT_EQ(image.constBits(), pixels) << "the picture is reused in place";
    EXPECT_EQ(strayRow(image, c), "") << "in slices";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameConverterSizes,
    ::testing::Values(
        // Widths that are no whole number of vectors, at the frame's own size.
        ConversionCase{"LaptopScreen", {1366, 768}, {}, {1366, 768}},
        ConversionCase{"EvenWidthOddHeight", {1098, 731}, {}, {1098, 731}},
        ConversionCase{"OddSize", {1097, 731}, {}, {1097, 731}},
        ConversionCase{"NarrowerThanAVector", {18, 10}, {}, {18, 10}},
        // A zoomed part of a 1080p recording at its own size, in the middle and at the corner.
        ConversionCase{"PartInTheMiddle", {1920, 1080}, {186, 105, 1548, 870}, {1548, 870}},
        ConversionCase{"PartAtTheBottomRightCorner", {1920, 1080}, {372, 210, 1548, 870}, {1548, 870}},
        // Resized, to widths that are no whole number of vectors.
        ConversionCase{"PartEnlarged", {1920, 1080}, {0, 0, 1283, 721}, {1550, 872}},
        ConversionCase{"WholeReduced", {1920, 1080}, {}, {1366, 768}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
