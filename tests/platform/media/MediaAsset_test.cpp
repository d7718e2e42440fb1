// What an asset holds: a file's tracks lie where the file puts them, so that compositions
// of a file whose sound starts late keep sound and picture aligned.
#include "platform/media/MediaAsset.h"
#include "platform/media/MediaError.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavren {
namespace {

TEST(MediaAsset, FileTracksLieWhereTheFilePutsThem)
{
    test::TempDir dir;
    const auto file = dir.path() / "late-sound.mov";
    // The offset applies only to the input after it, the tone: two seconds of sound shifted by one
    // run from 1 s to 3 s, and end with the three-second picture.
    ASSERT_TRUE(test::runFfmpeg("-f lavfi -i testsrc2=s=160x96:r=30:d=3 -itsoffset 1 -f lavfi -i sine=f=440:d=2 "
                                "-c:v libx264 -preset ultrafast -c:a aac '" + file.string() + "'"));
    const Composition tracks = loadAssetTracks(*MediaAsset::ofFile(file));
    // Stops the test here on any other count, since both pieces are taken by index below, picture
    // first.
    ASSERT_EQ(tracks.pieces.size(), 2U);
    const CompositionPiece& video = tracks.pieces[0];
    const CompositionPiece& audio = tracks.pieces[1];
    EXPECT_EQ(video.kind, MediaKind::video);
    EXPECT_NEAR(video.targetStart.seconds(), 0, 1e-3);
    EXPECT_NEAR(video.sourceDuration.seconds(), 3, 0.05);
    EXPECT_EQ(audio.kind, MediaKind::audio);
    // Looser than the picture's start: an AAC frame of 1024 samples at 44.1 kHz lasts about 23 ms.
    EXPECT_NEAR(audio.targetStart.seconds(), 1, 0.03);
    EXPECT_NEAR(audio.targetEnd().seconds(), 3, 0.05);
    EXPECT_EQ(audio.sourceStart, audio.targetStart) << "a file's pieces sit on its own time line";
}

TEST(MediaAsset, CompositionsGiveTheirPiecesAndUnreadableFilesFail)
{
    Composition composition;
    // The test never creates this file, so getting an equal composition back cannot depend on
    // reading it.
    composition.pieces.push_back({"/a.mov", MediaKind::video, MediaTime{2, 1}, MediaTime{3, 1}, MediaTime::zero()});
    EXPECT_EQ(loadAssetTracks(*MediaAsset::ofComposition(composition)), composition);

    test::TempDir dir;
    const auto broken = dir.path() / "broken.mov";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the load.
    std::ofstream(broken) << "not a movie";
    EXPECT_THROW(loadAssetTracks(*MediaAsset::ofFile(broken)), MediaError);
}

} // namespace
} // namespace tavren
