#include "rendering/FaceDetector.h"

#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

using namespace tavren;
using namespace tavren::test;

namespace {

// Where the face of the portrait is, normalized from the top left: the brow to the chin
// and cheek to cheek.
const QRectF portraitFace(0.33, 0.25, 0.36, 0.32);

class RealFaceDetector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(findFrontalFaceCascade()) << "the opencv-data package is not installed";
        ASSERT_TRUE(portrait.load(QString::fromStdString(portraitPhotograph().string())))
            << "the python-matplotlib-data package is not installed";
        ASSERT_TRUE(detector.canDetectFaces());
    }

    // The test source of the ffmpeg command line, one frame.
    QImage testPattern(const std::string& source)
    {
        const auto file = dir / (source + ".png");
        EXPECT_TRUE(runFfmpeg("-f lavfi -i " + source + "=size=640x360 -frames:v 1 '" + file.string() + "'"));
        return QImage(QString::fromStdString(file.string()));
    }

    TempDir dir;
    QImage portrait;
    FaceDetector detector;
};

} // namespace

TEST_F(RealFaceDetector, FindsTheOneFaceOfThePortrait)
{
    const auto cascade = findFrontalFaceCascade();
    const auto rectangles = makeHaarFaceRectangleDetector(*cascade)->detectFaceRectangles(portrait);
    ASSERT_EQ(rectangles.size(), 1u);
    // Bottom-left convention: the face, in the upper half of the picture, has its box there too.
    EXPECT_GT(rectangles[0].y(), 0.3);

    const auto centre = detector.detectFace(portrait);
    ASSERT_TRUE(centre);
    EXPECT_TRUE(portraitFace.contains(*centre)) << centre->x() << ", " << centre->y();
}

TEST_F(RealFaceDetector, FindsTheFaceWhereverThePortraitIsPlaced)
{
    // The portrait at 300 x 352 in the right part of a grey 1280 x 720 camera picture.
    QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(90, 90, 90));
    const QRectF placed(900, 200, 300, 352);
    QPainter(&picture).drawImage(placed, portrait);

    const auto centre = detector.detectFace(picture);
    ASSERT_TRUE(centre);
    const QRectF face(placed.x() + portraitFace.x() * placed.width(), placed.y() + portraitFace.y() * placed.height(),
                      portraitFace.width() * placed.width(), portraitFace.height() * placed.height());
    EXPECT_TRUE(face.contains(QPointF(centre->x() * 1280, centre->y() * 720))) << centre->x() << ", " << centre->y();
}

TEST_F(RealFaceDetector, FindsNoFaceInPicturesWithoutOne)
{
    QImage gradient(640, 360, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient ramp(0, 0, 640, 360);
    ramp.setColorAt(0, QColor(20, 40, 160));
    ramp.setColorAt(1, QColor(250, 200, 120));
    QPainter(&gradient).fillRect(gradient.rect(), ramp);

    QImage black(640, 360, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);

    const std::vector<std::pair<const char*, QImage>> pictures = {
        {"gradient", gradient},
        {"black", black},
        {"testsrc", testPattern("testsrc")},
        {"smptebars", testPattern("smptebars")},
        {"empty image", QImage()},
    };
    for (const auto& [name, picture] : pictures) {
        EXPECT_FALSE(detector.detectFace(picture)) << name;
    }
}

// A 1280 x 720 camera recording of the portrait standing on the left for 2 s, on the right
// for 2 s and on the left again, decoded at 640 x 360 for tracking.
TEST_F(RealFaceDetector, FaceTrackFollowsThePortraitLeftAndRight)
{
    const auto clip = dir / "camera.mp4";
    ASSERT_TRUE(runFfmpeg("-f lavfi -i color=c=0x505050:size=1280x720:rate=30:duration=6 -loop 1 -framerate 30 -i '"
                          + portraitPhotograph().string()
                          + "' -filter_complex \"[1]scale=512:600[p];[0][p]overlay=x='if(between(t,2,4),700,80)':y=60:"
                            "shortest=1,format=yuv420p\" -c:v libx264 -preset veryfast '"
                          + clip.string() + "'"));

    const auto task = FaceDetector::computeFaceTrack(clip);
    const std::optional<FaceTrack>& track = task->value();
    ASSERT_TRUE(track);
    ASSERT_EQ(track->times.size(), 48u);

    const auto faceX = [&](double left) { return (left + (portraitFace.center().x()) * 512) / 1280; };
    const double faceY = (60 + portraitFace.center().y() * 600) / 720;
    struct Case {
        double t;
        double x;
    };
    for (const Case& c : {Case{1.0, faceX(80)}, Case{3.0, faceX(700)}, Case{5.0, faceX(80)}}) {
        const QPointF point = track->point(c.t);
        EXPECT_NEAR(point.x(), c.x, 0.06) << "t = " << c.t;
        EXPECT_NEAR(point.y(), faceY, 0.08) << "t = " << c.t;
    }
    // In between, the averaging carries the face across.
    EXPECT_GT(track->point(2.0).x(), track->point(1.0).x() + 0.1);
    EXPECT_LT(track->point(2.0).x(), track->point(3.0).x() - 0.1);
}
