/*
 * Checks how a picture object turns its stored values into a place in the world, and how its state
 * is reset, saved and restored. Setters store a position, facing and up direction inside a shape,
 * and the shape's centre and rotation. updatePositionFaceUp derives the world position, the turned
 * facing and four corner offsets from them, so it has to run before these are read.
 * adjustToNewShapeCentre goes the other way and finds local values for a known world place. The
 * status functions copy the state to bytes and back.
 */
#include "animation/QMOpenGLObject.h"
#include "foundation/Log.h"

#include "SceneFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tolerance of 0 asks for exact equality, which suits values that are stored as given. The
// default leaves room for the rounding of turned vectors.
void expectVector(const QMVector& actual, QMVector expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The zero-length lines of the vector functions are expected in some of these tests.
class QuietPrint {
public:
    QuietPrint()
    {
        // The lambda holds this object's address, so a guard must not be copied or moved while
        // installed. The destructor removes the sink without bringing back an earlier one, so two
        // guards must not overlap.
        qmSetPrintSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~QuietPrint() { qmSetPrintSink(nullptr); }
    std::vector<std::string> lines;
};

QMVector sub(const QMVector& a, const QMVector& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
float length(const QMVector& v)
{
    return qmVectorLength(v.data());
}

} // namespace

// The setters first move the values away from their starting state, so a field the reset left out
// would show up. Some values return to fixed defaults, others to what the object was given:
// texture and time step from the original movie, the camera from the view.
TEST(OpenGLObjectReset, RestoresFrameZeroState)
{
    FakeObjectView view;
    view.defaultCam = { 0.5f, 0.5f, 30.0f, 1.0f, 2.0f, 3.0f, 50.0f };
    auto movie = std::make_shared<FakeObjectTexture>(100, 100, 24, 600);
    FakeObjectTexture other;
    QMOpenGLObject object(QMObjectTypeSquare, 256.0f, &view);
    object.setOriginalTexture(movie, nullptr);
    // A reset returns to this title; setBorderTitle further down changes the current one.
    object.setBorderTitleAtTimeZero(QStringLiteral("Gold"));

    const QMVector v { 1.0f, 2.0f, 3.0f };
    object.setPosition(v);
    object.setSpeed(v);
    object.setFaceto(v);
    object.setUp(v);
    object.setAngle(v);
    object.setTextureSize(v);
    object.setShapeCentre(v);
    object.setShapeRotation(v);
    object.setAlpha(0.25f);
    object.setHidden(true);
    object.setTextureType(QMObjectTypeCube);
    object.setTextureTransitionType(QMObjectTypeSphere);
    object.setTextureTransitionProgress(0.5f);
    object.setAdjustFactor({ 2.0f, 2.0f, 2.0f });
    object.setSeizeLayer(3);
    object.setMovieEndAction(QMMovieEndActionBounce);
    object.setMovieTimeStep(-5);
    object.setBorderTitle(QStringLiteral("Silver"));
    object.setTexture(&other, nullptr);
    object.setTextureTime(17);
    object.setCameraFovy(10.0f);
    QMLightType light { 0, 1.0f, 1.0f, 1.0f, 10.0f, 20.0f, 30.0f, 1.0f, 1.0f, 1.0f };
    object.setLight(light);

    object.resetOpenGLObjectToTimeZero();

    QMVector out {};
    object.getPosition(out);
    expectVector(out, { 0, 0, 0 }, 0);
    object.getRotatedPosition(out);
    expectVector(out, { 0, 0, 0 }, 0);
    object.getSpeed(out);
    expectVector(out, { 0, 0, 0 }, 0);
    object.getFaceto(out);
    expectVector(out, { 0, 0, 1 }, 0);
    object.getUp(out);
    expectVector(out, { 0, 1, 0 }, 0);
    object.getAngle(out);
    expectVector(out, { 0, 0, 0 }, 0);
    object.getTextureSize(out);
    expectVector(out, { 1, 1, 1 }, 0);
    expectVector(object.shapeCentre(), { 0, 0, 0 }, 0);
    expectVector(object.shapeRotation(), { 0, 0, 0 }, 0);
    EXPECT_EQ(object.alpha(), 1.0f);
    EXPECT_EQ(object.getTextureType(), QMObjectTypeSquare);
    EXPECT_EQ(object.getTextureTransitionType(), QMObjectTypeNone);
    EXPECT_EQ(object.getTextureTransitionProgress(), 0.0f);
    EXPECT_EQ(object.adjustFactor().width, object.originalFactor().width);
    EXPECT_EQ(object.adjustFactor().height, object.originalFactor().height);
    EXPECT_EQ(object.seizeLayer(), -1);
    EXPECT_EQ(object.movieEndAction(), QMMovieEndActionLoop);
    EXPECT_EQ(object.texture(), movie.get());
    EXPECT_EQ(object.movieTime(), 0);
    EXPECT_EQ(object.movieFirstFrame(), 0);
    EXPECT_EQ(object.movieTimeStep(), 24);
    ASSERT_NE(object.borderTitle(), nullptr);
    EXPECT_EQ(*object.borderTitle(), QStringLiteral("Gold"));
    // 30 and 50 come from the view's default camera. An object without a view gets 20 and 45
    // instead.
    EXPECT_EQ(object.objectData().camera.z, 30.0f);
    EXPECT_EQ(object.getCameraFovy(), 50.0f);
    const QMLightType reset = object.light();
    // The light comes back switched on although it was set with 0, at z = 20 and with its red at
    // 0.
    EXPECT_EQ(reset.enabled, 1);
    EXPECT_EQ(reset.z, 20.0f);
    EXPECT_EQ(reset.x, 0.0f);
    EXPECT_EQ(reset.red, 0.0f);
    EXPECT_EQ(reset.ay, 20.0f); // the angles stay
    // Kept across a reset.
    EXPECT_TRUE(object.hidden());
    EXPECT_EQ(object.textureTime(), 17);
}

TEST(OpenGLObjectReset, WithoutTextureOrViewUsesDefaults)
{
    QMOpenGLObject object(QMObjectTypeSquare, 512.0f, nullptr);
    EXPECT_EQ(object.texture(), nullptr);
    EXPECT_EQ(object.movieTimeStep(), 0);
    EXPECT_EQ(object.lightNumber(), -1);
    EXPECT_EQ(object.borderTitle(), nullptr);
    EXPECT_EQ(object.sphereCache().textureWidth, -1);
    EXPECT_EQ(object.sphereCache().displayList, 0u);
    EXPECT_EQ(object.objectData().textureData.renderEngineTextureSize, 512.0f);
    EXPECT_EQ(object.objectData().textureData.moviePlaybackDisabled, 0);
    const QMCameraType camera = object.objectData().camera;
    EXPECT_EQ(camera.z, 20.0f);
    EXPECT_EQ(camera.fovy, 45.0f);
    QMCameraType current {};
    object.getCurrentCamera(current);
    EXPECT_EQ(current.z, 20.0f);
    // Placing works without a texture, so a picture size is not a precondition for it.
    EXPECT_TRUE(object.updatePositionFaceUp());
}

// The light number decides whether a reset passes the light on: with -1 and 0 nothing is sent,
// with 2 the view gets one entry holding that number and the reset values. The list still has
// length 1 after the last reset, which shows that 0 was skipped.
TEST(OpenGLObjectReset, LightObjectHandsItsLightToTheView)
{
    FakeObjectView view;
    QMOpenGLObject light(QMObjectTypeLight, 256.0f, &view);
    EXPECT_TRUE(view.lights.empty()); // light number still -1
    light.initWithLightNumber(2);
    light.resetOpenGLObjectToTimeZero();
    ASSERT_EQ(view.lights.size(), 1u);
    EXPECT_EQ(view.lights[0].first, 2);
    EXPECT_EQ(view.lights[0].second.enabled, 1);
    EXPECT_EQ(view.lights[0].second.z, 20.0f);
    EXPECT_EQ(view.lights[0].second.green, 0.0f);

    light.initWithLightNumber(0);
    light.resetOpenGLObjectToTimeZero();
    EXPECT_EQ(view.lights.size(), 1u);
}

// A zero facing has no direction, so the old one is kept. Other lengths are stored without
// normalizing, as (0, 0, 2) shows. The setPosition overload that also takes a facing follows the
// same rule and still returns true.
TEST(OpenGLObjectVectors, ZeroFacingIsIgnoredOthersStoredAsGiven)
{
    QMOpenGLObject object;
    object.setFaceto(QMVector { 0.0f, 0.0f, 0.0f });
    QMVector f {};
    object.getFaceto(f);
    expectVector(f, { 0, 0, 1 }, 0);
    object.setFaceto(QMVector { 0.0f, 0.0f, 2.0f });
    object.getFaceto(f);
    expectVector(f, { 0, 0, 2 }, 0);

    const QMVector position { 1.0f, 2.0f, 3.0f };
    const QMVector zero { 0.0f, 0.0f, 0.0f };
    const QMVector up { 1.0f, 0.0f, 0.0f };
    EXPECT_TRUE(object.setPosition(position.data(), zero.data(), up.data(), 99.0f));
    object.getFaceto(f);
    expectVector(f, { 0, 0, 2 }, 0);
    // This overload brings the world position up to date itself, without a separate
    // updatePositionFaceUp call. The shape's centre and rotation are 0 here, so world and local
    // position agree.
    object.getRotatedPosition(f);
    expectVector(f, position, 0);
}

// Angles are in degrees. The second case tells the order of the turns apart: with y first, (0, 1,
// 0) would stay on its axis and the x turn would then end at (0, 0, 1).
TEST(OpenGLObjectVectors, AdjustVectorTurnsXThenYThenZ)
{
    QMVector v { 1.0f, 0.0f, 0.0f };
    const QMVector quarterY { 0.0f, 90.0f, 0.0f };
    QMOpenGLObject::adjustVector(v.data(), quarterY.data());
    expectVector(v, { 0, 0, -1 });

    // x first: (0,1,0) goes to (0,0,1), which the y turn takes to (1,0,0).
    QMVector w { 0.0f, 1.0f, 0.0f };
    const QMVector xy { 90.0f, 90.0f, 0.0f };
    QMOpenGLObject::adjustVector(w.data(), xy.data());
    expectVector(w, { 1, 0, 0 });

    // The centre is the pivot.
    QMVector p { 6.0f, 0.0f, 0.0f };
    const QMVector centre { 5.0f, 0.0f, 0.0f };
    // The turn acts on the offset from the centre: 6 - 5 = 1, (1, 0, 0) goes to (0, 0, -1), and
    // adding the centre again gives (5, 0, -1).
    QMOpenGLObject::adjustVector(p.data(), quarterY.data(), centre.data());
    expectVector(p, { 5, 0, -1 });
}

// Undoing a turn takes opposite angles in the opposite order, z, y, x; keeping the order x, y, z
// would fail for the mixed rotations. The list also has negative angles, one above a full circle
// and no turn at all.
TEST(OpenGLObjectVectors, ReverseTurnUndoesForwardTurn)
{
    const QMVector rotations[]
        = { { 30, 0, 0 }, { 0, -45, 0 }, { 10, 20, 30 }, { -170, 95, 400 }, { 0, 0, 0 } };
    const QMVector centre { 1.0f, -2.0f, 3.0f };
    const QMVector start { 4.0f, 5.0f, -6.0f };
    for (const QMVector& r : rotations) {
        QMVector v = start;
        QMOpenGLObject::adjustVector(v.data(), r.data(), false, centre.data());
        QMVector turned = v;
        QMOpenGLObject::adjustVector(v.data(), r.data(), true, centre.data());
        expectVector(v, start, 1e-4f);
        // The turn keeps the distance to the centre.
        EXPECT_NEAR(length(sub(turned, centre)), length(sub(start, centre)), 1e-4f);
    }
}

TEST(OpenGLObjectVectors, ShapeTranslationAddsCentre)
{
    QMOpenGLObject object;
    object.setShapeCentre(QMVector { 1.0f, 2.0f, 3.0f });
    QMVector v { 1.0f, 1.0f, 1.0f };
    object.adjustVectorByShapeTranslation(v.data());
    expectVector(v, { 2, 3, 4 }, 0);
}

// The position is turned about the shape's centre. The facing is a direction, so the centre has no
// part in it: 90 degrees about y take (0, 0, 1) to (1, 0, 0).
TEST(OpenGLObjectPlacement, PositionFollowsShapeRotationAndCentre)
{
    QMOpenGLObject object;
    object.setShapeRotation(QMVector { 0.0f, 90.0f, 0.0f });
    object.setPosition(QMVector { 1.0f, 0.0f, 0.0f });
    ASSERT_TRUE(object.updatePositionFaceUp());
    QMVector world {};
    object.getRotatedPosition(world);
    expectVector(world, { 0, 0, -1 });
    expectVector(object.objectData().rotatedFaceto, { 1, 0, 0 });

    object.setShapeCentre(QMVector { 5.0f, 0.0f, 0.0f });
    // The local position includes the centre: 6 lies 1 beside the centre at 5, and the turn takes
    // it to (5, 0, -1). The stored local value stays (6, 0, 0), so repeated updates do not turn it
    // further.
    object.setPosition(QMVector { 6.0f, 0.0f, 0.0f });
    ASSERT_TRUE(object.updatePositionFaceUp());
    object.getRotatedPosition(world);
    expectVector(world, { 5, 0, -1 });
    QMVector local {};
    object.getPosition(local);
    expectVector(local, { 6, 0, 0 }, 0);
}

// Picture size, the user's size factors and the expected corner offsets. Seen from the front, b1
// is lower left, b2 upper left, b3 upper right and b4 lower right.
struct CornerCase {
    int width;
    int height;
    QMVector userFactor;
    QMVector b1, b2, b3, b4;
};

TEST(OpenGLObjectPlacement, CornersOfAFrontFacingPicture)
{
    // The longer side reaches from -1 to 1 and the shorter one keeps the proportion: 200 x 100
    // gives half a height of 100 / 200 = 0.5. The width factor scales both sides, the height
    // factor the height alone. Half the height of the square picture is therefore 2 * 1 = 2 in the
    // fourth case and 1 * 3 = 3 in the fifth.
    const CornerCase cases[] = {
        { 100, 100, { 1, 1, 1 }, { -1, -1, 0 }, { -1, 1, 0 }, { 1, 1, 0 }, { 1, -1, 0 } },
        { 200, 100, { 1, 1, 1 }, { -1, -0.5f, 0 }, { -1, 0.5f, 0 }, { 1, 0.5f, 0 }, { 1, -0.5f, 0 } },
        { 100, 200, { 1, 1, 1 }, { -0.5f, -1, 0 }, { -0.5f, 1, 0 }, { 0.5f, 1, 0 }, { 0.5f, -1, 0 } },
        { 100, 100, { 2, 1, 1 }, { -2, -2, 0 }, { -2, 2, 0 }, { 2, 2, 0 },
            { 2, -2, 0 } }, // height follows width
        { 100, 100, { 1, 3, 1 }, { -1, -3, 0 }, { -1, 3, 0 }, { 1, 3, 0 }, { 1, -3, 0 } },
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.width << "x" << c.height << " user " << c.userFactor.x << "," << c.userFactor.y);
        auto texture = std::make_shared<FakeObjectTexture>(c.width, c.height);
        QMOpenGLObject object(QMObjectTypeSquare, 256.0f, nullptr);
        object.setOriginalTexture(texture, nullptr);
        object.setTextureSize(c.userFactor);
        object.setPosition(QMVector { 3.0f, 4.0f, 5.0f }); // corners are offsets: position does not matter
        ASSERT_TRUE(object.updatePositionFaceUp());
        const QMOpenGLObjectDataType& d = object.objectData();
        expectVector(d.b1, c.b1);
        expectVector(d.b2, c.b2);
        expectVector(d.b3, c.b3);
        expectVector(d.b4, c.b4);
    }
}

// Facing and up are not unit vectors here. They give directions, and their lengths must not change
// the size of the picture.
TEST(OpenGLObjectPlacement, CornersStayPerpendicularToATurnedFacing)
{
    auto texture = std::make_shared<FakeObjectTexture>(100, 50);
    QMOpenGLObject object(QMObjectTypeSquare, 256.0f, nullptr);
    object.setOriginalTexture(texture, nullptr);
    object.setFaceto(QMVector { 1.0f, 0.0f, 1.0f });
    object.setUp(QMVector { 0.0f, 2.0f, 0.0f });
    object.setShapeRotation(QMVector { 0.0f, 0.0f, 30.0f });
    ASSERT_TRUE(object.updatePositionFaceUp());
    const QMOpenGLObjectDataType& d = object.objectData();
    // Working on a normalized copy makes the dot products below plain distances from the picture's
    // plane. qmNormalizeVector returns 0 on success.
    QMVector f = d.rotatedFaceto;
    ASSERT_EQ(qmNormalizeVector(f.data()), 0);
    // The record keeps up as it was set, so the shape rotation is applied here by hand. This up is
    // at right angles to the facing, which lets the left edge run exactly along it.
    QMVector u = d.up;
    QMOpenGLObject::adjustVector(u.data(), d.shapeRotation.data());
    ASSERT_EQ(qmNormalizeVector(u.data()), 0);
    for (const QMVector& b : { d.b1, d.b2, d.b3, d.b4 })
        EXPECT_NEAR(qmDotproduct(b.data(), f.data()), 0.0f, 1e-5f);
    // Left edge runs along the turned up direction with length 2w·h·r = 1; the width stays 2.
    QMVector left = sub(d.b2, d.b1);
    EXPECT_NEAR(length(left), 1.0f, 1e-5f);
    ASSERT_EQ(qmNormalizeVector(left.data()), 0);
    EXPECT_NEAR(qmDotproduct(left.data(), u.data()), 1.0f, 1e-5f);
    EXPECT_NEAR(length(sub(d.b4, d.b1)), 2.0f, 1e-5f);
    // Top and bottom edge are the same vector, so the corners form a parallelogram and are not
    // twisted.
    expectVector(sub(d.b3, d.b2), sub(d.b4, d.b1));
}

// Facing and up on one line have a zero cross product, so there is no sideways direction to build
// corners from. The update returns false and keeps the corners of the last good placement. The
// world position has been written by then, so false does not mean that nothing changed.
TEST(OpenGLObjectPlacement, ParallelFacingAndUpLeaveCornersAlone)
{
    QuietPrint quiet;
    QMOpenGLObject object;
    ASSERT_TRUE(object.updatePositionFaceUp());
    // This has to be a copy, because objectData gives access to the live record that the next
    // update changes.
    const QMOpenGLObjectDataType before = object.objectData();
    object.setUp(QMVector { 0.0f, 0.0f, 3.0f });
    object.setPosition(QMVector { 1.0f, 2.0f, 3.0f });
    EXPECT_FALSE(object.updatePositionFaceUp());
    const QMOpenGLObjectDataType& after = object.objectData();
    for (auto member : { &QMOpenGLObjectDataType::b1, &QMOpenGLObjectDataType::b2,
             &QMOpenGLObjectDataType::b3, &QMOpenGLObjectDataType::b4 })
        expectVector(after.*member, before.*member, 0);
    expectVector(after.position, { 1, 2, 3 }, 0); // already updated

    object.setUp(QMVector { 0.0f, 0.0f, 0.0f });
    EXPECT_FALSE(object.updatePositionFaceUp());
    EXPECT_FALSE(quiet.lines.empty());
}

// With true as the last argument, position, facing and up are all converted to the new centre and
// rotation, so the next update gives the same world place. The corner checks cover the up
// direction, which position and facing alone would not.
TEST(OpenGLObjectPlacement, ShapeChangeWithNewRotationKeepsWorldPlacement)
{
    auto texture = std::make_shared<FakeObjectTexture>(120, 80);
    QMOpenGLObject object(QMObjectTypeSquare, 256.0f, nullptr);
    object.setOriginalTexture(texture, nullptr);
    object.setShapeCentre(QMVector { 1.0f, 2.0f, 3.0f });
    object.setShapeRotation(QMVector { 10.0f, 20.0f, 30.0f });
    object.setPosition(QMVector { 4.0f, 5.0f, 6.0f });
    object.setFaceto(QMVector { 0.3f, -0.2f, 1.0f });
    object.setUp(QMVector { 0.1f, 1.0f, 0.0f });
    ASSERT_TRUE(object.updatePositionFaceUp());
    const QMOpenGLObjectDataType before = object.objectData();

    const QMVector newCentre { -2.0f, 0.0f, 1.0f };
    const QMVector newRotation { 0.0f, 45.0f, -60.0f };
    object.adjustToNewShapeCentre(newCentre.data(), newRotation.data(), true);
    expectVector(object.shapeCentre(), newCentre, 0);
    expectVector(object.shapeRotation(), newRotation, 0);
    ASSERT_TRUE(object.updatePositionFaceUp());
    const QMOpenGLObjectDataType& after = object.objectData();
    expectVector(after.position, before.position, 1e-4f);
    expectVector(after.rotatedFaceto, before.rotatedFaceto, 1e-5f);
    expectVector(after.b1, before.b1, 1e-5f);
    expectVector(after.b3, before.b3, 1e-5f);
    QMVector local {};
    object.getPosition(local);
    EXPECT_GT(length(sub(local, before.localPosition)), 0.1f); // it really moved inside the shape
}

// With false the position is converted but facing and up stay as they are, which keeps the
// picture's orientation only while the rotation is the same.
TEST(OpenGLObjectPlacement, ShapeChangeWithoutNewRotationKeepsFacing)
{
    QMOpenGLObject object;
    object.setShapeCentre(QMVector { 1.0f, 0.0f, 0.0f });
    object.setShapeRotation(QMVector { 0.0f, 90.0f, 0.0f });
    object.setPosition(QMVector { 2.0f, 0.0f, 0.0f });
    object.setFaceto(QMVector { 0.0f, 1.0f, 1.0f });
    ASSERT_TRUE(object.updatePositionFaceUp());
    const QMOpenGLObjectDataType before = object.objectData();

    // Same rotation, new centre: the world position stays, facing and up are untouched.
    const QMVector newCentre { 0.0f, 3.0f, -1.0f };
    const QMVector sameRotation { 0.0f, 90.0f, 0.0f };
    // The world position is (1, 0, 0) + (0, 0, -1) = (1, 0, -1). Its offset from the new centre is
    // (1, -3, 0), turned back about y that is (0, -3, 1), and adding the centre gives the local
    // position (0, 0, 0).
    object.adjustToNewShapeCentre(newCentre.data(), sameRotation.data(), false);
    ASSERT_TRUE(object.updatePositionFaceUp());
    expectVector(object.objectData().position, before.position, 1e-5f);
    expectVector(object.objectData().faceto, before.faceto, 0);
    expectVector(object.objectData().up, before.up, 0);
    expectVector(object.shapeCentre(), newCentre, 0);

    // A new rotation is stored but the local position was turned back with the old one.
    const QMVector otherRotation { 0.0f, 0.0f, 90.0f };
    object.adjustToNewShapeCentre(newCentre.data(), otherRotation.data(), false);
    expectVector(object.shapeRotation(), otherRotation, 0);
    QMVector local {};
    object.getPosition(local);
    QMVector expected = before.position;
    // The expected value uses the rotation in force before the call. As another one is stored now,
    // the next update would put the object at a different world position.
    QMOpenGLObject::adjustVector(expected.data(), sameRotation.data(), true, newCentre.data());
    expectVector(local, expected, 1e-5f);
}

// Writing leaves earlier content alone, so records can follow each other in one buffer: 6 bytes of
// prefix plus one record, or two records after two calls. The caller has to find the start of a
// record itself, hence the + 6 when reading.
TEST(OpenGLObjectStatus, WriteAppendsAndReadRestoresRecord)
{
    QMOpenGLObject object;
    object.setPosition(QMVector { 1.0f, 2.0f, 3.0f });
    object.setAlpha(0.5f);
    object.setBorderTitle(QStringLiteral("Silver frame"));
    ASSERT_TRUE(object.updatePositionFaceUp());

    QByteArray buffer("prefix");
    object.writeOpenGLObjectStatusTo(buffer);
    ASSERT_EQ(size_t(buffer.size()), 6 + QMOpenGLObject::statusSize());
    std::vector<uint8_t> bytes;
    object.writeOpenGLObjectStatusTo(bytes);
    object.writeOpenGLObjectStatusTo(bytes);
    ASSERT_EQ(bytes.size(), 2 * QMOpenGLObject::statusSize());

    object.resetOpenGLObjectToTimeZero();
    object.setBorderTitle(QStringLiteral("Other"));
    ASSERT_TRUE(object.readOpenGLObjectStatusFrom(buffer.constData() + 6, QMOpenGLObject::statusSize()));
    QMVector p {};
    object.getPosition(p);
    expectVector(p, { 1, 2, 3 }, 0);
    EXPECT_EQ(object.alpha(), 0.5f);
    ASSERT_NE(object.borderTitle(), nullptr);
    EXPECT_EQ(*object.borderTitle(), QStringLiteral("Silver frame"));

    object.resetOpenGLObjectToTimeZero();
    // The vector holds two records here. A read needs at least statusSize bytes and accepts more.
    ASSERT_TRUE(object.readOpenGLObjectStatusFrom(bytes));
    EXPECT_EQ(object.alpha(), 0.5f);
}

// One byte less than a record is refused for both kinds of buffer, and so is a null pointer with a
// correct size. A refused read changes nothing that is checked here: alpha stays at its default 1
// and does not become 0.25.
TEST(OpenGLObjectStatus, ShortBufferIsRefused)
{
    QMOpenGLObject source;
    source.setAlpha(0.25f);
    std::vector<uint8_t> bytes;
    source.writeOpenGLObjectStatusTo(bytes);
    bytes.pop_back();
    const QByteArray shortArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));

    QMOpenGLObject target;
    EXPECT_FALSE(target.readOpenGLObjectStatusFrom(bytes));
    EXPECT_FALSE(target.readOpenGLObjectStatusFrom(shortArray));
    EXPECT_FALSE(target.readOpenGLObjectStatusFrom(QByteArray()));
    EXPECT_FALSE(target.readOpenGLObjectStatusFrom(nullptr, QMOpenGLObject::statusSize()));
    EXPECT_EQ(target.alpha(), 1.0f);
}

