// Track model queries, row geometry, track kinds, timed data and the dictionary form.
#include "TrackTestFakes.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds the track model with rows and dictionaries and checks what its queries answer, including
// for rows that do not exist. A track is a header row, layer 0, followed by its layers. Two bit
// sets describe them: a bit in the types marks a shape layer, a bit in the active set marks a
// layer as on. Row heights, container membership and visibility follow from those bits, while the
// kind of a track comes from the item on its layer 0.
QVariantList titles(std::initializer_list<const char*> names)
{
    QVariantList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

// Bit n of either set belongs to layer n. With types 0b100 layer 2 is a container; with active
// 0b101 layer 1 is off. Bit 0 of the active set is the visibility of the whole track.
Dictionary trackDictionary(int layers, uint32_t types, uint32_t active, const QVariantList& layerTitles)
{
    return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(layers) },
        { QStringLiteral("LayerTypes"), qint64(types) }, { QStringLiteral("LayerActive"), qint64(active) },
        { QStringLiteral("LayerTitles"), layerTitles } };
}

class TracksTest : public ::testing::Test {
protected:
    // Must stay above the model, which takes a reference to it: members are built in this order
    // and destroyed in reverse.
    NotificationCenter center;
    QMLeftTimeLineView tracks { center };
};

TEST_F(TracksTest, NewProjectHasOneVisibleMediaTrack)
{
    EXPECT_EQ(tracks.numTracks(), 1);
    EXPECT_EQ(tracks.numLayersOfTrack(0), 2);
    EXPECT_EQ(tracks.layerTitlesForTrack(0), (QStringList { "Media Track 1", "Animation Layer" }));
    EXPECT_EQ(tracks.layerTypesForTrack(0), 0u);
    // 3 is 0b11: the track row and its one layer are both active.
    EXPECT_EQ(tracks.layerActiveForTrack(0), 3u);
    EXPECT_TRUE(tracks.trackIsVisible(0));
    EXPECT_TRUE(tracks.trackIsMediaTrack(0));
    EXPECT_TRUE(tracks.trackIsEmptyTrack(0));
    EXPECT_DOUBLE_EQ(tracks.heightOfTrack(0), 56);
    EXPECT_DOUBLE_EQ(tracks.heightOfAllTrack(), 56);
    EXPECT_EQ(tracks.numberOfMediaTracks(), 1);
}

TEST_F(TracksTest, ConvertYFindsTheRowBelowTheEdge)
{
    // Track 0: row 24 + parameter layer 32; track 1 the same, starting at 56.
    tracks.addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    // A y on a boundary belongs to the row that ends there: 24 is still the track row, 24.5 is
    // layer 1, and 56 is still track 0. Beyond the last row, at 112, the call fails and writes -1
    // to both outputs.
    struct Case {
        double y;
        int track;
        int layer;
        bool ok;
    };
    const Case cases[] = { { 0, 0, 0, true }, { 24, 0, 0, true }, { 24.5, 0, 1, true }, { 56, 0, 1, true },
        { 56.5, 1, 0, true }, { 112, 1, 1, true }, { 112.5, -1, -1, false } };
    for (const Case& c : cases) {
        // 7 is no valid answer here, so a result the call forgot to write would be noticed.
        int track = 7, layer = 7;
        EXPECT_EQ(tracks.convertY(c.y, track, layer), c.ok) << c.y;
        EXPECT_EQ(track, c.track) << c.y;
        EXPECT_EQ(layer, c.layer) << c.y;
    }
}

TEST_F(TracksTest, ConvertTrackGivesRowYAndHeightAndRefusesBadRows)
{
    // Bit 1 makes layer 1 a container, 24 high; layer 2 is a parameter layer, 32 high.
    tracks.addTrackAboveTrack(1, 3, 0b010, 7, { "T", "Container 1", "Animation Layer" });
    double y = -1, height = -1;
    ASSERT_TRUE(tracks.convertTrack(1, 2, y, height));
    // Track 0 takes 56, then come the row of track 1 and its container, so layer 2 starts at 104.
    EXPECT_DOUBLE_EQ(y, 56 + 24 + 24);
    EXPECT_DOUBLE_EQ(height, 32);
    ASSERT_TRUE(tracks.convertTrack(1, 1, y, height));
    EXPECT_DOUBLE_EQ(height, 24);

    std::vector<std::string> lines;
    // The sink captures a local by reference, so it has to be taken out again before this test
    // returns.
    qmSetLogSink([&](const std::string& line) { lines.push_back(line); });
    // The refusals differ in what they do to y: a track past the end leaves it at 5, while a bad
    // layer or a negative track sets it to 0. Together the three calls log a single line.
    y = 5;
    EXPECT_FALSE(tracks.convertTrack(2, 0, y, height));
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_FALSE(tracks.convertTrack(1, 3, y, height));
    EXPECT_DOUBLE_EQ(y, 0);
    y = 5;
    EXPECT_FALSE(tracks.convertTrack(-1, 0, y));
    EXPECT_DOUBLE_EQ(y, 0);
    qmSetLogSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string> { "convertTrack:layer:toY:toHeight: illegal track." });

    // Only y and height are replaced; x 10 and width 30 pass through.
    QRectF cover(10, 0, 30, 5);
    ASSERT_TRUE(tracks.convertFrameYAndHeight(cover, 1));
    EXPECT_EQ(cover, QRectF(10, 56, 30, 96));
    EXPECT_FALSE(tracks.convertFrameYAndHeight(cover, 2));
}

