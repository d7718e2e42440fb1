// The pictures a zoomed preview asks its player for, at every corner and edge of a 1080p
// display recording and of an area recording of an odd size, at four zoom levels and two
// view sizes: each must show its frame's colour out to its last row and column, with no
// stripe of black or of an earlier frame left in a reused picture.
#include "platform/media/MediaPlayer.h"
#include "support/FlatRecording.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tavren {
namespace {

using namespace std::chrono_literals;

struct Recording {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Recording& recording, std::ostream* out)
{
    *out << recording.name;
}

constexpr int kRate = 60;
constexpr int kFrames = 132; // as the export tests' recordings, which a run may share

class MediaPlayerPictures : public ::testing::TestWithParam<Recording> {};

TEST_P(MediaPlayerPictures, ZoomedPartsAtEveryCornerAndEdgeShowTheirFrameToTheEdges)
{
    const Recording& recording = GetParam();
    test::TempDir dir;
    const auto file = test::flatRecording(dir.path(), recording.width, recording.height, kRate, kFrames);
    ASSERT_FALSE(HasFatalFailure());
    // Under the memory checker a busy machine may take minutes over one seek.
    const bool brief = std::getenv("TAVREN_MEMCHECK") != nullptr;
    const auto patience = brief ? 600s : 60s;
    MediaPlayer player(std::make_shared<PlayerItem>(file));
    ASSERT_TRUE(test::spinUntil([&] { return player.currentItem()->status() != PlayerItem::Status::unknown; }, patience));
    ASSERT_EQ(player.currentItem()->status(), PlayerItem::Status::readyToPlay) << player.currentItem()->error();

    const QSize video(recording.width, recording.height);
    // The video as a 1280 x 720 preview draws it, without padding and with 10 %.
    const QSize views[] = {video.scaled(1280, 720, Qt::KeepAspectRatio), video.scaled(1024, 576, Qt::KeepAspectRatio)};
    int shown = 0;
    int keyFrame = 0;
    const double zooms[] = {1.25, 1.5, 2.0, 3.5};
    for (std::size_t z = 0; z < std::size(zooms); ++z) {
        const double zoom = zooms[z];
        // Each view size at two of the zoom levels.
        const QSize view = views[z % 2];
        const QSize part(static_cast<int>(std::lround(video.width() / zoom)),
                         static_cast<int>(std::lround(video.height() / zoom)));
        for (const double fy : {0.0, 0.5, 1.0}) {
            for (const double fx : {0.0, 0.5, 1.0}) {
                // Under the memory checker: the right and bottom edges, where a conversion
                // that writes past a row or the picture shows, at two zoom levels.
                const bool skipped = brief && ((fx != 1.0 && fy != 1.0) || z % 2 == 0);
                if ((fx == 0.5 && fy == 0.5) || skipped) {
                    ++shown;
                    continue;
                }
                const QRect area(QPoint(static_cast<int>(std::lround(fx * (video.width() - part.width()))),
                                        static_cast<int>(std::lround(fy * (video.height() - part.height())))),
                                 part);
                // Under the memory checker, the three key frames in turn (one a second), each a
                // colour of its own: a seek to any other frame decodes every frame before it from
                // its key frame, which took most of the checker's time.
                const int frame = brief ? keyFrame * kRate : shown % kFrames;
                keyFrame = (keyFrame + 1) % 3;
                ++shown;
                SCOPED_TRACE(::testing::Message() << recording.name << " zoom " << zoom << " view " << view.width()
                                                  << "x" << view.height() << " area " << area.x() << ","
                                                  << area.y() << " frame " << frame);
                player.setPictureSize(view, area);
                bool finished = false;
                player.seek(MediaTime{frame, kRate}, [&](bool done) { finished = done; });
                const double time = static_cast<double>(frame) / kRate;
                ASSERT_TRUE(test::spinUntil(
                    [&] {
                        const MediaPlayer::VideoFrame picture = player.currentVideoFrame();
                        return finished && picture.area == area && std::abs(picture.time - time) < 1e-6;
                    },
                    patience));
                const MediaPlayer::VideoFrame picture = player.currentVideoFrame();
                EXPECT_EQ(test::edgeStripe(picture.image, picture.image.rect(), 8), "");
                const QColor expected = test::flatFrameColour(frame);
                const QColor middle = picture.image.pixelColor(picture.image.rect().center());
                EXPECT_LE(std::abs(middle.red() - expected.red()) + std::abs(middle.green() - expected.green()) +
                              std::abs(middle.blue() - expected.blue()),
                          24)
                    << middle.name().toStdString() << " instead of " << expected.name().toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, MediaPlayerPictures,
                         ::testing::Values(Recording{"display", 1920, 1080}, Recording{"area", 1097, 731}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavren
