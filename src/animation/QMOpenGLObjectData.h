#pragma once
// The flat records of a scene object. QMOpenGLObjectDataType is the object's whole animatable
// state, copied byte for byte into snapshots and back, so everything in it is trivially copyable
// and every reference in it is a non-owning pointer to something kept alive elsewhere.
#include "animation/QMTypeCodes.h"
#include "foundation/Dictionary.h"
#include "geometry/QMCommonMethods.h"

#include <QString>

#include <cstdint>
#include <type_traits>

class QMObjectTexture;
class QMObjectTexturePool;

// Movie end actions; any other value stops at the end.
inline constexpr int QMMovieEndActionStop = 0;
inline constexpr int QMMovieEndActionLoop = 1;
inline constexpr int QMMovieEndActionBounce = 2;
inline constexpr int QMMovieEndActionNextMovie = 3;
inline constexpr int QMMovieEndActionRandomMovie = 4;

inline constexpr int QMMaxQuartzRenderers = 30;

// Flags are one byte each; stored as integers so that any byte read back from a buffer is valid.
using QMFlag = uint8_t;

struct QMCameraType {
    float x, y, z; // position
    float ax, ay, az; // rotation, degrees about x, y, z
    float fovy; // vertical field of view, degrees
};

// Where every scene view's camera starts and returns to on a reset.
inline constexpr QMCameraType QMDefaultCamera { 0, 0, 20, 0, 0, 0, 45 };

struct QMLightType {
    QMFlag enabled;
    float x, y, z; // position
    float ax, ay, az; // direction angles, degrees
    float red, green, blue; // colour, 0 to 1
};

struct QMSelectedItemIdicatorType {
    QMFlag enabled;
    float x, y, z;
};

// Size factors of an object: width, height, depth.
struct QMFactor {
    float width;
    float height;
    float depth;
};

struct QMTextureDateType {
    float renderEngineTextureSize;
    int32_t movieTime; // in the movie's own time units
    int32_t movieTimeStep; // units per frame; negative plays backwards, 0 stands still
    int32_t movieFirstFrame; // frame at which the movie last (re)started
    QMFlag flipped;
    QMFlag moviePlaybackDisabled;
    QMFlag quartzCompositionDisabled;
    const QString* borderTitle; // interned (qmInternedString), nullptr for none
    int32_t numMultiTextures;
    float alpha;
    // Compositions for this frame, ending at the first nullptr path. Their owners keep them alive.
    const QString* quartzRenderers[QMMaxQuartzRenderers];
    const Dictionary* quartzAttributes[QMMaxQuartzRenderers];
    double quartzTime[QMMaxQuartzRenderers];
};

// How a picture sits on its face, for pan-and-zoom and transitions. Fractions, origin at the
// picture's upper left. The face's point (u, v) is drawn only inside the part, and shows the
// picture's window at (u + shiftX, v + shiftY).
struct QMTextureWindowType {
    float x, y, width, height; // the window of the picture that spans the whole face
    float partX, partY, partWidth, partHeight; // the part of the face that is drawn
    float shiftX, shiftY; // content shift of the drawn part, face fractions
    float washRed, washGreen, washBlue; // colour the face blends towards
    float washAmount; // 0: the picture itself, 1: only the colour
    QMFlag veiled; // not drawn this frame (a picture waiting for its turn)
};

// Every picture whole on its face, nothing washed or veiled.
inline constexpr QMTextureWindowType QMFullTextureWindow { 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0 };

struct QMOpenGLObjectDataType {
    int32_t originalType;
    int32_t type;
    int32_t transitionType;
    float transitionProgress;
    QMFactor originalFactor;
    QMFactor adjustFactor;
    QMFactor userFactor;
    QMVector shapeCentre;
    QMVector shapeRotation; // degrees about x, y, z
    QMVector position; // world position, computed
    QMVector localPosition;
    QMVector speed;
    QMVector faceto;
    QMVector rotatedFaceto; // computed
    QMVector up;
    QMVector angle; // degrees about x, y, z, applied when drawing
    QMVector b1; // corner offsets from position: lower left, upper left, upper right, lower right
    QMVector b2;
    QMVector b3;
    QMVector b4;
    QMVector lookAt;
    float alpha;
    QMFlag hidden;
    QMCameraType camera;
    int32_t textureTime;
    int32_t movieEndAction;
    QMObjectTexture* originalTexture; // the object holds the owning reference
    QMObjectTexture* texture; // belongs to texturePool
    QMObjectTexturePool* texturePool;
    QMTextureDateType textureData;
    int32_t lightNumber;
    QMLightType light;
    int32_t seizeLayer;
    QMTextureWindowType textureWindow;
    // A title or caption drawn over the face: interned texts (qmInternedString), nullptr for none.
    const QString* titleText;
    const QString* titleStyle; // a QMTitleStyle, encoded
    // A caption beside the title, so a picture can carry both.
    const QString* captionText;
    const QString* captionStyle;
};

static_assert(std::is_trivially_copyable_v<QMCameraType>);
static_assert(std::is_trivially_copyable_v<QMLightType>);
static_assert(std::is_trivially_copyable_v<QMSelectedItemIdicatorType>);
static_assert(std::is_trivially_copyable_v<QMTextureDateType>);
static_assert(std::is_trivially_copyable_v<QMTextureWindowType>);
static_assert(std::is_trivially_copyable_v<QMOpenGLObjectDataType>);