TEST_F(TracksTest, LayerFamilyOfTwoContainers)
{
    // [track row, shape, parameter, parameter, shape, parameter]
    tracks.setTrackInfo(
        { trackDictionary(6, 0b10010, 0b111111, titles({ "T", "C1", "A", "B", "C2", "D" })) });
    EXPECT_EQ(tracks.numberOfShapeLayersInTrack(0), 2);
    EXPECT_EQ(tracks.numberOfParameterLayersInTrack(0), 3);
    EXPECT_DOUBLE_EQ(tracks.heightOfTrack(0), 24 + 24 + 32 + 32 + 24 + 32);

    // A layer belongs to the nearest shape layer at or before it, so 2 and 3 map to 1, and 5 maps
    // to 4. The track row answers 0.
    const int shapeOf[] = { 0, 1, 1, 1, 4, 4 };
    // The count includes the container itself: layers 1, 2 and 3 make 3, layers 4 and 5 make 2. A
    // layer that is no container answers 0.
    const int belonging[] = { 0, 3, 0, 0, 2, 0 };
    for (int layer = 0; layer < 6; ++layer) {
        EXPECT_EQ(tracks.shapeLayerForLayer(layer, 0), shapeOf[layer]) << layer;
        EXPECT_EQ(tracks.numLayersBelongingToShapeLayer(layer, 0), belonging[layer]) << layer;
        EXPECT_EQ(tracks.isShapeLayer(layer, 0), layer == 1 || layer == 4) << layer;
    }
    // Turns the ordinal of a container into its layer number, or -1 when there are not that many.
    EXPECT_EQ(tracks.layerAtIndex(0, 0), 1);
    EXPECT_EQ(tracks.layerAtIndex(1, 0), 4);
    EXPECT_EQ(tracks.layerAtIndex(2, 0), -1);
    EXPECT_EQ(tracks.titleForTrack(0, 4), "C2");
    EXPECT_TRUE(tracks.titleForTrack(0, 6).isNull());
    EXPECT_FALSE(tracks.setTitle("X", 0, 6));
}

TEST_F(TracksTest, QueriesOutOfRangeAnswerNothing)
{
    for (int track : { -1, 1, 40 }) {
        // A missing track reports one layer, not none, so a caller cannot use this count to test
        // whether the track exists.
        EXPECT_EQ(tracks.numLayersOfTrack(track), 1);
        EXPECT_EQ(tracks.layerTypesForTrack(track), 0u);
        EXPECT_EQ(tracks.layerActiveForTrack(track), 0u);
        EXPECT_TRUE(tracks.layerTitlesForTrack(track).isEmpty());
        EXPECT_TRUE(tracks.openGLObjectsOfTrack(track).empty());
        EXPECT_EQ(tracks.texturePoolForTrack(track), nullptr);
        EXPECT_FALSE(tracks.trackIsMediaTrack(track));
        EXPECT_FALSE(tracks.trackIsEmptyTrack(track));
        EXPECT_FALSE(tracks.trackIsVisible(track));
        EXPECT_EQ(tracks.lightIndexForTrack(track), -1);
        EXPECT_DOUBLE_EQ(tracks.heightOfTrack(track), 0);
    }
}

TEST_F(TracksTest, TrackKindFollowsTheLayer0Item)
{
    FakeTrackController controller(tracks);
    struct Case {
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*setKind)(QMAnimationGroup&);
        bool media;
        int light;
        bool camera;
    };
    const Case cases[] = {
        { [](QMAnimationGroup& i) { i.setIPhotoAlbumName("Trip"); }, true, -1, false },
        { [](QMAnimationGroup& i) { i.setMediaFilenames({ "/a.jpg" }); }, true, -1, false },
        { [](QMAnimationGroup& i) { i.setMediaDemos(2); }, true, -1, false },
        { [](QMAnimationGroup& i) { i.setTransparentDummy(); }, false, -1, false },
        { [](QMAnimationGroup& i) { i.setLightNumber(3); }, false, 3, false },
        { [](QMAnimationGroup& i) { i.setCamera(); }, false, -1, true },
    };
    for (const Case& c : cases) {
        // Each case must leave just its own item on layer 0, since the kind is read from there.
        controller.itemList.clear();
        ASSERT_NE(controller.addLayer0Item(0, c.setKind), nullptr);
        EXPECT_EQ(tracks.trackIsMediaTrack(0), c.media);
        EXPECT_EQ(tracks.lightIndexForTrack(0), c.light);
        EXPECT_EQ(tracks.trackIsLightTrack(0), c.light > 0);
        EXPECT_EQ(tracks.trackIsCameraTrack(0), c.camera);
        EXPECT_EQ(tracks.hasCameraTrack(), c.camera);
        EXPECT_EQ(tracks.hasLightTrack(3), c.light == 3);
    }
}