// A record may come from another object. Its values are taken over, but the reader keeps its own
// original texture and does not switch to the other object's.
TEST(OpenGLObjectStatus, RecordKeepsOwnOriginalTexture)
{
    auto mine = std::make_shared<FakeObjectTexture>(100, 100);
    auto theirs = std::make_shared<FakeObjectTexture>(50, 100);
    QMOpenGLObject object(QMObjectTypeSquare, 256.0f, nullptr);
    object.setOriginalTexture(mine, nullptr);
    QMOpenGLObject other(QMObjectTypeSquare, 256.0f, nullptr);
    other.setOriginalTexture(theirs, nullptr);
    std::vector<uint8_t> bytes;
    other.writeOpenGLObjectStatusTo(bytes);
    ASSERT_TRUE(object.readOpenGLObjectStatusFrom(bytes));
    EXPECT_EQ(object.originalTexture(), mine.get());

    // The object keeps its original texture alive on its own.
    std::weak_ptr<FakeObjectTexture> watch = mine;
    // A weak pointer does not own the texture, so it would expire here if the object had kept a
    // plain pointer.
    mine.reset();
    EXPECT_FALSE(watch.expired());
}

// Equal texts give the same pointer, so titles can be compared by address. The pointer and its
// text survive 1000 further titles, so whatever holds the strings must not move them as it grows.
TEST(OpenGLObjectStatus, BorderTitlesAreSharedAndStable)
{
    QMOpenGLObject a;
    QMOpenGLObject b;
    a.setBorderTitle(QStringLiteral("Wood"));
    // Joining two parts builds a string with its own memory, so the match comes from the text and
    // not from a shared literal.
    b.setBorderTitle(QString(QStringLiteral("Wo")) + QStringLiteral("od"));
    EXPECT_EQ(a.borderTitle(), b.borderTitle());
    const QString* wood = a.borderTitle();
    for (int i = 0; i < 1000; ++i)
        b.setBorderTitle(QStringLiteral("Title %1").arg(i));
    EXPECT_EQ(*wood, QStringLiteral("Wood"));
    // A null string removes the title, and the getter then returns a null pointer, so callers have
    // to check before they read it.
    a.setBorderTitle(QString());
    EXPECT_EQ(a.borderTitle(), nullptr);
}