// The total is not the number of tracks for which trackIsMediaTrack is true: it takes all tracks
// and subtracts those for lights and cameras.
TEST_F(TracksTest, TransparentPlaceholderCountsAsMediaTrackInTheTotal)
{
    FakeTrackController controller(tracks);
    for (int t = 1; t <= 3; ++t)
        tracks.addTrackAboveTrack(t, 2, 0, 3, { "T", "Animation Layer" });
    controller.addLayer0Item(0, [](QMAnimationGroup& i) { i.setTransparentDummy(); });
    controller.addLayer0Item(1, [](QMAnimationGroup& i) { i.setLightNumber(2); });
    controller.addLayer0Item(2, [](QMAnimationGroup& i) { i.setCamera(); });
    // Track 3 has no item: an empty media track.
    EXPECT_FALSE(tracks.trackIsMediaTrack(0));
    EXPECT_TRUE(tracks.trackIsMediaTrack(3));
    // Of four tracks one is a light and one a camera. That leaves 2: the placeholder on track 0
    // and the empty track 3.
    EXPECT_EQ(tracks.numberOfMediaTracks(), 4 - 1 - 1);
}

TEST_F(TracksTest, TimedDataCoversTracks0To31Only)
{
    QMTrackTimedData data {};
    data.centre[2] = { 1, 2, 3 };
    data.toObject[7] = 9;
    ASSERT_TRUE(tracks.setTrackTimedData(data, 31));
    QMTrackTimedData back {};
    ASSERT_TRUE(tracks.getTrackTimedData(back, 31));
    EXPECT_FLOAT_EQ(back.centre[2].y, 2);
    EXPECT_EQ(back.toObject[7], 9);

    // Marked with 42 so that a refused read can be shown to leave the caller's buffer as it was.
    QMTrackTimedData untouched {};
    untouched.fromObject[0] = 42;
    for (int track : { 32, 100, -1 }) {
        EXPECT_FALSE(tracks.setTrackTimedData(data, track));
        EXPECT_FALSE(tracks.getTrackTimedData(untouched, track));
        EXPECT_EQ(untouched.fromObject[0], 42);
        EXPECT_FLOAT_EQ(untouched.centre[2].x, 0);
    }
}

TEST_F(TracksTest, TrackDictionariesKeepUnknownKeysAndDropRunTimeOnes)
{
    Dictionary d = trackDictionary(3, 0b100, 0b101, titles({ "Sky", "Animation Layer", "Container 1" }));
    d.insert("FutureKey", "kept");
    // This key and the next two describe run-time state; they are accepted on loading but missing
    // from the dictionary read back.
    d.insert("LastSourceIndex", 4);
    d.insert("OpenGLObjects", QVariantList {});
    d.insert("Active", "YES");
    Dictionary bad = trackDictionary(5000, 0, 1, titles({ "Huge" }));
    bad.insert("NumberOfLayers", "two"); // wrong kind: the default
    tracks.setTrackInfo({ d, bad });

    ASSERT_EQ(tracks.numTracks(), 2);
    const Dictionary back = tracks.trackInfoDictionary(0);
    Dictionary expected
        = trackDictionary(3, 0b100, 0b101, titles({ "Sky", "Animation Layer", "Container 1" }));
    expected.insert("FutureKey", "kept");
    EXPECT_EQ(back, expected);
    // A count of the wrong kind falls back to two layers, as in a new track.
    EXPECT_EQ(tracks.numLayersOfTrack(1), 2);
    EXPECT_TRUE(tracks.trackIsVisible(0));

    // A count that is a number but too large is cut to the maximum, not replaced by the default.
    tracks.setTrackInfo({ trackDictionary(900, 0, 1, titles({ "T" })) });
    EXPECT_EQ(tracks.numLayersOfTrack(0), QMMaxLayers);
    // An empty list does not leave the model without tracks; it brings back the single track of a
    // new project.
    tracks.setTrackInfo({});
    EXPECT_EQ(tracks.numTracks(), 1);
    EXPECT_EQ(tracks.titleForTrack(0, 0), "Media Track 1");
}

} // namespace
